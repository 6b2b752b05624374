/*
 * Implements the helpers shared by the update tests. UpdateHive writes a regedit4-format hive of
 * update settings into its own temporary folder and points TIDEMARK_HKLM at it until destroyed;
 * each setter and remover loads, changes and rewrites that file, so the program under test reads
 * the latest values. The ZIP writers build one-member archives with libzip and can then alter the
 * written bytes to make them fail. The table helpers make real table files, cache them per
 * version, and pack them as the three archives the update downloads.
 */
#include "tests/update/UpdateTestSupport.h"

#include "engine/script/ScriptTable.h"
#include "platform/registry/HiveFile.h"
#include "platform/registry/Regedit4Format.h"
#include "platform/registry/RegistryHive.h"
#include "tests/support/TableFixtures.h"
#include "update/MemoLines.h"
#include "update/RemoteUpdateRun.h"

#include <cstdlib>
#include <stdexcept>

#include <zip.h>

namespace tidemark::test {

namespace {

constexpr const char* networkKey = update::RemoteUpdateRun::NetworkKey;

// Wraps hivefile::update so callers need not return a value; the lambda handed on always returns
// true after applying the change.
void changeHive(const std::filesystem::path& path,
                const std::function<void(RegistryHive&)>& change) {
    hivefile::update(path, [&](RegistryHive& hive) {
        change(hive);
        return true;
    });
}

// Creates or truncates the archive, adds the member from the string's buffer and sets its
// compression method before closing. With freep 0 libzip neither copies nor frees the buffer and
// reads it during zip_close, so bytes must outlive that call. On any failure the archive is
// discarded instead of written.
void writeZipWithMethod(const std::filesystem::path& path, const std::string& member,
                        const std::string& bytes, zip_int32_t method) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr)
        throw std::runtime_error("cannot create " + path.string());
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    // The member name is flagged as UTF-8.
    const zip_int64_t index = zip_file_add(archive, member.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0 ||
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), method, 0) != 0 ||
        zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write " + path.string());
    }
}

// Writes value's low byte at at and its next byte after it, the little-endian order of ZIP header
// fields.
void putLittleEndian16(std::string& bytes, std::size_t at, unsigned value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

} // namespace

void RecordingWindow::addMemoLine(const std::string& text) {
    for (std::string& line : update::memoLines(text))
        memo_.push_back(std::move(line));
    if (onMemoLine)
        onMemoLine(text);
}

// path_ is built from folder_, which the class declares first and so is constructed before it.
UpdateHive::UpdateHive(const std::filesystem::path& dataFolder,
                       const std::filesystem::path& exeFolder, int ftpPort)
    : path_(folder_ / "hklm.reg") {
    RegistryHive hive;
    RegistryKey& folders = hive.ensureKey(update::RemoteUpdateRun::FileLocationsKey);
    // Both folders are stored with a trailing slash appended.
    folders.setValue(RegistryValue::textValue("DataFolder", dataFolder.string() + "/"));
    folders.setValue(RegistryValue::textValue("ExeFolder", exeFolder.string() + "/"));
    folders.setValue(RegistryValue::textValue("TablePassword", updateTablePassword));
    RegistryKey& network = hive.ensureKey(networkKey);
    const std::vector<std::pair<std::string, std::string>> values = {
        {"ProxyAuth", "False"},
        {"ProxyHost", ""},
        {"ProxyPassword", ""},
        {"ProxyPort", "1080"},
        {"ProxyUserName", ""},
        {"FTPTDUserName", "update"},
        {"FTPTDPassword", "secret"},
        {"FTPHost", "127.0.0.1"},
        {"FTPPort", std::to_string(ftpPort)},
        {"FTPRecvBuff", "8192"},
        {"FTPSendBuff", "8192"},
        {"FTPTrsfrType", "1"},
        {"FTPReadTimeout", "2000"},
        {"FTPHostPath", "scripts"},
    };
    for (const auto& [name, text] : values)
        network.setValue(RegistryValue::textValue(name, text));
    writeFile(path_, formatRegedit4(hive));
    // The variable's earlier value is kept so the destructor can restore it, or unset the variable
    // if there was none.
    if (const char* previous = std::getenv("TIDEMARK_HKLM"))
        previousHklm_ = previous;
    ::setenv("TIDEMARK_HKLM", path_.c_str(), 1);
}

UpdateHive::~UpdateHive() {
    if (previousHklm_)
        ::setenv("TIDEMARK_HKLM", previousHklm_->c_str(), 1);
    else
        ::unsetenv("TIDEMARK_HKLM");
}

void UpdateHive::setNetworkValue(const std::string& name, const std::string& text) {
    changeHive(path_, [&](RegistryHive& hive) {
        hive.ensureKey(networkKey).setValue(RegistryValue::textValue(name, text));
    });
}

void UpdateHive::setNetworkDword(const std::string& name, unsigned value) {
    changeHive(path_, [&](RegistryHive& hive) {
        // The four bytes of the value in little-endian order, e.g. 0x01020304 becomes 04 03 02 01.
        std::string data(4, '\0');
        for (int i = 0; i < 4; ++i)
            data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        hive.ensureKey(networkKey).setValue(RegistryValue{name, RegDword, data});
    });
}

void UpdateHive::removeNetworkValue(const std::string& name) {
    // Rebuilds the key with every value except those whose name matches by sameRegistryName, then
    // assigns the rebuilt key back.
    changeHive(path_, [&](RegistryHive& hive) {
        RegistryKey& key = hive.ensureKey(networkKey);
        RegistryKey kept(key.path());
        for (const RegistryValue& value : key.values())
            if (!sameRegistryName(value.name, name))
                kept.setValue(value);
        key = kept;
    });
}

// Copies every key except the network key into a new hive and rewrites the file, so the key itself
// disappears, not only its values.
void UpdateHive::removeNetworkKey() {
    RegistryHive kept;
    const std::optional<RegistryHive> hive = hivefile::load(path_);
    for (const RegistryKey& key : hive->keys())
        if (!sameRegistryName(key.path(), networkKey))
            kept.ensureKey(key.path()) = key;
    writeFile(path_, formatRegedit4(kept));
}

// Empty when the hive cannot be loaded, has no network key, or the key has no such value.
std::optional<std::string> UpdateHive::networkValue(const std::string& name) const {
    const std::optional<RegistryHive> hive = hivefile::load(path_);
    const RegistryKey* key = hive ? hive->findKey(networkKey) : nullptr;
    const RegistryValue* value = key ? key->findValue(name) : nullptr;
    if (value == nullptr)
        return std::nullopt;
    return value->text();
}

void writeZip(const std::filesystem::path& path, const std::string& member,
              const std::string& bytes) {
    writeZipWithMethod(path, member, bytes, ZIP_CM_DEFLATE);
}

// The member is stored uncompressed so its bytes appear verbatim in the file; the lowest bit of
// the first occurrence is flipped, so the data no longer matches the CRC recorded in the headers.
void writeZipWithBadChecksum(const std::filesystem::path& path, const std::string& member,
                             const std::string& bytes) {
    writeZipWithMethod(path, member, bytes, ZIP_CM_STORE);
    std::string archive = readFile(path);
    const std::size_t at = archive.find(bytes);
    // An empty member has no byte to change, so it is refused like one that was not found.
    if (bytes.empty() || at == std::string::npos)
        throw std::runtime_error("the stored member was not found");
    archive[at] = static_cast<char>(archive[at] ^ 0x01);
    writeFile(path, archive);
}

// Stored first, then the compression method field of the local header (offset 8) and of the
// central directory entry (offset 10) are both set to 6, implode, so the two headers agree with
// each other.
void writeZipWithUnknownMethod(const std::filesystem::path& path, const std::string& member,
                               const std::string& bytes) {
    writeZipWithMethod(path, member, bytes, ZIP_CM_STORE);
    std::string archive = readFile(path);
    constexpr unsigned implode = 6;
    const std::size_t local = archive.find(std::string("PK\x03\x04", 4));
    const std::size_t central = archive.find(std::string("PK\x01\x02", 4));
    if (local == std::string::npos || central == std::string::npos)
        throw std::runtime_error("not a ZIP archive");
    putLittleEndian16(archive, local + 8, implode);
    putLittleEndian16(archive, central + 10, implode);
    writeFile(path, archive);
}

// make writes a table in a fresh temporary folder; the three files are read back before that
// folder is removed.
std::map<std::string, std::string>
tableFilesMadeBy(const std::function<void(const std::filesystem::path& folder)>& make) {
    TempDir folder;
    make(folder.path());
    std::map<std::string, std::string> files;
    for (const char* name : {"SE3.DAT", "SE3.IDX", "SE3.BLB"})
        files[name] = readFile(folder / name);
    return files;
}

// The function-local cache keeps one file set per version for the whole test program; try_emplace
// adds an empty entry only on the first call for a version, and only then is the table made.
std::map<std::string, std::string> tableFilesOfVersion(const std::string& version) {
    static std::map<std::string, std::map<std::string, std::string>> made;
    auto [it, added] = made.try_emplace(version);
    if (added)
        it->second = tableFilesMadeBy([&](const std::filesystem::path& folder) {
            writeTable(folder, script_table::definition(),
                       {{{"Name", "Version " + version}, {"Country", std::string("Testland")}}},
                       updateTablePassword);
        });
    return it->second;
}

void writeTableArchives(const std::filesystem::path& folder,
                        const std::map<std::string, std::string>& files) {
    // at throws if one of the three files is absent from files.
    writeZip(folder / "SE3DAT.ZIP", "SE3.DAT", files.at("SE3.DAT"));
    writeZip(folder / "SE3IDX.ZIP", "SE3.IDX", files.at("SE3.IDX"));
    writeZip(folder / "SE3BLB.ZIP", "SE3.BLB", files.at("SE3.BLB"));
}

// A fixed listing line in which only the size varies.
std::string se3DatListingEntry(std::size_t size) {
    return "-rw-r--r--   1 ftp ftp " + std::to_string(size) + " Dec 12 10:00 SE3DAT.ZIP";
}

} // namespace tidemark::test

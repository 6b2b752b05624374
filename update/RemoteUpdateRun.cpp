#include "RemoteUpdateRun.h"

#include "platform/Conversion.h"
#include "platform/net/WaitDeadline.h"
#include "update/NewTableCheck.h"
#include "update/TableArchiveExtractor.h"
#include "update/UpdateProgress.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <utility>
#include <vector>

namespace tidemark::update {

namespace {

struct TableArchive {
    const char* archive;
    const char* member;
    const char* status;
};

constexpr TableArchive tableArchives[] = {
    {"SE3DAT.ZIP", "SE3.DAT", "Getting SE3 Table"},
    {"SE3IDX.ZIP", "SE3.IDX", "Getting SE3 Index"},
    {"SE3BLB.ZIP", "SE3.BLB", "Getting SE3 Memos"},
};

constexpr const char* listedArchive = "SE3DAT.ZIP";

} // namespace

RemoteUpdateRun::RemoteUpdateRun(UpdateWindow& window, FtpSession& ftp, db::TableDef scriptTable)
    : window_(window), IdFTP1(ftp), scriptTable_(std::move(scriptTable)),
      memberSizeLimit_(maxExtractedMemberSize), downloadSizeLimit_(maxExtractedMemberSize) {
    IdFTP1.setOnWork([this](WorkMode mode, long long count) { IdFTP1Work(mode, count); });
}

void RemoteUpdateRun::JvXPButton1Click() {
    begin();
    // A deadline that the closing window sets ends with the run.
    const net::ScopedWaitDeadline closing;
    try {
        // The accessor keeps the Network key open for the whole run, as the marker is read late.
        Registry registry;
        readFolders(registry);
        readNetworkSettings(registry);
        addMemoLine("Connecting to Veltrami ftp site");
        update(registry);
        disconnect();
    } catch (const net::EWaitAbandoned&) {
        // The window is closing; nothing of the run is to be reported any more.
        dropAbandonedSession();
        restoreWindow();
        return;
    } catch (...) {
        // Settings that cannot be read, or a failed quit: the error goes on to the application's
        // exception display, but the window must not stay locked.
        restoreWindow();
        throw;
    }
    addMemoLine("Done");
    restoreWindow();
}

void RemoteUpdateRun::begin() {
    waitsWithoutLimit_ = false;
    window_.setBusyCursor(true);
    window_.setProgress(0);
    window_.setRunEnabled(false);
    window_.setCloseEnabled(false);
    window_.clearMemo();
    addMemoLine("Wait...");
}

void RemoteUpdateRun::readFolders(Registry& registry) {
    registry.OpenKey(FileLocationsKey);
    DataFolder = registry.ReadString("DataFolder");
    ExeFolder = registry.ReadString("ExeFolder");
    registry.CloseKey();
}

void RemoteUpdateRun::readNetworkSettings(Registry& registry) {
    registry.OpenKey(NetworkKey);
    IdSocksInfo1.authentication = IsTrueText(registry.ReadString("ProxyAuth"));
    IdSocksInfo1.host = registry.ReadString("ProxyHost");
    // Read for its place in the order (a value of the wrong type stops the run here); no
    // connection uses the proxy, so the password is not kept.
    registry.ReadString("ProxyPassword");
    IdSocksInfo1.port = StrToInt(registry.ReadString("ProxyPort"));
    IdSocksInfo1.username = registry.ReadString("ProxyUserName");

    FtpSettings settings;
    settings.username = registry.ReadString("FTPTDUserName");
    settings.password = registry.ReadString("FTPTDPassword");
    settings.host = registry.ReadString("FTPHost");
    settings.port = StrToInt(registry.ReadString("FTPPort"));
    settings.recvBufferSize = StrToInt(registry.ReadString("FTPRecvBuff"));
    settings.sendBufferSize = StrToInt(registry.ReadString("FTPSendBuff"));
    settings.transferType =
        registry.ReadString("FTPTrsfrType") == "0" ? TransferType::ASCII : TransferType::Binary;
    settings.readTimeoutMs = StrToInt(registry.ReadString("FTPReadTimeout"));
    waitsWithoutLimit_ = settings.readTimeoutMs <= 0;
    asciiTransfers_ = settings.transferType == TransferType::ASCII;
    IdFTP1.configure(settings);
}

// From the connect to the installation of the table files every failure is reported in the memo
// and the run goes on to disconnect.
void RemoteUpdateRun::update(Registry& registry) {
    try {
        IdFTP1.connect(StrToInt(registry.ReadString("FTPReadTimeout")));
        addMemoLine("Connected");
        addMemoLine("Retrieving file information");
        IdFTP1.changeDir(registry.ReadString("FTPHostPath"));
        TransferSize = IdFTP1.size(listedArchive);
        const FtpListing listing = IdFTP1.list(listedArchive);
        if (listing.empty()) {
            addMemoLine("No Files found to download.");
            return;
        }
        // A missing marker reads as the empty text, which no entry equals.
        if (registry.ReadString("FTPLastSE3") == listing.firstEntry()) {
            addMemoLine("Scripts current");
            return;
        }
        downloadArchives(listing.firstEntry());
        installTables(listing.firstEntry());
    } catch (const net::EWaitAbandoned&) {
        throw;
    } catch (const std::exception& error) {
        reportFailure(error.what());
    }
}

void RemoteUpdateRun::downloadArchives(const std::string& entry) {
    for (const TableArchive& table : tableArchives) {
        std::error_code ignored;
        std::filesystem::remove(inDataFolder(table.archive), ignored);
    }
    TransferSize = IdFTP1.size(tableArchives[0].archive);
    addMemoLine(tableArchives[0].status);
    download(tableArchives[0].archive, listedFileSize(entry));
    window_.setProgress(0);
    addMemoLine(tableArchives[1].status);
    TransferSize = IdFTP1.size(tableArchives[1].archive);
    download(tableArchives[1].archive, std::nullopt);
    window_.setProgress(0);
    addMemoLine(tableArchives[2].status);
    TransferSize = IdFTP1.size(tableArchives[2].archive);
    download(tableArchives[2].archive, std::nullopt);
}

// A server that streams without end would otherwise fill the disk; one that sends more than it
// announced sends something other than the archive listed.
void RemoteUpdateRun::download(const char* archive, std::optional<std::uint64_t> listedSize) {
    std::uint64_t bound = downloadSizeLimit_;
    if (!asciiTransfers_) {
        if (TransferSize >= 0)
            bound = std::min(bound, static_cast<std::uint64_t>(TransferSize));
        if (listedSize)
            bound = std::min(bound, *listedSize);
    }
    IdFTP1.get(archive, inDataFolder(archive), bound);
}

// The marker is stored only once the three table files are in place: stored earlier, a failed
// extraction would make every later run report the scripts as current and never fetch them again.
// For the same reason a table that would not open, or not as the script table, is no update.
void RemoteUpdateRun::installTables(const std::string& entry) {
    addMemoLine("Decompressing new data");
    std::vector<ArchiveMember> members;
    for (const TableArchive& table : tableArchives)
        members.push_back({inDataFolder(table.archive), table.member});
    ExtractOptions options;
    options.memberSizeLimit = memberSizeLimit_;
    options.check = [this](const std::filesystem::path& extracted) {
        checkExtractedTable(extracted.string());
    };
    try {
        extractTogether(members, DataFolder, options);
    } catch (const EExtractError& error) {
        window_.showWarning(error.message());
        addMemoLine("Decompressing FAILED " + error.message());
        return;
    }
    WriteMachineString(NetworkKey, "FTPLastSE3", entry);
}

void RemoteUpdateRun::checkExtractedTable(const std::string& folder) const {
    std::string password;
    try {
        Registry registry;
        registry.OpenKey(FileLocationsKey);
        password = registry.ReadString("TablePassword");
    } catch (const Exception& error) {
        throw EExtractError(error.message());
    }
    checkNewTable(folder, scriptTable_, password);
}

void RemoteUpdateRun::reportFailure(const std::string& message) {
    window_.setBusyCursor(false);
    addMemoLine("Connect FAILED " + message);
    window_.setCloseEnabled(true);
    addMemoLine("FAILED to Disconnect");
}

void RemoteUpdateRun::disconnect() {
    if (!IdFTP1.connected())
        return;
    addMemoLine("Disconnecting");
    IdFTP1.quit();
}

// Past the deadline the client sends nothing more; its quit still closes the connection.
void RemoteUpdateRun::dropAbandonedSession() {
    try {
        IdFTP1.quit();
    } catch (const net::EWaitAbandoned&) {
    }
}

bool RemoteUpdateRun::endWaitWithoutLimit() {
    if (waitsWithoutLimit_)
        net::abandonWaitsAt(net::WaitClock::now());
    return waitsWithoutLimit_;
}

void RemoteUpdateRun::restoreWindow() {
    window_.setRunEnabled(true);
    window_.setCloseEnabled(true);
    window_.setBusyCursor(false);
}

void RemoteUpdateRun::IdFTP1Work(WorkMode mode, long long count) {
    if (mode == WorkMode::Read)
        window_.setProgress(progressPosition(count, TransferSize));
}

std::string RemoteUpdateRun::WriteMachineString(const std::string& keyPath, const std::string& name,
                                                const std::string& value) {
    Registry registry;
    registry.OpenKey(keyPath);
    registry.WriteString(name, value);
    return value;
}

} // namespace tidemark::update

/*
 * Gives a per-command view of one key of the machine hive file. OpenKey loads the hive through
 * hivefile::loadShared and keeps a copy of the key in currentKey_; reads come only from that copy.
 * WriteString applies its change to the hive as hivefile::update supplies it, then replaces the
 * copy with the stored key, so values written by others meanwhile show up. Reads and writes need a
 * successful OpenKey first.
 */
#include "platform/registry/Registry.h"

#include "platform/Exceptions.h"
#include "platform/registry/HiveCache.h"
#include "platform/registry/HiveFile.h"

#include <cstdlib>

namespace tidemark {

namespace {

constexpr const char* defaultMachineHive = "/etc/tidemark/hklm.reg";

// A name with a line break or NUL could not be stored in the hive's text form.
bool storableName(std::string_view name) {
    return name.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

} // namespace

std::filesystem::path machineHivePath() {
    const char* configured = std::getenv("TIDEMARK_HKLM");
    // An empty variable counts as unset.
    return configured != nullptr && *configured != '\0' ? configured : defaultMachineHive;
}

Registry::Registry() : Registry(machineHivePath()) {}

Registry::Registry(std::filesystem::path hivePath) : hivePath_(std::move(hivePath)) {}

bool Registry::OpenKey(std::string_view keyPath) {
    // Closing first means a failed open leaves no key open.
    CloseKey();
    const std::shared_ptr<const RegistryHive> hive = hivefile::loadShared(hivePath_);
    if (!hive || !hive->keyExists(keyPath) || !hivefile::writable(hivePath_))
        return false;
    const RegistryKey* stored = hive->findKey(keyPath);
    // A key that exists only because keys lie beneath it has no stored entry, so an empty key of
    // the trimmed path stands for it.
    currentKey_ = stored != nullptr ? *stored : RegistryKey(std::string(trimmedKeyPath(keyPath)));
    return true;
}

void Registry::CloseKey() {
    currentKey_.reset();
}

bool Registry::ValueExists(std::string_view name) const {
    return currentKey_ && currentKey_->findValue(name) != nullptr;
}

std::string Registry::ReadString(std::string_view name) const {
    const RegistryValue* value = currentKey_ ? currentKey_->findValue(name) : nullptr;
    // Empty data returns before the type check, so a value of any type that holds no data reads as
    // empty.
    if (value == nullptr || value->data.empty())
        return {};
    if (!value->isText())
        throw ERegistryException::invalidDataType(std::string(name));
    return value->text();
}

void Registry::WriteString(std::string_view name, std::string_view value) {
    if (!currentKey_ || !storableName(name))
        throw ERegistryException::failedToSetData(std::string(name));
    // Another process may have changed the key since it was opened; its values are kept.
    std::optional<RegistryKey> updated;
    const auto store = [&](RegistryHive& hive) {
        // Checked again in the hive that update supplies, since the key may have gone since the
        // open; ensureKey then adds a stored entry for a key that only had keys beneath it.
        if (!hive.keyExists(currentKey_->path()))
            return false;
        RegistryKey& key = hive.ensureKey(currentKey_->path());
        key.setValue(RegistryValue::textValue(name, value));
        updated = key;
        return true;
    };
    bool stored = false;
    try {
        stored = hivefile::update(hivePath_, store);
    } catch (const EFileError&) {
        stored = false;
    }
    // A false result from update, or an EFileError, leaves currentKey_ as it was.
    if (!stored)
        throw ERegistryException::failedToSetData(std::string(name));
    currentKey_ = std::move(updated);
}

} // namespace tidemark

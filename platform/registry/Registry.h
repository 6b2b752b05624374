#pragma once

#include "platform/registry/RegistryHive.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tidemark {

// The file that holds HKEY_LOCAL_MACHINE: $TIDEMARK_HKLM when it is set and not empty, else the
// machine-wide /etc/tidemark/hklm.reg.
std::filesystem::path machineHivePath();

// A registry accessor on HKEY_LOCAL_MACHINE, living for one command like the class library's.
// Keys are opened with full access and never created: a key that is missing, or that this user
// may not write, does not open, and then every value reads as the empty text and every write
// fails. Names of keys and values compare without regard to case.
class Registry final {
public:
    Registry();
    explicit Registry(std::filesystem::path hivePath);

    // Opens `keyPath` ("Software\Veltrami\Network") for reading and writing; false when it is
    // missing or cannot be written. Raises ERegistryException when the hive file is damaged.
    bool OpenKey(std::string_view keyPath);
    void CloseKey();

    bool ValueExists(std::string_view name) const;
    // A text value (REG_SZ, or REG_EXPAND_SZ as stored, unexpanded) up to its first NUL byte; the
    // empty text for a missing value or an unopened key. A value of another type raises
    // ERegistryException("Invalid data type for '<name>'"), unless it holds no data at all.
    std::string ReadString(std::string_view name) const;
    // Stores a text value (REG_SZ). Raises ERegistryException("Failed to set data for '<name>'")
    // when no key is open, the key has gone, or the hive cannot be replaced.
    void WriteString(std::string_view name, std::string_view value);

    const std::filesystem::path& hivePath() const { return hivePath_; }

private:
    std::filesystem::path hivePath_;
    // The open key's values as read at the open, plus this accessor's own writes.
    std::optional<RegistryKey> currentKey_;
};

} // namespace tidemark

#pragma once

#include "platform/registry/KeyIndex.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The keys and values of one registry root (HKEY_LOCAL_MACHINE) as held in memory. Key paths are
// relative to the root ("Software\Veltrami\Network"); key and value names compare without regard
// to the case of A-Z, and keep the spelling they were created with.
namespace tidemark {

// The registry's value types, with their numbers in the REGEDIT4 "hex(n):" form.
enum RegistryValueType : std::uint32_t {
    RegNone = 0,
    RegSz = 1,
    RegExpandSz = 2,
    RegBinary = 3,
    RegDword = 4,
    RegMultiSz = 7,
};

// One value: its raw data as the registry stores it. A text value's data is its bytes followed by
// a terminating NUL.
struct RegistryValue {
    std::string name; // empty for the key's default value ("@")
    std::uint32_t type = RegSz;
    std::string data;

    bool isText() const { return type == RegSz || type == RegExpandSz; }
    // The value's text: its data up to the first NUL byte.
    std::string text() const;
    static RegistryValue textValue(std::string_view name, std::string_view text);

    bool operator==(const RegistryValue&) const = default;
};

class RegistryKey final {
public:
    explicit RegistryKey(std::string path);

    const std::string& path() const { return path_; }
    // The hash the hive indexes the key by, taken while the path is at hand.
    std::uint32_t pathHash() const { return pathHash_; }
    const std::vector<RegistryValue>& values() const { return values_; }
    const RegistryValue* findValue(std::string_view name) const;
    // Replaces the data and type of a value of that name (keeping its spelling), else adds it.
    void setValue(RegistryValue value);
    // Room for `count` values in all, so that a loaded key holds its values in one block.
    void reserveValues(std::size_t count) { values_.reserve(count); }

    bool operator==(const RegistryKey& other) const {
        return path_ == other.path_ && values_ == other.values_;
    }

private:
    std::optional<std::size_t> positionOf(std::string_view name) const;
    void indexValue(std::size_t position);

    std::string path_;
    std::uint32_t pathHash_;
    std::vector<RegistryValue> values_;
    // Positions in values_ by the folded hash of their names, kept once the key holds more values
    // than a plain search passes quickly, so that filling a key of many values stays linear.
    KeyIndex valueIndex_;
};

class RegistryHive final {
public:
    RegistryHive() = default;
    // The keys of `sections` in their order, their paths trimmed as ensureKey stores them. A path
    // that comes again, in any case, adds its values to the first key of that path, one setValue
    // at a time.
    explicit RegistryHive(std::vector<RegistryKey> sections);

    const std::vector<RegistryKey>& keys() const { return keys_; }
    const RegistryKey* findKey(std::string_view path) const;
    RegistryKey* findKey(std::string_view path);
    // A key exists when it is stored itself or when a stored key lies beneath it.
    bool keyExists(std::string_view path) const;
    // The stored key of that path, added at the end when it is missing (an installer's step; the
    // program itself never creates keys). A key may be replaced through the reference only by one
    // of the same path.
    RegistryKey& ensureKey(std::string_view path);

    bool operator==(const RegistryHive& other) const { return keys_ == other.keys_; }

private:
    // The position of the key stored under `path`, already trimmed, whose folded hash is `hash`.
    std::optional<std::size_t> positionOf(std::string_view path, std::uint32_t hash) const;

    std::vector<RegistryKey> keys_;
    // Positions in keys_ by the folded hash of their paths, so that loading a hive of many keys
    // stays linear.
    KeyIndex index_;
};

// Registry names compare with only A-Z and a-z folded.
bool sameRegistryName(std::string_view a, std::string_view b);

// The path with leading and trailing backslashes removed; an empty result names no key.
std::string_view trimmedKeyPath(std::string_view path);

} // namespace tidemark

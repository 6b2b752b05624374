/*
 * Holds the keys of one root in memory with two levels of lookup. The hive finds a key by the
 * folded hash of its trimmed path through index_. Each key finds a value by a plain scan while it
 * holds at most eight values, and through valueIndex_ beyond that. Both indexes store positions
 * into vectors, so entries are only appended, or compacted together with their index. Names
 * compare with only A-Z folded.
 */
#include "platform/registry/RegistryHive.h"

#include <algorithm>
#include <utility>

namespace tidemark {

namespace {

char foldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when `path` names a key beneath `ancestor`.
bool liesBeneath(std::string_view path, std::string_view ancestor) {
    // A shared prefix is not enough: "Software\ABC" does not lie beneath "Software\A", since the
    // next character must be a backslash.
    return path.size() > ancestor.size() && path[ancestor.size()] == '\\' &&
           sameRegistryName(path.substr(0, ancestor.size()), ancestor);
}

} // namespace

bool sameRegistryName(std::string_view a, std::string_view b) {
    // ranges::equal also compares lengths, so a prefix never matches.
    return std::ranges::equal(a, b, [](char x, char y) { return foldCase(x) == foldCase(y); });
}

std::string_view trimmedKeyPath(std::string_view path) {
    while (path.starts_with('\\'))
        path.remove_prefix(1);
    while (path.ends_with('\\'))
        path.remove_suffix(1);
    return path;
}

std::string RegistryValue::text() const {
    // Without a NUL, find gives npos and the whole data is the text.
    return data.substr(0, std::min(data.find('\0'), data.size()));
}

RegistryValue RegistryValue::textValue(std::string_view name, std::string_view text) {
    std::string data(text);
    data.push_back('\0');
    return RegistryValue{std::string(name), RegSz, std::move(data)};
}

RegistryKey::RegistryKey(std::string path)
    : path_(std::move(path)), pathHash_(foldedNameHash(path_)) {}

// Most keys hold a few values, which a plain search finds sooner than a hash would.
constexpr std::size_t kValuesSearchedInTurn = 8;

std::optional<std::size_t> RegistryKey::positionOf(std::string_view name) const {
    if (values_.size() <= kValuesSearchedInTurn) {
        for (std::size_t i = 0; i < values_.size(); ++i)
            if (sameRegistryName(values_[i].name, name))
                return i;
        return std::nullopt;
    }
    // Hashes can collide, so each candidate's name is compared.
    auto candidates = valueIndex_.candidates(foldedNameHash(name));
    while (const auto position = candidates.next())
        if (sameRegistryName(values_[*position].name, name))
            return position;
    return std::nullopt;
}

// The index holds every value from the moment the key passes the plain search's reach.
void RegistryKey::indexValue(std::size_t position) {
    if (values_.size() <= kValuesSearchedInTurn)
        return;
    // The ninth value is the first one indexed, and its arrival indexes the eight before it too:
    // position 8 adds positions 0 through 7 and then itself.
    if (values_.size() == kValuesSearchedInTurn + 1) {
        for (std::size_t i = 0; i < position; ++i)
            valueIndex_.add(foldedNameHash(values_[i].name), i);
    }
    valueIndex_.add(foldedNameHash(values_[position].name), position);
}

const RegistryValue* RegistryKey::findValue(std::string_view name) const {
    const auto position = positionOf(name);
    return position ? &values_[*position] : nullptr;
}

void RegistryKey::setValue(RegistryValue value) {
    if (const auto position = positionOf(value.name)) {
        // An existing value keeps its name's spelling and its position, so the index stays valid.
        values_[*position].type = value.type;
        values_[*position].data = std::move(value.data);
        return;
    }
    values_.push_back(std::move(value));
    try {
        indexValue(values_.size() - 1);
    } catch (...) {
        // Undoes the append. A failure on the ninth value may leave some of the first eight
        // indexed, so the index is cleared, keeping it empty whenever the key holds eight values
        // or fewer.
        values_.pop_back();
        if (values_.size() == kValuesSearchedInTurn)
            valueIndex_ = KeyIndex();
        throw;
    }
}

std::optional<std::size_t> RegistryHive::positionOf(std::string_view path,
                                                    std::uint32_t hash) const {
    auto candidates = index_.candidates(hash);
    while (const auto position = candidates.next())
        if (sameRegistryName(keys_[*position].path(), path))
            return position;
    return std::nullopt;
}

const RegistryKey* RegistryHive::findKey(std::string_view path) const {
    path = trimmedKeyPath(path);
    const auto position = positionOf(path, foldedNameHash(path));
    return position ? &keys_[*position] : nullptr;
}

RegistryKey* RegistryHive::findKey(std::string_view path) {
    return const_cast<RegistryKey*>(std::as_const(*this).findKey(path));
}

bool RegistryHive::keyExists(std::string_view path) const {
    path = trimmedKeyPath(path);
    // An empty path is the root, which is not a key here.
    if (path.empty())
        return false;
    if (findKey(path) != nullptr)
        return true;
    // A key with keys beneath it but no entry of its own still exists; this scans every key.
    return std::ranges::any_of(keys_, [path](const RegistryKey& key) {
        return sameRegistryName(key.path(), path) || liesBeneath(key.path(), path);
    });
}

// The index is built in one pass once the whole file is read, its slots fetched a few keys ahead:
// a probe made between the parsing of two keys waited on its own cache miss once a large hive's
// index had left the caches.
RegistryHive::RegistryHive(std::vector<RegistryKey> sections) : keys_(std::move(sections)) {
    constexpr std::size_t fetchAhead = 8;
    index_.reserve(keys_.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (i + fetchAhead < keys_.size())
            index_.prefetch(keys_[i + fetchAhead].pathHash());
        const std::uint32_t hash = keys_[i].pathHash();
        // A path seen before, in any case, merges into its first key: sections A, B, a leave A and
        // B, with a's values set on A over any of the same name.
        if (const auto first = positionOf(keys_[i].path(), hash)) {
            for (const RegistryValue& value : keys_[i].values())
                keys_[*first].setValue(value);
            continue;
        }
        // Surviving keys move down to kept; the index refers only to positions below kept, which
        // stay in place.
        if (kept != i)
            keys_[kept] = std::move(keys_[i]);
        index_.add(hash, kept++);
    }
    // Drops the moved-from tail left by merged sections.
    keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(kept), keys_.end());
}

RegistryKey& RegistryHive::ensureKey(std::string_view path) {
    path = trimmedKeyPath(path);
    if (const auto position = positionOf(path, foldedNameHash(path)))
        return keys_[*position];
    // The returned reference follows std::vector rules: a later ensureKey that adds a key may move
    // it.
    RegistryKey& added = keys_.emplace_back(std::string(path));
    try {
        index_.add(added.pathHash(), keys_.size() - 1);
    } catch (...) {
        // Removes the key that failed to be indexed, so keys_ and index_ stay in step.
        keys_.pop_back();
        throw;
    }
    return added;
}

} // namespace tidemark

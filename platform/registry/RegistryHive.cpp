#include "platform/registry/RegistryHive.h"

#include <algorithm>
#include <utility>

namespace tidemark {

namespace {

char foldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string folded(std::string_view name) {
    std::string result(name);
    for (char& c : result)
        c = foldCase(c);
    return result;
}

// True when `path` names a key beneath `ancestor`.
bool liesBeneath(std::string_view path, std::string_view ancestor) {
    return path.size() > ancestor.size() && path[ancestor.size()] == '\\' &&
           sameRegistryName(path.substr(0, ancestor.size()), ancestor);
}

} // namespace

bool sameRegistryName(std::string_view a, std::string_view b) {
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
    return data.substr(0, std::min(data.find('\0'), data.size()));
}

RegistryValue RegistryValue::textValue(std::string_view name, std::string_view text) {
    std::string data(text);
    data.push_back('\0');
    return RegistryValue{std::string(name), RegSz, std::move(data)};
}

const RegistryValue* RegistryKey::findValue(std::string_view name) const {
    const auto it = std::ranges::find_if(
        values_, [name](const RegistryValue& value) { return sameRegistryName(value.name, name); });
    return it == values_.end() ? nullptr : &*it;
}

void RegistryKey::setValue(RegistryValue value) {
    const auto it = std::ranges::find_if(values_, [&value](const RegistryValue& stored) {
        return sameRegistryName(stored.name, value.name);
    });
    if (it == values_.end()) {
        values_.push_back(std::move(value));
        return;
    }
    it->type = value.type;
    it->data = std::move(value.data);
}

const RegistryKey* RegistryHive::findKey(std::string_view path) const {
    const auto it = positions_.find(folded(trimmedKeyPath(path)));
    return it == positions_.end() ? nullptr : &keys_[it->second];
}

RegistryKey* RegistryHive::findKey(std::string_view path) {
    return const_cast<RegistryKey*>(std::as_const(*this).findKey(path));
}

bool RegistryHive::keyExists(std::string_view path) const {
    path = trimmedKeyPath(path);
    if (path.empty())
        return false;
    if (findKey(path) != nullptr)
        return true;
    return std::ranges::any_of(keys_, [path](const RegistryKey& key) {
        return sameRegistryName(key.path(), path) || liesBeneath(key.path(), path);
    });
}

void RegistryHive::reserve(std::size_t keys) {
    keys_.reserve(keys);
    positions_.reserve(keys);
}

RegistryKey& RegistryHive::ensureKey(std::string_view path) {
    const auto [it, added] = positions_.try_emplace(folded(trimmedKeyPath(path)), keys_.size());
    if (!added)
        return keys_[it->second];
    return keys_.emplace_back(std::string(trimmedKeyPath(path)));
}

} // namespace tidemark

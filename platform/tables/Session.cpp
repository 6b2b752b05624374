#include "platform/tables/Session.h"

#include "platform/tables/KeyCache.h"

#include <sodium.h>

namespace tidemark::db {

namespace {

void wipe(std::string& secret) {
    if (!secret.empty())
        sodium_memzero(secret.data(), secret.size());
}

} // namespace

Session::KeyCache::~KeyCache() {
    for (Entry& entry : entries_) {
        wipe(entry.password);
        sodium_memzero(entry.key.data(), entry.key.size());
    }
}

std::optional<sealed::Key> Session::KeyCache::keyFor(const std::string& password,
                                                     const sealed::KeyParams& params) {
    for (const Entry& entry : entries_)
        if (entry.params == params && entry.password == password)
            return entry.key;
    Entry entry{password, params, {}};
    if (!sealed::deriveKey(password, params, entry.key))
        return std::nullopt;
    entries_.push_back(entry);
    return entry.key;
}

Session::Session() : keyCache_(std::make_unique<KeyCache>()) {}

Session::~Session() {
    removeAllPasswords();
}

void Session::addPassword(const std::string& password) {
    for (const std::string& known : passwords_)
        if (known == password)
            return;
    passwords_.push_back(password);
}

void Session::removeAllPasswords() {
    for (std::string& password : passwords_)
        wipe(password);
    passwords_.clear();
}

std::size_t Session::passwordCount() const {
    return passwords_.size();
}

void Session::setOnPassword(PasswordHandler handler) {
    onPassword_ = std::move(handler);
}

const std::vector<std::string>& Session::passwords() const {
    return passwords_;
}

bool Session::requestPassword() {
    if (!onPassword_)
        return false;
    const std::size_t before = passwords_.size();
    bool retry = false;
    onPassword_(*this, retry);
    // A handler that asks to retry without a new password would loop for ever.
    return retry && passwords_.size() > before;
}

Session::KeyCache& Session::keyCache() {
    return *keyCache_;
}

} // namespace tidemark::db

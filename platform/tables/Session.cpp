/*
 * Keeps the session's passwords without duplicates, in the order added, and overwrites their bytes
 * with sodium_memzero before dropping them. requestPassword() passes the session itself to the
 * handler, which adds passwords through addPassword(). Comparing the count before and after the
 * call tells whether the handler gave anything new.
 */
#include "platform/tables/Session.h"

#include "platform/tables/KeyCache.h"
#include "platform/tables/LiveImages.h"

#include <sodium.h>

namespace tidemark::db {

namespace {

void wipe(std::string& secret) {
    if (!secret.empty())
        sodium_memzero(secret.data(), secret.size());
}

} // namespace

Session::Session()
    : keyCache_(std::make_unique<KeyCache>()), liveImages_(std::make_unique<LiveImages>()) {}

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

void Session::setOnPassword(PasswordHandler handler) {
    onPassword_ = std::move(handler);
}

const std::vector<std::string>& Session::passwords() const {
    return passwords_;
}

bool Session::requestPassword() {
    if (!onPassword_)
        return false;
    // A handler that adds only a password already known leaves the count unchanged, since
    // addPassword() skips duplicates, so the open fails instead of retrying.
    const std::size_t before = passwords_.size();
    bool retry = false;
    onPassword_(*this, retry);
    // A handler that asks to retry without a new password would loop for ever.
    return retry && passwords_.size() > before;
}

KeyCache& Session::keyCache() {
    return *keyCache_;
}

LiveImages& Session::liveImages() {
    return *liveImages_;
}

} // namespace tidemark::db

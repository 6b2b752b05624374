/*
 * Derives a key from a password and its settings, and keeps each one with the password and
 * settings it came from. A repeat request is answered by a linear search instead of a new
 * derivation. The destructor wipes every stored key and every non-empty password.
 */
#include "platform/tables/KeyCache.h"

#include <sodium.h>

namespace tidemark::db {

KeyCache::~KeyCache() {
    for (Entry& entry : entries_) {
        if (!entry.password.empty())
            sodium_memzero(entry.password.data(), entry.password.size());
        sodium_memzero(entry.key.data(), entry.key.size());
    }
}

std::optional<sealed::Key> KeyCache::keyFor(const std::string& password,
                                            const sealed::KeyParams& params) {
    for (const Entry& entry : entries_)
        if (entry.params == params && entry.password == password)
            return entry.key;
    Entry entry{password, params, {}};
    // A failed derivation stores nothing, so a later call with the same input tries again.
    if (!sealed::deriveKey(password, params, entry.key))
        return std::nullopt;
    entries_.push_back(entry);
    return entry.key;
}

} // namespace tidemark::db

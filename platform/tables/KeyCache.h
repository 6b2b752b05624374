#pragma once

#include "platform/tables/SealedFile.h"

#include <optional>
#include <string>
#include <vector>

namespace tidemark::db {

// Keys derived during a session, so that the three files of a table (which share their salt) and
// later opens of it cost one derivation. Keys are wiped when the cache dies.
class KeyCache final {
public:
    KeyCache() = default;
    ~KeyCache();
    KeyCache(const KeyCache&) = delete;
    KeyCache& operator=(const KeyCache&) = delete;

    // nullopt when the settings are not acceptable.
    std::optional<sealed::Key> keyFor(const std::string& password, const sealed::KeyParams& params);

private:
    struct Entry {
        std::string password;
        sealed::KeyParams params;
        sealed::Key key;
    };
    std::vector<Entry> entries_;
};

} // namespace tidemark::db

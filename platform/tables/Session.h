#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tidemark::db {

class LiveImages;
class KeyCache;

// The table engine's session: it holds the passwords that opening enciphered tables may use and
// raises the password event when none of them fits a table being opened.
class Session final {
public:
    // Called when an enciphered table refuses every password of the session. The handler may add
    // a password and set `retry` to true; the open is then tried again. A handler that leaves
    // `retry` false (the default), or that adds no new password, makes the open fail.
    using PasswordHandler = std::function<void(Session& session, bool& retry)>;

    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void addPassword(const std::string& password);
    void removeAllPasswords();

    void setOnPassword(PasswordHandler handler);

    // Used by the table engine: every password in the order added.
    const std::vector<std::string>& passwords() const;
    // Raises the password event; true when the handler asks to retry and added a password.
    bool requestPassword();

    // Remembers the secret key for each password and key-derivation settings for the session's
    // life, since derivation is slow by design.
    KeyCache& keyCache();
    // The images of enciphered tables that open components of this session hold.
    LiveImages& liveImages();

private:
    std::vector<std::string> passwords_;
    PasswordHandler onPassword_;
    std::unique_ptr<KeyCache> keyCache_;
    std::unique_ptr<LiveImages> liveImages_;
};

} // namespace tidemark::db

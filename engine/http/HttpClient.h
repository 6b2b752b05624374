#pragma once

#include "engine/http/CookieJar.h"
#include "engine/http/HttpResponse.h"
#include "engine/http/HttpSettings.h"
#include "engine/http/Url.h"
#include "platform/net/BufferedReader.h"
#include "platform/net/Stream.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tidemark::http {

// The HTTP client of one poll run. It keeps, for the length of the run, the open connection, the
// cookies and the previous request, against which relative URLs resolve. Every wait on the
// network goes through the idle hook.
class HttpClient final {
public:
    // Opens the connection to a host and port; the default opens a TCP connection.
    using Connector =
        std::function<std::unique_ptr<net::Stream>(const std::string& host, int port)>;

    explicit HttpClient(HttpSettings settings = {}, Connector connector = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpSettings& settings() { return settings_; }
    const HttpSettings& settings() const { return settings_; }

    // Fetches `url` (absolute, or relative to the previous request) and returns the body of the
    // answer as 8-bit text. Follows redirects to HTTP as the settings allow; the empty text when
    // the limit of redirects is reached. Raises the socket errors, "Read Timeout", "Connection
    // Closed Gracefully.", "Max line length exceeded.", the status line of an error answer (as
    // EHttpProtocolError), "Undefined situation", "IOHandler value is not valid", an answer past
    // the client's bounds (EAnswerTooLarge), a Content-Length that is no number
    // (EInvalidContentLength), a chunk size that is no hexadecimal number (EInvalidChunkSize), a
    // request head past kMaxHeadBytes (ERequestTooLarge), a redirect to another scheme
    // (EUnsupportedRedirect), and EWaitAbandoned once the thread's wait deadline has passed. Every
    // failure but an error status closes the connection. With a read timeout, the whole answer
    // (head and body, and those of the redirects followed) must arrive within
    // kAnswerTimeoutFactor read timeouts of the call, or the GET fails with "Read Timeout".
    std::string Get(const std::string& url);

    // A server that sends a byte now and then never lets one wait reach the read timeout; this
    // many read timeouts bound a GET's whole answer all the same.
    static constexpr int kAnswerTimeoutFactor = 12;

    CookieJar& cookies() { return cookies_; }
    // Closes the open connection, if any; the next request opens a new one.
    void disconnect();

private:
    // One request of a GET and the head of its answer; the body is still to be read.
    ResponseHead exchange(const Url& url, int port);
    ResponseHead sendAndReadHead(const Url& url, const std::string& request);
    void connectTo(const std::string& host, int port);
    Url resolve(const std::string& url) const;
    int portFor(const Url& url) const;
    std::string readSuccessBody(const ResponseHead& head);
    // Drops the body of an error answer and raises the status error.
    [[noreturn]] void failWithStatus(const ResponseHead& head);
    // Reads a body without keeping it, each wait at most `timeoutMs`. A body that stalls or breaks
    // off only closes the connection; one past the bounds, or of unknown length, closes it and
    // raises.
    void discardBody(const ResponseHead& head, int timeoutMs);
    // Closes the connection when the body spent it (it ended with the close, or where it ends is
    // not certain), or when the answer does not allow the next request on it.
    void finishAnswer(const ResponseHead& head, bool connectionSpent);
    void storeCookies(const ResponseHead& head, const Url& url);

    HttpSettings settings_;
    Connector connector_;
    std::unique_ptr<net::Stream> connection_;
    std::unique_ptr<net::BufferedReader> reader_;
    std::string connectedHost_;
    int connectedPort_ = 0;
    std::optional<Url> previous_;
    CookieJar cookies_;
    // When the answer to the GET in progress must have arrived; none without a read timeout.
    net::BufferedReader::Deadline answerDeadline_;
};

} // namespace tidemark::http

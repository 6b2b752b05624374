#include "engine/http/HttpClient.h"

#include "engine/http/HttpErrors.h"
#include "engine/http/HttpRequest.h"
#include "engine/text/Text.h"
#include "platform/net/NetErrors.h"
#include "platform/net/TcpConnection.h"
#include "platform/net/WaitDeadline.h"

#include <chrono>

namespace tidemark::http {

namespace {

// Each wait while the body of an error answer is dropped.
constexpr int kErrorBodyTimeoutMs = 2000;
// Each wait while the body of a followed redirect is dropped.
constexpr int kRedirectBodyTimeoutMs = 4000;

bool isRedirect(const ResponseHead& head, const std::string& location) {
    return (head.statusCode >= 300 && head.statusCode <= 399 && head.statusCode != 304) ||
           !location.empty();
}

bool isSuccess(const ResponseHead& head) {
    return head.statusCode >= 200 && head.statusCode <= 299;
}

// A failure of a reused keep-alive connection before any byte of the answer: the server closed it
// while it lay idle, and the request may be sent again on a new connection.
bool isStaleConnectionFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const net::EConnClosedGracefully&) {
        return true;
    } catch (const ESocketError& e) {
        return e.errorCode() == net::wsa::kConnectionReset ||
               e.errorCode() == net::wsa::kConnectionAborted;
    } catch (...) {
        return false;
    }
}

} // namespace

HttpClient::HttpClient(HttpSettings settings, Connector connector)
    : settings_(std::move(settings)), connector_(std::move(connector)) {
    if (!connector_)
        connector_ = [](const std::string& host, int port) {
            return std::unique_ptr<net::Stream>(net::TcpConnection::open(host, port));
        };
}

HttpClient::~HttpClient() = default;

void HttpClient::disconnect() {
    reader_.reset();
    connection_.reset();
}

std::string HttpClient::Get(const std::string& url) {
    answerDeadline_.reset();
    if (settings_.readTimeout > 0)
        answerDeadline_ = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long long>(settings_.readTimeout) *
                                                    kAnswerTimeoutFactor);
    try {
        std::string target = url;
        for (int requests = 1;; ++requests) {
            // A redirect past the bound is not asked for at all.
            if (answerDeadline_ && std::chrono::steady_clock::now() >= *answerDeadline_)
                throw net::EReadTimeout();
            Url request = resolve(target);
            const int port = portFor(request);
            request.port = port;
            const std::string scheme = text::lowerCased(request.scheme);
            if (scheme == "https")
                throw EIOHandlerNotValid();
            // A page URL is fetched whatever its scheme; a server's redirect may lead only to
            // HTTP, never make the client speak HTTP to a port meant for another protocol.
            if (requests > 1 && scheme != "http")
                throw EUnsupportedRedirect(request.scheme);
            const ResponseHead head = exchange(request, port);
            const std::string location = head.value("Location");
            if (isRedirect(head, location)) {
                // A redirect without a target cannot be followed: it fails like an error answer.
                if (!settings_.handleRedirects || location.empty())
                    failWithStatus(head);
                discardBody(head, kRedirectBodyTimeoutMs);
                if (requests >= settings_.redirectMaximum)
                    return {};
                target = location;
                continue;
            }
            if (isSuccess(head))
                return readSuccessBody(head);
            failWithStatus(head);
        }
    } catch (const EHttpProtocolError&) {
        throw;
    } catch (...) {
        disconnect();
        throw;
    }
}

Url HttpClient::resolve(const std::string& url) const {
    if (isAbsoluteUrl(url))
        return parseAbsoluteUrl(url);
    // A relative URL before any request has no host to go to.
    if (!previous_)
        throw net::socketError(net::wsa::kHostNotFound);
    return resolveRelativeUrl(url, *previous_);
}

int HttpClient::portFor(const Url& url) const {
    if (url.port)
        return *url.port;
    const std::string scheme = text::lowerCased(url.scheme);
    if (scheme == "http")
        return 80;
    if (scheme == "https")
        return 443;
    return previous_ ? previous_->port.value_or(settings_.port) : settings_.port;
}

ResponseHead HttpClient::exchange(const Url& url, int port) {
    const bool viaProxy = !settings_.proxy.server.empty();
    const std::string& host = viaProxy ? settings_.proxy.server : url.host;
    const int connectPort = viaProxy ? settings_.proxy.port : port;
    if (connection_ && (text::lowerCased(host) != text::lowerCased(connectedHost_) ||
                        connectPort != connectedPort_))
        disconnect();
    // Left-over bytes or a close while idle make the connection useless for the next answer.
    if (connection_ && (!reader_->bufferEmpty() || reader_->drainedAndClosed()))
        disconnect();

    const std::string cookies =
        settings_.allowCookies
            ? cookies_.headerFor(url.host, url.folder + url.document, CookieJar::Clock::now())
            : std::string();
    const std::string request = buildGetRequest(url, port, settings_, cookies);
    // The bound the client holds every answer's head to holds for its own requests too: a server
    // must not be able to make it send without limit, through cookies or a scraped link.
    if (request.size() > kMaxHeadBytes)
        throw ERequestTooLarge("Request header larger than " +
                               std::to_string(kMaxHeadBytes / 1024) + " KiB.");
    previous_ = url;

    const bool reused = connection_ != nullptr;
    if (!reused)
        connectTo(host, connectPort);
    const std::size_t receivedBefore = reader_->receivedTotal();
    try {
        return sendAndReadHead(url, request);
    } catch (...) {
        const bool stale = reused && reader_ && reader_->receivedTotal() == receivedBefore &&
                           isStaleConnectionFailure(std::current_exception());
        disconnect();
        if (!stale)
            throw;
    }
    connectTo(host, connectPort);
    return sendAndReadHead(url, request);
}

void HttpClient::connectTo(const std::string& host, int port) {
    disconnect();
    connection_ = connector_(host, port);
    reader_ = std::make_unique<net::BufferedReader>(*connection_);
    connectedHost_ = host;
    connectedPort_ = port;
}

ResponseHead HttpClient::sendAndReadHead(const Url& url, const std::string& request) {
    reader_->setTimeout(settings_.readTimeout);
    reader_->setDeadline(answerDeadline_);
    reader_->setAsciiFilter(settings_.asciiFilter);
    reader_->setChunkSize(settings_.recvBufferSize);
    connection_->write(request, settings_.readTimeout);
    return readResponseHead(*reader_, [&](const ResponseHead& head) { storeCookies(head, url); });
}

void HttpClient::storeCookies(const ResponseHead& head, const Url& url) {
    if (!settings_.allowCookies)
        return;
    const auto now = CookieJar::Clock::now();
    const std::string path = url.folder + url.document;
    for (const char* name : {"Set-Cookie", "Set-Cookie2"})
        for (const std::string& value : head.values(name))
            cookies_.store(value, url.host, path, now);
}

std::string HttpClient::readSuccessBody(const ResponseHead& head) {
    if (reader_->drainedAndClosed())
        throw EUndefinedSituation();
    std::string body;
    const bool connectionSpent = readBody(*reader_, head, body);
    finishAnswer(head, connectionSpent);
    return body;
}

void HttpClient::failWithStatus(const ResponseHead& head) {
    try {
        discardBody(head, kErrorBodyTimeoutMs);
    } catch (const net::EWaitAbandoned&) {
        throw;
    } catch (const Exception&) {
        // The status decides the outcome; the body only closed the connection.
    }
    throw EHttpProtocolError(head.statusCode, head.statusLine);
}

void HttpClient::discardBody(const ResponseHead& head, int timeoutMs) {
    reader_->setTimeout(timeoutMs);
    try {
        const bool connectionSpent = skipBody(*reader_, head);
        reader_->setTimeout(settings_.readTimeout);
        finishAnswer(head, connectionSpent);
    } catch (const EAnswerTooLarge&) {
        disconnect();
        throw;
    } catch (const EInvalidContentLength&) {
        disconnect();
        throw;
    } catch (const EInvalidChunkSize&) {
        disconnect();
        throw;
    } catch (const net::EWaitAbandoned&) {
        disconnect();
        throw;
    } catch (const Exception&) {
        // A body that stalls or breaks off leaves the answer as it was; the connection is simply
        // not reused.
        disconnect();
    }
}

void HttpClient::finishAnswer(const ResponseHead& head, bool connectionSpent) {
    if (connectionSpent || !allowsKeepAlive(head, settings_.protocolVersion))
        disconnect();
}

} // namespace tidemark::http

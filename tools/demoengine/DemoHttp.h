#pragma once

#include <map>
#include <string>
#include <vector>

// The small slice of HTTP/1.x that the demo search engine speaks: one GET request in, one answer
// out, with keep-alive.
namespace tidemark::demo {

struct DemoRequest {
    std::string method;
    std::string target;                         // as sent: path and query
    std::string version;                        // "HTTP/1.0" or "HTTP/1.1"
    std::map<std::string, std::string> headers; // names lower-cased
    std::string path;                           // target before "?", percent-decoded
    std::map<std::string, std::string> query;   // decoded; "+" counts as a space

    std::string header(const std::string& lowerName) const;
    std::string param(const std::string& name) const;
    // Whether the client asks to keep the connection open after this request.
    bool wantsKeepAlive() const;
};

// How the body travels on the wire.
enum class BodyFraming { ContentLength, Chunked, CloseDelimited };

struct DemoAnswer {
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    BodyFraming framing = BodyFraming::ContentLength;
    // Send nothing at all and close the connection (a server that hangs up on the request).
    bool hangUp = false;
    // Wait this long before the first byte of the answer.
    int delayMillis = 0;
};

// Parses the head of one request (request line and header lines, without the final empty line).
// Returns false for a request line it cannot read.
bool parseRequestHead(const std::string& head, DemoRequest& request);

// Percent-decodes `text`; with `plusIsSpace`, "+" becomes a space as in HTML form queries.
std::string percentDecoded(const std::string& text, bool plusIsSpace);

// Percent-encodes everything but unreserved characters.
std::string percentEncoded(const std::string& text);

// The answer's bytes on the wire; `keepAlive` says whether the connection stays open after it.
std::string serializeAnswer(const DemoAnswer& answer, bool keepAlive);

} // namespace tidemark::demo

#pragma once

#include "platform/Exceptions.h"

#include <string>

namespace tidemark::http {

// An answer the client does not turn into a page: an error status, or a redirect it does not
// follow. The message is the status line as received.
class EHttpProtocolError final : public Exception {
public:
    EHttpProtocolError(int statusCode, const std::string& statusLine)
        : Exception(statusLine), statusCode_(statusCode) {}
    int statusCode() const { return statusCode_; }

private:
    int statusCode_;
};

// A success whose connection was found closed right after its header lines.
class EUndefinedSituation final : public Exception {
public:
    EUndefinedSituation() : Exception("Undefined situation") {}
};

// An answer past the bounds the client holds every answer to (a head too long or of too many
// lines, a body too large), so a hostile server cannot make it hold without limit.
class EAnswerTooLarge final : public Exception {
public:
    using Exception::Exception;
};

// A request whose head would pass the bound the client holds answers' heads to (a page URL or
// cookies that long): it is not sent.
class ERequestTooLarge final : public Exception {
public:
    using Exception::Exception;
};

// A Content-Length header that is not a decimal number, or one too large for any number: where the
// body ends cannot be known.
class EInvalidContentLength final : public Exception {
public:
    explicit EInvalidContentLength(const std::string& value);
};

// A chunk whose size line does not start with hexadecimal digits, or whose size is too large for
// any number: where the body ends cannot be known.
class EInvalidChunkSize final : public Exception {
public:
    explicit EInvalidChunkSize(const std::string& line);
};

// A redirect to a scheme the client does not speak (the client speaks only HTTP).
class EUnsupportedRedirect final : public Exception {
public:
    explicit EUnsupportedRedirect(const std::string& scheme);
};

// An "https" URL: the client has no SSL layer.
class EIOHandlerNotValid final : public Exception {
public:
    EIOHandlerNotValid() : Exception("IOHandler value is not valid") {}
};

} // namespace tidemark::http

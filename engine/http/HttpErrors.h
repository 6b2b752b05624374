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

// An "https" URL: the client has no SSL layer.
class EIOHandlerNotValid final : public Exception {
public:
    EIOHandlerNotValid() : Exception("IOHandler value is not valid") {}
};

} // namespace tidemark::http

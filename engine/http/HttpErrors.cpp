#include "engine/http/HttpErrors.h"

#include <cstddef>

namespace tidemark::http {

namespace {

// A text from the answer, quoted and cut short: a hostile server decides how long it is.
std::string quotedExcerpt(const std::string& text) {
    constexpr std::size_t kLongest = 40;
    if (text.size() <= kLongest)
        return "\"" + text + "\"";
    return "\"" + text.substr(0, kLongest) + "...\"";
}

} // namespace

EInvalidContentLength::EInvalidContentLength(const std::string& value)
    : Exception("Invalid Content-Length " + quotedExcerpt(value) + ".") {}

EInvalidChunkSize::EInvalidChunkSize(const std::string& line)
    : Exception("Invalid chunk size " + quotedExcerpt(line) + ".") {}

EUnsupportedRedirect::EUnsupportedRedirect(const std::string& scheme)
    : Exception("Redirect to unsupported scheme " + quotedExcerpt(scheme) + ".") {}

} // namespace tidemark::http

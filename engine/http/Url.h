#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tidemark::http {

// A URL taken apart the way the client sends it. Nothing is percent-encoded or decoded.
struct Url {
    std::string scheme;      // as written, "http" for a resolved relative URL
    std::string host;        // as written, brackets of an IPv6 literal included
    std::optional<int> port; // the URL's own port, when it names one
    std::string folder;      // "/" or "/a/b/": the path up to and including its last "/"
    std::string document;    // the part of the path after its last "/"
    std::string query;       // "?..." or empty

    // Folder, document and query: what a direct request names.
    std::string pathAndQuery() const { return folder + document + query; }
};

// True when the text names a scheme and a host ("://" occurs in it).
bool isAbsoluteUrl(std::string_view text);

// Takes an absolute URL apart: backslashes become slashes, a fragment ("#...") is dropped, the
// scheme is the text before "://", then an authority of optional "user:password@", the host and an
// optional ":port", then the path with the document and the query. A port that is not a number
// raises the conversion error.
Url parseAbsoluteUrl(std::string_view text);

// Resolves a URL without "://" against `base`: scheme "http", the base's host and port, a path
// that begins with "/" in place of the base's, any other path appended to the base's folder with
// "." and ".." steps taken; the document and the query are always the relative URL's own.
Url resolveRelativeUrl(std::string_view text, const Url& base);

} // namespace tidemark::http

/*
 * Takes URLs apart into the parts of a Url and resolves relative links against a base. Both entry
 * points first pass the text through normalised, then splitPath breaks the path into folder,
 * document and query. parseAbsoluteUrl also splits the authority with splitHostAndPort.
 * resolveRelativeUrl builds the folder from the base and passes it to withStepsTaken.
 */
#include "engine/http/Url.h"

#include "platform/Conversion.h"

#include <algorithm>
#include <vector>

namespace tidemark::http {

namespace {

std::string normalised(std::string_view text) {
    // The fragment is cut before backslashes are replaced, so a backslash after "#" never matters.
    std::string result(text.substr(0, text.find('#')));
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

// Splits "path?query" into folder, document and query.
void splitPath(std::string_view path, Url& url) {
    const std::size_t question = path.find('?');
    url.query = question == std::string_view::npos ? "" : std::string(path.substr(question));
    const std::string_view pathPart = path.substr(0, question);
    const std::size_t slash = pathPart.rfind('/');
    if (slash == std::string_view::npos) {
        url.folder = "/";
        url.document = std::string(pathPart);
    } else {
        url.folder = std::string(pathPart.substr(0, slash + 1));
        url.document = std::string(pathPart.substr(slash + 1));
    }
    // Ensures a leading "/": "a/b.htm?x=1" gives folder "a/" here, then "/a/", with document
    // "b.htm" and query "?x=1"; an empty path gives folder "/" and an empty document.
    if (url.folder.empty() || url.folder.front() != '/')
        url.folder.insert(0, "/");
}

void splitHostAndPort(std::string_view hostPort, Url& url) {
    std::size_t colon = std::string_view::npos;
    // For a bracketed IPv6 literal only a ":" right after "]" starts the port: "[::1]:8080" gives
    // host "[::1]" and port 8080.
    if (!hostPort.empty() && hostPort.front() == '[') {
        const std::size_t close = hostPort.find(']');
        if (close != std::string_view::npos && close + 1 < hostPort.size() &&
            hostPort[close + 1] == ':')
            colon = close + 1;
    } else {
        colon = hostPort.find(':');
    }
    url.host = std::string(hostPort.substr(0, colon));
    // A trailing ":" with nothing after it leaves the port unset.
    if (colon != std::string_view::npos && colon + 1 < hostPort.size())
        url.port = StrToInt(hostPort.substr(colon + 1));
}

// Takes the "." and ".." steps out of a folder that begins and ends with "/".
std::string withStepsTaken(std::string_view folder) {
    std::vector<std::string_view> segments;
    std::size_t start = 1;
    while (start < folder.size()) {
        const std::size_t slash = folder.find('/', start);
        const std::string_view segment = folder.substr(start, slash - start);
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (segment != ".") {
            segments.push_back(segment);
        }
        // The folder must end with "/": the final slash sets start to the size and ends the loop.
        // For example, "/a/b/../c/./" gives "/a/c/", and a ".." with nothing to pop is dropped.
        start = slash + 1;
    }
    std::string result = "/";
    for (std::string_view segment : segments) {
        result += segment;
        result += '/';
    }
    return result;
}

} // namespace

bool isAbsoluteUrl(std::string_view text) {
    return text.substr(0, text.find('#')).find("://") != std::string_view::npos;
}

Url parseAbsoluteUrl(std::string_view text) {
    const std::string whole = normalised(text);
    const std::size_t schemeEnd = whole.find("://");
    Url url;
    url.scheme = whole.substr(0, schemeEnd);
    const std::string_view rest = std::string_view(whole).substr(schemeEnd + 3);
    const std::size_t authorityEnd = rest.find_first_of("/?");
    std::string_view authority = rest.substr(0, authorityEnd);
    // The last "@" ends the user part, which is dropped, not stored.
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    splitHostAndPort(authority, url);
    splitPath(authorityEnd == std::string_view::npos ? std::string_view()
                                                     : rest.substr(authorityEnd),
              url);
    return url;
}

Url resolveRelativeUrl(std::string_view text, const Url& base) {
    const std::string relative = normalised(text);
    Url url;
    url.scheme = "http";
    url.host = base.host;
    url.port = base.port;
    Url path;
    splitPath(relative, path);
    const bool rooted = !relative.empty() && relative.front() == '/';
    const std::size_t pathEnd = std::min(relative.find('?'), relative.size());
    // Only a "/" before the query counts: base folder "/a/" and "b/c.htm" give folder "/a/b/".
    const bool hasFolderPart = relative.substr(0, pathEnd).find('/') != std::string::npos;
    std::string folder;
    if (rooted)
        folder = path.folder;
    else if (hasFolderPart)
        folder = base.folder + path.folder.substr(1);
    else
        folder = base.folder;
    // A last step of "." or ".." names a folder, not a document.
    if (path.document == "." || path.document == "..") {
        // With base folder "/a/b/", ".." gives "/a/b/../", which withStepsTaken makes "/a/".
        folder += path.document + "/";
        path.document.clear();
    }
    url.folder = withStepsTaken(folder);
    url.document = path.document;
    url.query = path.query;
    return url;
}

} // namespace tidemark::http

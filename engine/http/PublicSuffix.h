#pragma once

#include <string>

namespace tidemark::http {

// True when `domain` (lower case, without a leading dot) is a public suffix such as "com",
// "co.uk" or "github.io", under which unrelated parties register their own names, by the public
// suffix list of libpsl. A name under an unknown top-level name counts as one too.
bool isPublicSuffix(const std::string& domain);

} // namespace tidemark::http

#pragma once

#include <optional>
#include <string>

namespace tidemark::http {

// True when `domain` (lower case, without a leading dot) is a public suffix such as "com",
// "co.uk" or "github.io", under which unrelated parties register their own names, by the public
// suffix list of libpsl. A name under an unknown top-level name counts as one too.
bool isPublicSuffix(const std::string& domain);

// The part of `domain` (lower case, without a leading dot) that one party registered under its
// public suffix ("example.co.uk" for "www.example.co.uk"); none when `domain` is itself a public
// suffix.
std::optional<std::string> registrableDomain(const std::string& domain);

} // namespace tidemark::http

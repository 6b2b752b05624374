#pragma once

#include "engine/http/HttpSettings.h"
#include "engine/http/Url.h"

#include <string>

namespace tidemark::http {

// The bytes of one GET of `url` at `port`: the request line (the absolute URL with its port when
// the settings name a proxy), the header lines in their fixed order, each only when its condition
// holds, and the empty line. `cookies` is the Cookie header's value; empty sends none.
std::string buildGetRequest(const Url& url, int port, const HttpSettings& settings,
                            const std::string& cookies);

} // namespace tidemark::http

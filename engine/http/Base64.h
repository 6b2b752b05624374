#pragma once

#include <string>
#include <string_view>

namespace tidemark::http {

// Standard Base64 with "=" padding.
std::string base64Encode(std::string_view bytes);

} // namespace tidemark::http

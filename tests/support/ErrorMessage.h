#pragma once

#include <functional>
#include <string>

namespace tidemark::test {

// The message of the tidemark::Exception that `action` raises, or "(no error)".
std::string messageOf(const std::function<void()>& action);

} // namespace tidemark::test

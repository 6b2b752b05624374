// Built as C++23, whose std::string::resize_and_overwrite is the only standard way to write into a
// string's spare capacity; nothing of C++23 appears in the header.
#include "platform/net/SpareCapacity.h"

#include <exception>

namespace tidemark::net {

std::size_t appendInPlace(std::string& out, std::size_t count,
                          const std::function<std::size_t(char* where, std::size_t count)>& write) {
    const std::size_t before = out.size();
    std::size_t written = 0;
    std::exception_ptr failure;
    out.resize_and_overwrite(before + count, [&](char* data, std::size_t) noexcept {
        // The operation must not throw: a failure is carried out of it and raised afterwards.
        try {
            written = write(data + before, count);
        } catch (...) {
            failure = std::current_exception();
            written = 0;
        }
        return before + written;
    });
    if (failure)
        std::rethrow_exception(failure);
    return written;
}

} // namespace tidemark::net

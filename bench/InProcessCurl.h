#pragma once

#include <string>

#include <curl/curl.h>

namespace tidemark::bench {

// libcurl in this process, the reference the HTTP benchmarks measure our client against. One easy
// handle serves every request, so connections are kept alive between requests as ours are; each
// body is kept in memory in a string sized from its Content-Length, as ours is; one receive takes
// at most `receiveSize` bytes, as one of ours does.
class InProcessCurl final {
public:
    explicit InProcessCurl(long receiveSize = 32768);
    ~InProcessCurl();
    InProcessCurl(const InProcessCurl&) = delete;
    InProcessCurl& operator=(const InProcessCurl&) = delete;

    // The body of a GET of `url`; raises std::runtime_error for a failure or an error status.
    std::string get(const std::string& url);

private:
    static std::size_t append(char* data, std::size_t size, std::size_t count, void* context);

    CURL* handle_;
    std::string* body_ = nullptr;
};

} // namespace tidemark::bench

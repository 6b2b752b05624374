/*
 * Wraps one libcurl easy handle for repeated GETs: the constructor sets the handle's options once,
 * and each get points body_ at a local string only while curl_easy_perform runs, so append can
 * write into it. On its first chunk, append reserves the string from the reported Content-Length.
 */
#include "bench/InProcessCurl.h"

#include <stdexcept>

namespace tidemark::bench {

namespace {

void check(CURLcode code, const char* what) {
    if (code != CURLE_OK)
        throw std::runtime_error(std::string("libcurl ") + what + ": " + curl_easy_strerror(code));
}

} // namespace

InProcessCurl::InProcessCurl(long receiveSize) {
    // The static local makes global initialisation run once per process, and every later
    // constructor checks that first result again.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    check(initialised, "start-up");
    handle_ = curl_easy_init();
    if (handle_ == nullptr)
        throw std::runtime_error("libcurl: no easy handle");
    check(curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &InProcessCurl::append), "options");
    check(curl_easy_setopt(handle_, CURLOPT_WRITEDATA, this), "options");
    check(curl_easy_setopt(handle_, CURLOPT_BUFFERSIZE, receiveSize), "options");
    // An HTTP status of 400 or above makes the perform call fail, so get throws.
    check(curl_easy_setopt(handle_, CURLOPT_FAILONERROR, 1L), "options");
    check(curl_easy_setopt(handle_, CURLOPT_USERAGENT,
                           "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)"),
          "options");
}

InProcessCurl::~InProcessCurl() {
    curl_easy_cleanup(handle_);
}

std::string InProcessCurl::get(const std::string& url) {
    std::string body;
    body_ = &body;
    check(curl_easy_setopt(handle_, CURLOPT_URL, url.c_str()), "URL");
    const CURLcode result = curl_easy_perform(handle_);
    // body_ is cleared before the result is checked, so a throw never leaves it pointing at the
    // dead local.
    body_ = nullptr;
    check(result, "GET");
    return body;
}

std::size_t InProcessCurl::append(char* data, std::size_t size, std::size_t count, void* context) {
    auto& self = *static_cast<InProcessCurl*>(context);
    std::string& body = *self.body_;
    // A length of -1 (unknown) or 0 skips the reserve.
    if (body.empty()) {
        curl_off_t length = -1;
        if (curl_easy_getinfo(self.handle_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) ==
                CURLE_OK &&
            length > 0)
            body.reserve(static_cast<std::size_t>(length));
    }
    body.append(data, size * count);
    // Returning fewer bytes than were given would make libcurl abort the transfer.
    return size * count;
}

} // namespace tidemark::bench

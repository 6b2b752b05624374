// Feeds arbitrary answers to the HTTP client through in-memory connections. The first byte picks
// the client's settings; the rest is split at "\xFF\xFE" into the answers of successive
// connections, each handed out in small pieces. Every outcome must be a page or one of the
// client's own errors, and a page must have passed through the ASCII filter.
#include "engine/http/HttpClient.h"
#include "platform/Exceptions.h"
#include "platform/net/MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>

namespace {

using namespace tidemark;

std::deque<std::string> answersOf(std::string_view data) {
    std::deque<std::string> answers;
    for (;;) {
        const std::size_t split = data.find("\xFF\xFE");
        answers.emplace_back(data.substr(0, split));
        if (split == std::string_view::npos)
            return answers;
        data.remove_prefix(split + 2);
    }
}

std::unique_ptr<net::Stream> streamOf(std::string answer, std::size_t pieceSize) {
    auto stream = std::make_unique<net::MemoryStream>();
    for (std::size_t at = 0; at < answer.size(); at += pieceSize)
        stream->addInput(answer.substr(at, pieceSize));
    return stream;
}

http::HttpSettings settingsOf(std::uint8_t choice) {
    http::HttpSettings settings;
    settings.protocolVersion =
        choice & 1 ? http::ProtocolVersion::Http10 : http::ProtocolVersion::Http11;
    settings.handleRedirects = choice & 2;
    settings.allowCookies = choice & 4;
    settings.redirectMaximum = 1 + (choice >> 3 & 3);
    settings.recvBufferSize = choice & 32 ? 7 : 32768;
    settings.asciiFilter = true;
    return settings;
}

void fetch(http::HttpClient& client, const std::string& url) {
    try {
        const std::string page = client.Get(url);
        for (const char c : page)
            if (static_cast<unsigned char>(c) > 0x7F)
                std::abort();
    } catch (const Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    std::deque<std::string> answers =
        answersOf(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    const std::size_t pieceSize = choice & 64 ? 3 : 4096;
    http::HttpClient client(settingsOf(choice), [&](const std::string&, int) {
        std::string answer;
        if (!answers.empty()) {
            answer = std::move(answers.front());
            answers.pop_front();
        }
        return streamOf(std::move(answer), pieceSize);
    });
    fetch(client, "http://fuzz.example/a/b?q=1");
    fetch(client, "next?page=2");
    return 0;
}

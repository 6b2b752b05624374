/*
 * Turns a host string into addresses with getaddrinfo, copying each result into a ResolvedAddress
 * so the system's list is freed at once. Numeric addresses are resolved on the calling thread. A
 * name is resolved on a detached thread while the caller polls its future in idle slices, running
 * the idle hook and checking the wait deadline between them. Lookup failures become socket errors,
 * and both an empty name and an empty result raise host-not-found.
 */
#include "platform/net/HostLookup.h"

#include "platform/net/IdleHook.h"
#include "platform/net/NetErrors.h"
#include "platform/net/WaitDeadline.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

#include <arpa/inet.h>
#include <netdb.h>

namespace tidemark::net {

namespace {

struct LookupResult {
    // status is getaddrinfo's return; savedErrno is errno taken right after the call, for
    // socketErrorFromLookup.
    int status = 0;
    int savedErrno = 0;
    std::vector<ResolvedAddress> addresses;
};

// Strips one pair of brackets: "[::1]" becomes "::1", and "[]" becomes empty, which lookUpHost
// rejects.
std::string withoutBrackets(const std::string& host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return host.substr(1, host.size() - 2);
    return host;
}

bool isNumericAddress(const std::string& host) {
    // Sized for the larger, IPv6 form, so both inet_pton calls can write into it.
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

LookupResult resolve(const std::string& host, int port, AddressFamily family) {
    addrinfo hints{};
    // Any leaves the family open, so both IPv6 and IPv4 entries can come back.
    hints.ai_family = family == AddressFamily::IPv4 ? AF_INET : AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port is passed as digits, so no service name is looked up.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    LookupResult result;
    const std::string service = std::to_string(port);
    result.status = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    result.savedErrno = errno;
    if (result.status != 0)
        return result;
    for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        ResolvedAddress resolved;
        // sockaddr_storage is large enough for any address family, so ai_addrlen bytes fit.
        std::memcpy(&resolved.address, entry->ai_addr, entry->ai_addrlen);
        resolved.length = entry->ai_addrlen;
        resolved.family = entry->ai_family;
        result.addresses.push_back(resolved);
    }
    ::freeaddrinfo(list);
    return result;
}

LookupResult resolveWhileIdle(const std::string& host, int port, AddressFamily family) {
    // The system's lookup cannot be cancelled: a caller that gives up leaves it to finish on its
    // own thread instead of waiting for it.
    auto promise = std::make_shared<std::promise<LookupResult>>();
    std::future<LookupResult> pending = promise->get_future();
    std::thread([promise, host, port, family] {
        try {
            promise->set_value(resolve(host, port, family));
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    }).detach();
    while (pending.wait_for(std::chrono::milliseconds(kIdleSliceMs)) != std::future_status::ready) {
        runIdleHook();
        throwIfWaitAbandoned();
    }
    return pending.get();
}

} // namespace

std::vector<ResolvedAddress> lookUpHost(const std::string& host, int port, AddressFamily family) {
    // Checked first, so a wait already abandoned starts no lookup.
    throwIfWaitAbandoned();
    const std::string name = withoutBrackets(host);
    if (name.empty())
        throw socketError(wsa::kHostNotFound);
    LookupResult result =
        isNumericAddress(name) ? resolve(name, port, family) : resolveWhileIdle(name, port, family);
    if (result.status != 0)
        throw socketErrorFromLookup(result.status, result.savedErrno);
    // A lookup that succeeds but yields no entries still counts as host not found.
    if (result.addresses.empty())
        throw socketError(wsa::kHostNotFound);
    return std::move(result.addresses);
}

} // namespace tidemark::net

#pragma once

#include <string>
#include <vector>

#include <sys/socket.h>

namespace tidemark::net {

// One address a host name stands for, ready for connect() or bind().
struct ResolvedAddress {
    sockaddr_storage address{};
    socklen_t length = 0;
    int family = 0;
};

// Which addresses a lookup may give.
enum class AddressFamily { Any, IPv4 };

// The addresses of `host` (a name, a numeric IPv4 address or an IPv6 address, with or without
// brackets) for TCP `port`, in the system's order of preference. A name lookup runs beside the
// caller while the caller waits in slices with the idle hook, up to the thread's wait deadline.
// Raises "Host not found." and the other lookup errors as socket errors; "Host not found." too
// when `host` has no address of `family`.
std::vector<ResolvedAddress> lookUpHost(const std::string& host, int port,
                                        AddressFamily family = AddressFamily::Any);

} // namespace tidemark::net

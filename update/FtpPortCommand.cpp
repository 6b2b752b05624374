/*
 * Builds the PORT command that tells an FTP server where to open an active data connection, from a
 * dotted IPv4 address and a port number.
 */
#include "FtpPortCommand.h"

#include "platform/Exceptions.h"

#include <arpa/inet.h>

namespace tidemark::update {

std::string portCommand(std::string_view ipv4Address, int port) {
    in_addr address{};
    const std::string text(ipv4Address);
    if (inet_pton(AF_INET, text.c_str(), &address) != 1)
        throw Exception("Active data connections need an IPv4 address, not '" + text + "'.");
    if (port < 0 || port > 65535)
        throw Exception("Invalid data port " + std::to_string(port) + ".");
    const auto* bytes = reinterpret_cast<const unsigned char*>(&address.s_addr);
    std::string command = "PORT ";
    for (int i = 0; i < 4; ++i)
        command += std::to_string(bytes[i]) + ",";
    return command + std::to_string(port >> 8) + "," + std::to_string(port & 0xFF);
}

} // namespace tidemark::update

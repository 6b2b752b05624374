#pragma once

#include <string>
#include <string_view>

namespace tidemark::update {

// "PORT h1,h2,h3,h4,p1,p2": the four bytes of an IPv4 address and the port's high and low byte,
// in decimal. Raises Exception for an address that is not dotted IPv4 or a port outside 0..65535,
// since the command has no form for anything else.
std::string portCommand(std::string_view ipv4Address, int port);

} // namespace tidemark::update

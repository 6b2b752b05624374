/*
 * Tests portCommand, which writes an IPv4 address and a port as six decimal bytes. For example
 * 50123 = 195 × 256 + 203 gives "195,203". An IPv6 address, a host name or a port above 65535
 * throws.
 */
#include "update/FtpPortCommand.h"

#include "platform/Exceptions.h"

#include <gtest/gtest.h>

namespace tidemark::update {
namespace {

TEST(FtpPortCommand, GivesAddressBytesAndPortBytesInDecimal) {
    EXPECT_EQ(portCommand("127.0.0.1", 50123), "PORT 127,0,0,1,195,203");
    EXPECT_EQ(portCommand("192.168.10.200", 21), "PORT 192,168,10,200,0,21");
    EXPECT_EQ(portCommand("10.0.0.1", 65535), "PORT 10,0,0,1,255,255");
}

TEST(FtpPortCommand, RefusesWhatItCannotExpress) {
    EXPECT_THROW(portCommand("::1", 2000), Exception);
    EXPECT_THROW(portCommand("localhost", 2000), Exception);
    EXPECT_THROW(portCommand("127.0.0.1", 70000), Exception);
}

} // namespace
} // namespace tidemark::update

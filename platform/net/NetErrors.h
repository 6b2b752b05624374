#pragma once

#include "platform/Exceptions.h"

#include <string>

// The failures of the network layer, with the messages the program shows for them.
namespace tidemark::net {

// Winsock-style error numbers, the numbering the messages carry.
namespace wsa {
constexpr int kInterrupted = 10004;
constexpr int kAccessDenied = 10013;
constexpr int kInvalidArgument = 10022;
constexpr int kAddressInUse = 10048;
constexpr int kAddressNotAvailable = 10049;
constexpr int kNetworkUnreachable = 10051;
constexpr int kConnectionAborted = 10053;
constexpr int kConnectionReset = 10054;
constexpr int kNotConnected = 10057;
constexpr int kTimedOut = 10060;
constexpr int kConnectionRefused = 10061;
constexpr int kHostUnreachable = 10065;
constexpr int kHostNotFound = 11001;
constexpr int kTryAgain = 11002;
constexpr int kNoRecovery = 11003;
constexpr int kNoData = 11004;
} // namespace wsa

// The text of a Winsock-style error number ("Connection refused." for 10061); empty when unknown.
std::string socketErrorText(int wsaCode);

// "Socket Error # <number>\r\n<text>".
ESocketError socketError(int wsaCode);
// The socket error for a failed system call's errno value.
ESocketError socketErrorFromErrno(int errnoValue);
// The socket error for a failed getaddrinfo() result.
ESocketError socketErrorFromLookup(int gaiResult, int errnoValue);

// No data arrived within the read timeout.
class EReadTimeout final : public Exception {
public:
    EReadTimeout() : Exception("Read Timeout") {}
};

// The peer closed the connection while more data was needed.
class EConnClosedGracefully final : public Exception {
public:
    EConnClosedGracefully() : Exception("Connection Closed Gracefully.") {}
};

// A received line grew past the longest line the reader accepts.
class EMaxLineLengthExceeded final : public Exception {
public:
    EMaxLineLengthExceeded() : Exception("Max line length exceeded.") {}
};

} // namespace tidemark::net

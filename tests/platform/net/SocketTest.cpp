/*
 * Checks the TCP layer on loopback: errors that carry Winsock-style numbers and texts, connections
 * and listeners with millisecond timeouts, an idle hook that runs during waits, and a wait
 * deadline that ends waits inside its scope. ConnectedPair builds a listener, a client connected
 * to the listener's port and the accepted server end, in member order. Failures come as exceptions
 * whose message() and errorCode() the tests compare; errorCodeOf and messageOf turn a throwing
 * call into a value.
 */
#include "platform/net/BufferedReader.h"
#include "platform/net/IdleHook.h"
#include "platform/net/NetErrors.h"
#include "platform/net/TcpConnection.h"
#include "platform/net/TcpListener.h"
#include "platform/net/WaitDeadline.h"
#include "tests/support/ErrorMessage.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tidemark;
using namespace tidemark::net;
using tidemark::test::messageOf;

namespace {

// Returns 0 when the action does not throw. An exception other than ESocketError is not caught
// here.
int errorCodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ESocketError& e) {
        return e.errorCode();
    }
    return 0;
}

// A port on 127.0.0.1 that nobody listens on.
int closedPort() {
    // The port is read while the listener is alive and used after it is destroyed at return.
    TcpListener listener("127.0.0.1");
    return listener.localAddress().port;
}

// Members are built in declaration order, so the listener exists before the client connects and
// accept runs after the connect.
struct ConnectedPair {
    TcpListener listener{"127.0.0.1"};
    std::unique_ptr<TcpConnection> client =
        TcpConnection::open("127.0.0.1", listener.localAddress().port, 2000);
    std::unique_ptr<TcpConnection> server = listener.accept(2000);
};

} // namespace

TEST(SocketErrors, MessagesCarryWinsockNumbersAndTexts) {
    struct Case {
        int code;
        const char* message;
    } cases[] = {
        {10061, "Socket Error # 10061\r\nConnection refused."},
        {11001, "Socket Error # 11001\r\nHost not found."},
        {10060, "Socket Error # 10060\r\nConnection timed out."},
        {10054, "Socket Error # 10054\r\nConnection reset by peer."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(socketError(c.code).message(), c.message);
        EXPECT_EQ(socketError(c.code).errorCode(), c.code);
    }
    EXPECT_EQ(socketErrorFromErrno(ECONNREFUSED).errorCode(), 10061);
    EXPECT_EQ(socketErrorFromErrno(ECONNRESET).errorCode(), 10054);
    // EPIPE maps to 10054, the same number as a reset.
    EXPECT_EQ(socketErrorFromErrno(EPIPE).errorCode(), 10054);
    EXPECT_EQ(socketErrorFromErrno(ETIMEDOUT).errorCode(), 10060);
    EXPECT_EQ(socketErrorFromErrno(EHOSTUNREACH).message(),
              "Socket Error # 10065\r\nNo route to host.");
    // Lookup failures map into the 11000 range: EAI_NONAME gives 11001 and EAI_AGAIN gives 11002.
    EXPECT_EQ(socketErrorFromLookup(EAI_NONAME, 0).errorCode(), 11001);
    EXPECT_EQ(socketErrorFromLookup(EAI_AGAIN, 0).errorCode(), 11002);
}

TEST(TcpConnection, ExchangesBytesBothWaysAndKnowsBothEnds) {
    ConnectedPair pair;
    pair.client->write("ping", 1000);
    char buffer[16];
    ASSERT_EQ(pair.server->read(buffer, sizeof buffer, 1000), 4u);
    EXPECT_EQ(std::string(buffer, 4), "ping");
    pair.server->write("pong!", 1000);
    ASSERT_EQ(pair.client->read(buffer, sizeof buffer, 1000), 5u);
    EXPECT_EQ(std::string(buffer, 5), "pong!");

    // The client's peer is the listener's address, and the server's peer is the client's local
    // end.
    EXPECT_EQ(pair.client->peerAddress(), pair.listener.localAddress());
    EXPECT_EQ(pair.server->peerAddress(), pair.client->localAddress());
    EXPECT_EQ(pair.client->localAddress().ip, "127.0.0.1");
}

TEST(TcpConnection, ReportsThePeersCloseAsEndOfData) {
    ConnectedPair pair;
    EXPECT_FALSE(pair.client->peerClosed());
    pair.server->write("x", 1000);
    pair.server->close();
    char buffer[4];
    // The byte sent before the close is read first. The next read returns 0, and only then does
    // peerClosed report true.
    EXPECT_EQ(pair.client->read(buffer, sizeof buffer, 1000), 1u);
    EXPECT_EQ(pair.client->read(buffer, sizeof buffer, 1000), 0u);
    EXPECT_TRUE(pair.client->peerClosed());
}

TEST(TcpConnection, ReadTimesOutAndRunsTheIdleHookMeanwhile) {
    ConnectedPair pair;
    int idleCalls = 0;
    ScopedIdleHook hook([&] { ++idleCalls; });
    char buffer[4];
    const auto start = std::chrono::steady_clock::now();
    // A 120 ms read with no data must fail as "Read Timeout".
    EXPECT_EQ(messageOf([&] { pair.client->read(buffer, sizeof buffer, 120); }), "Read Timeout");
    const auto waited = std::chrono::steady_clock::now() - start;
    // The 110 ms floor leaves a margin for timer rounding. The 1000 ms ceiling shows the wait
    // ended near its timeout.
    EXPECT_GE(waited, std::chrono::milliseconds(110));
    EXPECT_LT(waited, std::chrono::milliseconds(1000));
    // At least 3 hook calls during the 120 ms wait show the hook runs repeatedly.
    EXPECT_GE(idleCalls, 3);
}

TEST(WaitDeadline, EndsReadsFromAPeerThatNeverLetsAWaitRunOut) {
    ConnectedPair pair;
    std::atomic<bool> sending = true;
    // A byte every 2 ms: every wait ends with data long before its read timeout.
    std::thread peer([&] {
        while (sending) {
            ::send(pair.server->fd(), "x", 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    int idleCalls = 0;
    ScopedIdleHook hook([&] { ++idleCalls; });
    std::string message;
    const auto start = WaitClock::now();
    {
        const ScopedWaitDeadline scope;
        // The earlier of the two deadlines holds, and the later call does not push it back.
        abandonWaitsAt(start + std::chrono::milliseconds(150));
        abandonWaitsAt(start + std::chrono::seconds(5)); // a later deadline changes nothing
        // The endless read loop can only end by throwing, and here that happens when the 150 ms
        // deadline passes.
        message = messageOf([&] {
            char buffer[1];
            for (;;)
                pair.client->read(buffer, sizeof buffer, 1000);
        });
    }
    const auto waited = WaitClock::now() - start;
    EXPECT_EQ(message, "Network wait abandoned.");
    EXPECT_GE(waited, std::chrono::milliseconds(140));
    EXPECT_LT(waited, std::chrono::milliseconds(1000));
    // The window stayed live although no wait ever ran out.
    EXPECT_GE(idleCalls, 3);
    // The deadline ended with its scope.
    EXPECT_FALSE(waitDeadline().has_value());
    char buffer[1];
    // Outside the scope, reads work again and take the bytes the peer keeps sending.
    EXPECT_EQ(pair.client->read(buffer, sizeof buffer, 1000), 1u);
    sending = false;
    peer.join();
}

TEST(WaitDeadline, APassedDeadlineEndsConnectsAndLookupsAtOnce) {
    TcpListener listener("127.0.0.1");
    const ScopedWaitDeadline scope;
    // A deadline already in the past makes both a connect and a name lookup throw EWaitAbandoned
    // without waiting.
    abandonWaitsAt(WaitClock::now());
    EXPECT_THROW(TcpConnection::open("127.0.0.1", listener.localAddress().port, 1000),
                 EWaitAbandoned);
    EXPECT_THROW(TcpConnection::open("localhost", 80, 1000), EWaitAbandoned);
}

TEST(TcpConnection, ResetByPeerIsSocketError10054) {
    ConnectedPair pair;
    // SO_LINGER on with a zero time makes close reset the connection instead of closing it gently.
    const linger abort{1, 0};
    ::setsockopt(pair.server->fd(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    pair.client->write("data the server never reads", 1000);
    // The 20 ms pause lets the client's data reach the server unread before the reset.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pair.server->close();
    char buffer[4];
    EXPECT_EQ(messageOf([&] { pair.client->read(buffer, sizeof buffer, 1000); }),
              "Socket Error # 10054\r\nConnection reset by peer.");
}

TEST(TcpConnection, ConnectFailures) {
    const int port = closedPort();
    EXPECT_EQ(messageOf([&] { TcpConnection::open("127.0.0.1", port); }),
              "Socket Error # 10061\r\nConnection refused.");
    // An empty host and a name with blanks both fail the lookup as 11001.
    EXPECT_EQ(errorCodeOf([] { TcpConnection::open("", 80); }), 11001);
    EXPECT_EQ(errorCodeOf([] { TcpConnection::open("name with blanks.invalid", 80); }), 11001);
}

TEST(TcpConnection, ConnectTimeoutWhenThePeerNeverAnswers) {
    // A listener whose backlog is full drops further connection attempts silently.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The backlog is 0 and accept is never called, so queued attempts fill the listener until a
    // connect is left unanswered.
    ASSERT_EQ(::listen(fd, 0), 0);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);
    std::vector<std::unique_ptr<TcpConnection>> queued;
    std::string message;
    // Up to 4 attempts are made, since a few connects may still be queued. Each 150 ms attempt
    // that succeeds is kept alive in queued, and the first failure ends the loop.
    for (int attempt = 0; attempt < 4 && message.empty(); ++attempt) {
        try {
            queued.push_back(TcpConnection::open("127.0.0.1", port, 150));
        } catch (const Exception& e) {
            message = e.message();
        }
    }
    ::close(fd);
    EXPECT_EQ(message, "Socket Error # 10060\r\nConnection timed out.");
}

TEST(TcpListener, AcceptTimesOutWithSocketError) {
    TcpListener listener("127.0.0.1");
    // An accept with no client waiting times out after 50 ms as error 10060.
    EXPECT_EQ(errorCodeOf([&] { listener.accept(50); }), 10060);
}

TEST(BufferedReader, ReadsLinesAndBodiesFromASocket) {
    ConnectedPair pair;
    pair.server->write("first\r\nsecond\nbody-bytes", 1000);
    pair.server->close();
    // The server wrote and closed first, so the reader gets both lines and the body and then sees
    // the close.
    BufferedReader reader(*pair.client);
    reader.setTimeout(1000);
    EXPECT_EQ(reader.readLine(100), "first");
    EXPECT_EQ(reader.readLine(100), "second");
    std::string body;
    reader.readToClose(body);
    EXPECT_EQ(body, "body-bytes");
    // After readToClose has taken everything up to the close, drainedAndClosed is true.
    EXPECT_TRUE(reader.drainedAndClosed());
}

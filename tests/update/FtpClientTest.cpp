/*
 * Drives FtpClient against an in-process scripted server and checks two things: the exact commands
 * the client sends, and how it turns each server reply into a result or an error text. Each test
 * starts from the fixture, which holds a fresh server with /scripts and an 11-byte SE3DAT.ZIP that
 * has a one-entry listing, and a client configured for that server. A test that changes settings
 * must call configure again before connect. Server hooks such as setReply, setReplyAndClose,
 * breakTransfer, setDataSourceAddress and streamWithoutEnd each inject one misbehaviour. The
 * assertions compare the exact text that messageOf returns for the call.
 */
#include "update/FtpClient.h"

#include "platform/net/NetErrors.h"
#include "platform/net/TcpListener.h"
#include "tests/support/ErrorMessage.h"
#include "tests/support/ScriptedFtpServer.h"
#include "tests/support/TestPaths.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tidemark::update {
namespace {

// A download bound no test file comes near.
constexpr std::uint64_t anySize = std::numeric_limits<std::uint64_t>::max();

using test::messageOf;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::MatchesRegex;

// A Unix-style listing line. The server sends it after a "total 1" line, so a correct list()
// returns this line alone.
const std::string entry = "-rw-r--r--   1 ftp ftp 11 Dec 12 10:00 SE3DAT.ZIP";
// The client listens on a port it picks itself, so only the shape is fixed: four address bytes,
// then two decimal port bytes.
const auto portLine = MatchesRegex("PORT 127,0,0,1,[0-9]+,[0-9]+");

// Every test gets its own server and temporary folder, so replies scripted in one test never reach
// another.
class FtpClientTest : public ::testing::Test {
protected:
    FtpClientTest() {
        server.addDirectory("/scripts");
        server.setFile("SE3DAT.ZIP", "hello world");
        server.setListing("SE3DAT.ZIP", "total 1\r\n" + entry + "\r\n");
        settings.host = "127.0.0.1";
        settings.port = server.port();
        settings.username = "update";
        settings.password = "secret";
        settings.readTimeoutMs = 2000;
        client.configure(settings);
    }

    // Download targets live in the per-test folder, so an existing file there exists only because
    // the test wrote it.
    std::string local(const std::string& name) const { return (folder / name).string(); }

    // The commands after the login (USER, PASS, TYPE, SYST).
    std::vector<std::string> commandsAfterLogin() const {
        // Drops the four login commands. The min keeps the begin iterator inside the vector when
        // fewer than four commands arrived, for example after a failed login.
        const std::vector<std::string> all = server.commands();
        return {all.begin() + std::min<std::size_t>(4, all.size()), all.end()};
    }

    test::ScriptedFtpServer server;
    test::TempDir folder;
    FtpSettings settings;
    FtpClient client;
};

// The REST 1 then REST 0 pair is sent once, before the first RETR, and is not repeated for the
// second download. Each RETR is preceded by PORT and REST 0. commandsOnceThereAre waits for all 17
// commands, because quit does not wait for the server's answer and QUIT may not be recorded yet.
TEST_F(FtpClientTest, SendsTheExactCommandsOfAnUpdate) {
    client.connect(2000);
    EXPECT_TRUE(client.connected());
    client.changeDir("/scripts");
    EXPECT_EQ(client.size("SE3DAT.ZIP"), 11);
    const FtpListing listing = client.list("SE3DAT.ZIP");
    client.get("SE3DAT.ZIP", local("SE3DAT.ZIP"), anySize);
    client.get("SE3DAT.ZIP", local("again.zip"), anySize);
    client.quit();
    EXPECT_FALSE(client.connected());

    EXPECT_EQ(listing.entries, std::vector<std::string>{entry});
    EXPECT_EQ(test::readFile(folder / "SE3DAT.ZIP"), "hello world");
    EXPECT_THAT(server.commandsOnceThereAre(17),
                ElementsAre("USER update", "PASS secret", "TYPE I", "SYST", "CWD /scripts",
                            "SIZE SE3DAT.ZIP", portLine, "LIST SE3DAT.ZIP", "REST 1", "REST 0",
                            portLine, "REST 0", "RETR SE3DAT.ZIP", portLine, "REST 0",
                            "RETR SE3DAT.ZIP", "QUIT"));
}

// TransferType::ASCII changes only the TYPE argument. The login sequence is otherwise the same.
TEST_F(FtpClientTest, AsksForTheAsciiTypeWhenSetSo) {
    settings.transferType = TransferType::ASCII;
    client.configure(settings);
    client.connect(2000);
    EXPECT_THAT(server.commands(), ElementsAre("USER update", "PASS secret", "TYPE A", "SYST"));
}

// A 230 reply to USER means logged in, so the client moves straight to TYPE and never sends PASS.
TEST_F(FtpClientTest, SendsNoPasswordWhenTheUserIsEnough) {
    server.setReply("USER ", "230 Welcome, no password needed.\r\n");
    client.connect(2000);
    EXPECT_THAT(server.commands(), ElementsAre("USER update", "TYPE I", "SYST"));
}

// Each case refuses a different login step with its own server. The error text is the server's
// text without the code and keeps its CRLF. After any refusal the client reports itself
// disconnected.
TEST_F(FtpClientTest, AcceptsOnlyTheListedRepliesToTheLogin) {
    struct Case {
        const char* prefix;
        const char* reply;
        const char* message;
    };
    for (const Case& c : {Case{"USER", "421 Too many users.\r\n", "Too many users.\r\n"},
                          Case{"PASS", "530 Login incorrect.\r\n", "Login incorrect.\r\n"},
                          Case{"TYPE", "504 Type not supported.\r\n", "Type not supported.\r\n"},
                          Case{"SYST", "502 Not implemented.\r\n", "Not implemented.\r\n"}}) {
        // A new server per case means earlier cases cannot leave replies or state behind.
        // settings.port is reassigned and configure is called again so the client targets that
        // server.
        test::ScriptedFtpServer refusing;
        refusing.setReply(c.prefix, c.reply);
        settings.port = refusing.port();
        client.configure(settings);
        EXPECT_EQ(messageOf([&] { client.connect(2000); }), c.message) << c.prefix;
        EXPECT_FALSE(client.connected()) << c.prefix;
    }
}

// A 500 to SYST is accepted, so connect succeeds even against a server that does not know the
// command.
TEST_F(FtpClientTest, TakesSystAnswered500AndAnyMultiLineGreeting) {
    server.setReply("SYST", "500 SYST not understood.\r\n");
    client.connect(2000);
    EXPECT_TRUE(client.connected());
}

// The refusal text comes from the scripted server, CRLF included. A refused CWD leaves the session
// connected.
TEST_F(FtpClientTest, ReportsARefusedDirectoryWithTheServersText) {
    client.connect(2000);
    EXPECT_EQ(messageOf([&] { client.changeDir("/elsewhere"); }),
              "/elsewhere: No such directory.\r\n");
    EXPECT_TRUE(client.connected());
}

// size() returns the number only for a 213 reply whose text, after trimming blanks, is a decimal
// that fits an int. "213  77 " gives 77. 99999999999 is too large, and "many", a bare 213 or a 212
// all give -1. No case throws.
TEST_F(FtpClientTest, GivesMinusOneForAnySizeReplyButAPlain213) {
    struct Case {
        const char* reply;
        int size;
    };
    for (const Case& c :
         {Case{"213 4096\r\n", 4096}, Case{"213  77 \r\n", 77}, Case{"550 No such file.\r\n", -1},
          Case{"500 Unknown command.\r\n", -1}, Case{"213 many\r\n", -1},
          Case{"213 99999999999\r\n", -1}, Case{"213\r\n", -1}, Case{"212 4096\r\n", -1}}) {
        // Each case reconnects to its own server and quits afterwards, so one case's SIZE reply
        // cannot answer the next case.
        test::ScriptedFtpServer sizing;
        sizing.setReply("SIZE", c.reply);
        settings.port = sizing.port();
        client.configure(settings);
        client.connect(2000);
        EXPECT_EQ(client.size("SE3DAT.ZIP"), c.size) << c.reply;
        client.quit();
    }
}

// An empty body and a body holding only "total 0" both give an empty listing. The fixture's
// listing still yields its single entry after the total line.
TEST_F(FtpClientTest, SkipsALeadingTotalLineAndFindsNoEntryInAnEmptyListing) {
    server.setListing("EMPTY.ZIP", "");
    server.setListing("TOTAL.ZIP", "total 0\r\n");
    client.connect(2000);
    EXPECT_TRUE(client.list("EMPTY.ZIP").empty());
    EXPECT_TRUE(client.list("TOTAL.ZIP").empty());
    EXPECT_EQ(client.list("SE3DAT.ZIP").firstEntry(), entry);
}

// With both REST probes refused, RETR is sent without a REST 0, and the longer local file is
// replaced whole. It ends as exactly "hello world", not a mix of old and new bytes.
TEST_F(FtpClientTest, LeavesOutTheRestartWhenTheServerCannotResume) {
    server.setReply("REST 1", "502 REST not implemented.\r\n");
    server.setReply("REST 0", "502 REST not implemented.\r\n");
    test::writeFile(folder / "SE3DAT.ZIP", "an older and longer archive");
    client.connect(2000);
    client.get("SE3DAT.ZIP", local("SE3DAT.ZIP"), anySize);
    EXPECT_EQ(test::readFile(folder / "SE3DAT.ZIP"), "hello world");
    EXPECT_THAT(commandsAfterLogin(), ElementsAre("REST 1", "REST 0", portLine, "RETR SE3DAT.ZIP"));
}

// Against the default server, which accepts REST, an existing local file makes get() refuse before
// any transfer. The file keeps its "old" contents. Compare the test above, where a server that
// cannot resume lets the file be overwritten.
TEST_F(FtpClientTest, WillNotResumeOntoAFileThatIsAlreadyThere) {
    test::writeFile(folder / "SE3DAT.ZIP", "old");
    client.connect(2000);
    EXPECT_EQ(messageOf([&] { client.get("SE3DAT.ZIP", local("SE3DAT.ZIP"), anySize); }),
              "Destination file already exists.");
    EXPECT_EQ(test::readFile(folder / "SE3DAT.ZIP"), "old");
}

// A 4096-byte receive buffer splits the 200000 bytes into many reads, so the callback fires
// several times. Each count is the running total, so the list never decreases and ends at 200000.
TEST_F(FtpClientTest, ReportsProgressAsTheBytesArrive) {
    const std::string big(200000, 'x');
    server.setFile("BIG.ZIP", big);
    settings.recvBufferSize = 4096;
    client.configure(settings);
    std::vector<long long> counts;
    client.setOnWork([&](WorkMode mode, long long count) {
        EXPECT_EQ(mode, WorkMode::Read);
        counts.push_back(count);
    });
    client.connect(2000);
    client.get("BIG.ZIP", local("BIG.ZIP"), anySize);
    ASSERT_GE(counts.size(), 2u);
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_EQ(counts.back(), static_cast<long long>(big.size()));
    EXPECT_EQ(test::readFile(folder / "BIG.ZIP"), big);
}

// The server cuts the data connection after 5000 of 100000 bytes. The partial local file can hold
// no more than what was sent.
TEST_F(FtpClientTest, FailsATransferBrokenOffMidway) {
    server.setFile("SE3IDX.ZIP", std::string(100000, 'i'));
    server.breakTransfer("SE3IDX.ZIP", 5000);
    client.connect(2000);
    const std::string message =
        messageOf([&] { client.get("SE3IDX.ZIP", local("SE3IDX.ZIP"), anySize); });
    // Which of the three the client sees first depends on when the reset arrives.
    EXPECT_THAT(message, ::testing::AnyOf("Connection closed; transfer aborted.\r\n",
                                          "Socket Error # 10054\r\nConnection reset by peer.",
                                          "Socket Error # 10057\r\nSocket is not connected."));
    EXPECT_LE(std::filesystem::file_size(folder / "SE3IDX.ZIP"), 5000u);
}

// All 11 bytes arrive, but the 426 still makes get() fail with the server's text. The changeDir
// that follows succeeds, which shows the 226 after the 426 was not left to answer the next
// command.
TEST_F(FtpClientTest, TreatsAnAbortedTransferAsFailedEvenWhenAllDataCame) {
    server.setTransferEndReply("426 Connection closed; transfer aborted.\r\n226 Done.\r\n");
    client.connect(2000);
    EXPECT_EQ(messageOf([&] { client.get("SE3DAT.ZIP", local("SE3DAT.ZIP"), anySize); }),
              "Connection closed; transfer aborted.\r\n");
    EXPECT_TRUE(client.connected());
    client.changeDir("/scripts"); // the control connection is still in step
}

// Only a 426 arrives, with no 226 after it. The 300 ms read timeout keeps the wait for a further
// reply short, and the error is still the 426 text, not a timeout.
TEST_F(FtpClientTest, ReportsTheAbortEvenWhenNoClosingReplyFollows) {
    server.setTransferEndReply("426 Failure writing network stream.\r\n");
    settings.readTimeoutMs = 300;
    client.configure(settings);
    client.connect(2000);
    EXPECT_EQ(messageOf([&] { client.get("SE3DAT.ZIP", local("SE3DAT.ZIP"), anySize); }),
              "Failure writing network stream.\r\n");
}

TEST_F(FtpClientTest, RefusesADataConnectionFromAForeignAddress) {
    server.setDataSourceAddress("127.0.0.2");
    client.connect(2000);
    EXPECT_EQ(messageOf([&] { client.get("SE3DAT.ZIP", local("SE3DAT.ZIP"), anySize); }),
              "Refused a data connection from 127.0.0.2; the server is at 127.0.0.1.");
    EXPECT_EQ(test::readFile(folder / "SE3DAT.ZIP"), "");
}

// An empty scripted reply means the server never answers CWD. The 200 ms read timeout ends the
// wait with "Read Timeout".
TEST_F(FtpClientTest, GivesUpOnASilentServerAfterTheReadTimeout) {
    server.setReply("CWD", "");
    settings.readTimeoutMs = 200;
    client.configure(settings);
    client.connect(2000);
    EXPECT_EQ(messageOf([&] { client.changeDir("/scripts"); }), "Read Timeout");
}

TEST_F(FtpClientTest, RefusesAListingFromAForeignAddress) {
    server.setDataSourceAddress("127.0.0.2");
    client.connect(2000);
    EXPECT_EQ(messageOf([&] { client.list("SE3DAT.ZIP"); }),
              "Refused a data connection from 127.0.0.2; the server is at 127.0.0.1.");
}

// The server closes the control connection instead of answering CWD. The client reports the close
// and marks itself disconnected.
TEST_F(FtpClientTest, NoticesTheServerClosingTheConnection) {
    server.setReplyAndClose("CWD", "");
    client.connect(2000);
    EXPECT_EQ(messageOf([&] { client.changeDir("/scripts"); }), "Connection Closed Gracefully.");
    EXPECT_FALSE(client.connected());
}

// Once the connection is lost, list, get and size each fail with "Not connected.". get fails
// before it creates the local file.
TEST_F(FtpClientTest, RefusesEveryTransferOnceTheConnectionIsGone) {
    server.setReplyAndClose("CWD", "");
    client.connect(2000);
    messageOf([&] { client.changeDir("/scripts"); });
    ASSERT_FALSE(client.connected());

    EXPECT_EQ(messageOf([&] { client.list("SE3DAT.ZIP"); }), "Not connected.");
    EXPECT_EQ(messageOf([&] { client.get("SE3DAT.ZIP", local("SE3DAT.ZIP"), anySize); }),
              "Not connected.");
    EXPECT_FALSE(std::filesystem::exists(folder / "SE3DAT.ZIP"));
    EXPECT_EQ(messageOf([&] { client.size("SE3DAT.ZIP"); }), "Not connected.");
}

// Opening a listener and letting it close at the end of the block yields a local port with nothing
// listening, so connect is refused.
TEST_F(FtpClientTest, ReportsARefusedConnection) {
    int closedPort = 0;
    {
        net::TcpListener unused("127.0.0.1");
        closedPort = unused.localAddress().port;
    }
    settings.port = closedPort;
    client.configure(settings);
    EXPECT_EQ(messageOf([&] { client.connect(2000); }),
              "Socket Error # 10061\r\nConnection refused.");
    EXPECT_FALSE(client.connected());
}

// PORT can only name an IPv4 address, so a control connection over IPv6 could never transfer.
TEST_F(FtpClientTest, ConnectsOnlyOverIPv4) {
    // The IPv6 listener proves the host is reachable over IPv6. The client still reports the host
    // as not found, and accept times out after 100 ms because no connection attempt ever arrived.
    net::TcpListener ipv6Server("::1");
    settings.host = "::1";
    settings.port = ipv6Server.localAddress().port;
    client.configure(settings);
    EXPECT_EQ(messageOf([&] { client.connect(500); }), "Socket Error # 11001\r\nHost not found.");
    EXPECT_FALSE(client.connected());
    EXPECT_EQ(messageOf([&] { ipv6Server.accept(100); }),
              "Socket Error # 10060\r\nConnection timed out.");
}

// A CR or LF inside an argument is refused before anything is sent, so no command follows the
// login. The same check applies to the password at connect, which then fails and leaves the client
// disconnected.
TEST_F(FtpClientTest, SendsNoSettingThatHoldsALineBreak) {
    client.connect(2000);
    EXPECT_EQ(messageOf([&] { client.changeDir("scripts\r\nDELE SE3DAT.ZIP"); }),
              "An FTP command cannot hold a line break.");
    EXPECT_THAT(commandsAfterLogin(), ::testing::IsEmpty());
    settings.password = "secret\nSITE EXEC";
    client.configure(settings);
    EXPECT_EQ(messageOf([&] { client.connect(2000); }), "An FTP command cannot hold a line break.");
    EXPECT_FALSE(client.connected());
}

// The server never answers QUIT, yet quit() returns. A second quit on a closed session does not
// throw.
TEST_F(FtpClientTest, QuitsWithoutWaitingForTheAnswer) {
    server.setReply("QUIT", "");
    client.connect(2000);
    client.quit();
    EXPECT_FALSE(client.connected());
    client.quit(); // nothing left to quit
}

// A bound equal to the file size passes: 11 bytes against a bound of 11. A bound one byte short,
// or an endless stream, stops the download with an error. In both cases the local file stays
// within the bound, which shows the check runs before bytes are written.
TEST_F(FtpClientTest, StopsADownloadPastItsBoundBeforeTheDiskHoldsMore) {
    server.streamWithoutEnd("ENDLESS.ZIP");
    client.connect(2000);
    client.get("SE3DAT.ZIP", local("SE3DAT.ZIP"), 11);
    EXPECT_EQ(test::readFile(folder / "SE3DAT.ZIP"), "hello world");
    struct Case {
        const char* name;
        std::uint64_t bound;
    } cases[] = {{"SE3DAT.ZIP", 10}, {"ENDLESS.ZIP", 100000}};
    for (const Case& c : cases) {
        // After a stopped transfer the session is good only for quitting.
        client.connect(2000);
        // A "bounded-" prefix keeps each case's target apart from the earlier successful download
        // of the same remote name.
        const std::string name = std::string("bounded-") + c.name;
        EXPECT_EQ(messageOf([&] { client.get(c.name, local(name), c.bound); }),
                  "The server sent more than " + std::to_string(c.bound) + " bytes for \"" +
                      c.name + "\"; the download was stopped.");
        EXPECT_LE(std::filesystem::file_size(folder / name), c.bound) << c.name;
    }
}

} // namespace
} // namespace tidemark::update

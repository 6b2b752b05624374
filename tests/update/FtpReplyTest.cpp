/*
 * Tests FtpReplyReader, which reads one complete FTP reply at a time from a byte stream, and the
 * FtpReply and EFtpReplyError values it produces. MemoryStream stands in for the connection, so
 * pieces, closes and timeouts can be scripted. The limits MaxLineLength and MaxReplyLines bound
 * what a reply may hold.
 */
#include "update/FtpReply.h"

#include "platform/net/MemoryStream.h"
#include "platform/net/NetErrors.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tidemark::update {
namespace {

// The bytes in pieces of `pieceSize`, as a connection could deliver them.
net::MemoryStream streamOf(const std::string& bytes, std::size_t pieceSize) {
    // Splitting the bytes into fixed-size pieces forces the reader to join lines that arrive
    // across several reads.
    net::MemoryStream stream;
    for (std::size_t at = 0; at < bytes.size(); at += pieceSize)
        stream.addInput(bytes.substr(at, pieceSize));
    return stream;
}

struct ReplyCase {
    const char* name;
    std::string bytes;
    int code;
    std::vector<std::string> lines;
};

class FtpReplyReaderCases : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(FtpReplyReaderCases, GivesCodeAndLinesWhateverThePieceSize) {
    const ReplyCase& c = GetParam();
    // Piece sizes 1, 3 and the whole reply cover byte-at-a-time input, lines split mid-way, and a
    // single delivery. The "200 next" reply after each case must still read back whole, which
    // shows the reader keeps its leftover buffered bytes for the next read.
    for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{3}, c.bytes.size()}) {
        net::MemoryStream stream = streamOf(c.bytes + "200 next\r\n", pieceSize);
        FtpReplyReader reader(stream);
        const FtpReply reply = reader.read();
        EXPECT_EQ(reply.code, c.code) << "piece size " << pieceSize;
        EXPECT_EQ(reply.lines, c.lines) << "piece size " << pieceSize;
        EXPECT_EQ(reader.read().code, 200) << "the reply took bytes of the next one";
    }
}

// A reply ends at a line that starts with its own code followed by a space. Continuation lines
// keep their raw text. Blank lines before the code are skipped. A line without a three-digit code
// gives code 0 and keeps the whole line as text.
INSTANTIATE_TEST_SUITE_P(
    Replies, FtpReplyReaderCases,
    ::testing::Values(
        ReplyCase{"single", "220 Welcome to the server\r\n", 220, {"Welcome to the server"}},
        ReplyCase{"lfOnly", "200 Type set to I\n", 200, {"Type set to I"}},
        ReplyCase{"bareCode", "220\r\n", 220, {""}},
        ReplyCase{
            "blankLinesBefore", "\r\n  \r\n331 Password required\r\n", 331, {"Password required"}},
        ReplyCase{"multiLine",
                  "230-Welcome\r\n230-Second line\r\n   free text\r\n230 Login ok\r\n",
                  230,
                  {"Welcome", "Second line", "   free text", "Login ok"}},
        ReplyCase{"otherCodeInside",
                  "211-Features\r\n 211 not the end\r\n212 other\r\n211 End\r\n",
                  211,
                  {"Features", " 211 not the end", "212 other", "End"}},
        ReplyCase{"noCode", "hello there\r\n", 0, {"hello there"}},
        ReplyCase{"shortLine", "22\r\n", 0, {"22"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Running out of input before a reply is complete counts as the server closing. This covers an
// empty stream, a line with no line end, and a multi-line reply with no last line.
TEST(FtpReplyReader, ReportsTheServersCloseInsideAReply) {
    for (const std::string bytes : {"", "220 no line end", "230-Welcome\r\n230-more\r\n"}) {
        net::MemoryStream stream(bytes);
        FtpReplyReader reader(stream);
        EXPECT_THROW(reader.read(), net::EConnClosedGracefully) << bytes;
    }
}

// The stream stays open but sends nothing more after the first line, so the read timeout is passed
// on rather than treated as a close.
TEST(FtpReplyReader, PassesOnTheReadTimeout) {
    net::MemoryStream stream("230-Welcome\r\n");
    stream.setStaysOpen(true);
    FtpReplyReader reader(stream);
    EXPECT_THROW(reader.read(), net::EReadTimeout);
}

// "220 " plus MaxLineLength characters is four over the limit, so it is refused.
TEST(FtpReplyReader, RefusesAnOverlongLine) {
    net::MemoryStream stream("220 " + std::string(FtpReplyReader::MaxLineLength, 'x') + "\r\n");
    FtpReplyReader reader(stream);
    EXPECT_THROW(reader.read(), net::EMaxLineLengthExceeded);
}

TEST(FtpReplyReader, AcceptsALineOfExactlyTheLimit) {
    // "220 " plus MaxLineLength - 4 characters is exactly MaxLineLength long; the line end is not
    // counted against the limit.
    net::MemoryStream stream("220 " + std::string(FtpReplyReader::MaxLineLength - 4, 'x') + "\r\n");
    FtpReplyReader reader(stream);
    EXPECT_EQ(reader.read().code, 220);
}

TEST(FtpReplyReader, RefusesAReplyThatNeverEnds) {
    // One start line plus MaxReplyLines + 1 continuation lines exceeds the line limit before the
    // closing "230 end" is reached.
    std::string bytes = "230-start\r\n";
    for (std::size_t i = 0; i <= FtpReplyReader::MaxReplyLines; ++i)
        bytes += "230-more\r\n";
    net::MemoryStream stream(bytes + "230 end\r\n");
    FtpReplyReader reader(stream);
    try {
        reader.read();
        FAIL() << "an endless reply was accepted";
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(), "The server's reply is too long.");
    }
}

TEST(FtpReply, TextEndsEveryLineWithALineBreak) {
    // text() puts CRLF after every line, including the last. The error's message and code come
    // straight from the reply.
    const FtpReply reply{550, {"No such directory", "really"}};
    EXPECT_EQ(reply.text(), "No such directory\r\nreally\r\n");
    const EFtpReplyError error(reply);
    EXPECT_EQ(error.message(), "No such directory\r\nreally\r\n");
    EXPECT_EQ(error.code(), 550);
    EXPECT_TRUE(reply.isOneOf({200, 550}));
    EXPECT_FALSE(reply.isOneOf({200, 250}));
}

} // namespace
} // namespace tidemark::update

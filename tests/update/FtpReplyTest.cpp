#include "update/FtpReply.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tidemark::update {
namespace {

std::vector<FtpReply> parseAll(const std::string& bytes, std::size_t pieceSize) {
    FtpReplyParser parser;
    std::vector<FtpReply> replies;
    for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
        parser.feed(std::string_view(bytes).substr(at, pieceSize));
        while (auto reply = parser.next())
            replies.push_back(*reply);
    }
    return replies;
}

struct ReplyCase {
    const char* name;
    std::string bytes;
    int code;
    std::vector<std::string> lines;
};

class FtpReplyParserCases : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(FtpReplyParserCases, GivesCodeAndLinesWhateverThePieceSize) {
    const ReplyCase& c = GetParam();
    for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{3}, c.bytes.size()}) {
        const std::vector<FtpReply> replies = parseAll(c.bytes, pieceSize);
        ASSERT_EQ(replies.size(), 1u) << "piece size " << pieceSize;
        EXPECT_EQ(replies[0].code, c.code);
        EXPECT_EQ(replies[0].lines, c.lines);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, FtpReplyParserCases,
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

TEST(FtpReplyParser, HandsOutRepliesInOrderAndOnlyWhenComplete) {
    FtpReplyParser parser;
    parser.feed("150 Opening\r\n226 Transfer compl");
    const auto first = parser.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->code, 150);
    EXPECT_FALSE(parser.next());
    EXPECT_TRUE(parser.hasPartialReply());
    parser.feed("ete\r\n");
    const auto second = parser.next();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->code, 226);
    EXPECT_EQ(second->text(), "Transfer complete\r\n");
    EXPECT_FALSE(parser.hasPartialReply());
}

TEST(FtpReplyParser, AnOpenMultiLineReplyIsNotHandedOut) {
    FtpReplyParser parser;
    parser.feed("230-Welcome\r\n230-still going\r\n");
    EXPECT_FALSE(parser.next());
    EXPECT_TRUE(parser.hasPartialReply());
}

TEST(FtpReplyParser, RefusesAnOverlongLine) {
    FtpReplyParser parser;
    const std::string longLine = "220 " + std::string(FtpReplyParser::MaxLineLength, 'x');
    try {
        parser.feed(longLine);
        parser.feed("\r\n");
        FAIL() << "an overlong line was accepted";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "Max line length exceeded.");
    }
}

TEST(FtpReplyParser, AcceptsALineOfExactlyTheLimit) {
    FtpReplyParser parser;
    parser.feed("220 " + std::string(FtpReplyParser::MaxLineLength - 4, 'x') + "\r\n");
    EXPECT_TRUE(parser.next());
}

TEST(FtpReplyParser, RefusesAReplyThatNeverEnds) {
    FtpReplyParser parser;
    parser.feed("230-start\r\n");
    EXPECT_THROW(
        {
            for (std::size_t i = 0; i <= FtpReplyParser::MaxReplyLines; ++i)
                parser.feed("230-more\r\n");
        },
        Exception);
}

TEST(FtpReply, TextEndsEveryLineWithALineBreak) {
    FtpReply reply{550, {"No such directory", "really"}};
    EXPECT_EQ(reply.text(), "No such directory\r\nreally\r\n");
    const EFtpReplyError error(reply);
    EXPECT_EQ(error.message(), "No such directory\r\nreally\r\n");
    EXPECT_EQ(error.code(), 550);
    EXPECT_TRUE(reply.isOneOf({200, 550}));
    EXPECT_FALSE(reply.isOneOf({200, 250}));
}

} // namespace
} // namespace tidemark::update

#include "engine/results/ResultsFileLines.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace tidemark;

namespace {

// Every line of `bytes` when the source hands them over `piece` bytes at a time.
std::vector<std::string> linesOf(std::string_view bytes, std::size_t piece) {
    ResultsFileLines lines([&bytes, piece](char* buffer, std::size_t capacity) {
        const std::size_t size = std::min({capacity, piece, bytes.size()});
        std::memcpy(buffer, bytes.data(), size);
        bytes.remove_prefix(size);
        return size;
    });
    std::vector<std::string> found;
    std::string_view line;
    while (lines.next(line))
        found.emplace_back(line);
    return found;
}

struct LinesCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

class ResultsFileLinesSplitting : public testing::TestWithParam<LinesCase> {};

// Whatever the size of the pieces, a line end split between two of them (CR | LF among them)
// ends one line, and a line crossing them comes back whole.
TEST_P(ResultsFileLinesSplitting, GivesTheSameLinesForAnyPieces) {
    const LinesCase& c = GetParam();
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                                    ResultsFileLines::blockSize})
        EXPECT_EQ(linesOf(c.bytes, piece), c.lines) << "pieces of " << piece;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResultsFileLinesSplitting,
    testing::Values(
        LinesCase{"Empty", "", {}}, LinesCase{"OneEmptyLine", "\r\n", {""}},
        LinesCase{"CrLf", "6,2\r\ncw 0,1\r\n", {"6,2", "cw 0,1"}},
        LinesCase{"LoneLfAndCr", "a\nb\rc\r\n\r\nd", {"a", "b", "c", "", "d"}},
        LinesCase{"CrCrIsTwoEnds", "a\r\rb", {"a", "", "b"}},
        LinesCase{"LfCrIsTwoEnds", "a\n\rb\r", {"a", "", "b"}},
        LinesCase{"NulAndTabsStay", std::string("x\0y\t\b\r\n", 7), {std::string("x\0y\t\b", 5)}}),
    [](const testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

TEST(ResultsFileLines, LinesLongerThanABlockComeBackWhole) {
    const std::string longLine(ResultsFileLines::blockSize * 2 + 5, 'x');
    const std::string bytes = "6,2\r\n" + longLine + "\r\nend";
    EXPECT_EQ(linesOf(bytes, ResultsFileLines::blockSize),
              (std::vector<std::string>{"6,2", longLine, "end"}));
}

} // namespace

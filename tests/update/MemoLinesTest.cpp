/*
 * Tests memoLines, which splits text the way the update window's memo would show it. CRLF, LF and
 * a lone CR each end a line, and a trailing line end leaves an empty last line. That is why a
 * server message ending in CRLF shows as an extra blank line in the memo.
 */
#include "update/MemoLines.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tidemark::update {
namespace {

TEST(MemoLines, ShowAnAddedTextAsTheMemoWould) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(memoLines("Done"), Lines{"Done"});
    EXPECT_EQ(memoLines(""), Lines{""});
    EXPECT_EQ(memoLines("Connect FAILED No such directory.\r\n"),
              (Lines{"Connect FAILED No such directory.", ""}));
    EXPECT_EQ(memoLines("Connect FAILED Socket Error # 10061\r\nConnection refused."),
              (Lines{"Connect FAILED Socket Error # 10061", "Connection refused."}));
    // Unlike splitListingLines, a final line end here does add an empty line, so this input gives
    // five lines.
    EXPECT_EQ(memoLines("a\nb\rc\r\n\r\n"), (Lines{"a", "b", "c", "", ""}));
}

} // namespace
} // namespace tidemark::update

/*
 * Tests the pure listing helpers on raw server text: splitListingLines cuts the text into lines,
 * parseListing keeps every line and chooses the entries, and listedFileSize reads a byte count out
 * of a single entry. No network is involved; each case is a string in and a value out.
 */
#include "update/FtpListing.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tidemark::update {
namespace {

// The wide gaps between columns are kept so the tests can check that entries come back byte for
// byte.
const std::string unixEntry = "-rw-r--r--   1 ftp      ftp        123456 Dec 12 10:00 SE3DAT.ZIP";

struct ListingCase {
    const char* name;
    std::string data;
    std::vector<std::string> entries;
};

class FtpListingCases : public ::testing::TestWithParam<ListingCase> {};

// Entries must equal the raw lines of the input, with no trimming or reformatting.
TEST_P(FtpListingCases, FindsTheEntriesWithTheirRawText) {
    EXPECT_EQ(parseListing(GetParam().data).entries, GetParam().entries);
}

// The rules these cases fix: blank-only lines are never entries; trailing blanks on an entry are
// kept; a "total" line is skipped in any letter case, but only as the first non-blank line, so a
// later one is an entry; a lone CR ends a line; DOS-style lines are entries too.
INSTANTIATE_TEST_SUITE_P(
    Listings, FtpListingCases,
    ::testing::Values(
        ListingCase{"empty", "", {}}, ListingCase{"onlyBlankLines", "\r\n \t \r\n\n", {}},
        ListingCase{"unixLine", unixEntry + "\r\n", {unixEntry}},
        ListingCase{"noFinalLineEnd", unixEntry, {unixEntry}},
        ListingCase{"keepsTrailingBlanks", unixEntry + "  \r\n", {unixEntry + "  "}},
        ListingCase{"totalFirst", "total 8\r\n" + unixEntry + "\r\n", {unixEntry}},
        ListingCase{"totalAnyCase", "TOTAL 8\n" + unixEntry + "\n", {unixEntry}},
        ListingCase{"totalAfterBlank", "\r\ntotal 8\r\n" + unixEntry + "\r\n", {unixEntry}},
        ListingCase{"onlyTotal", "total 0\r\n", {}},
        ListingCase{"totalLaterIsEntry", unixEntry + "\r\ntotal 8\r\n", {unixEntry, "total 8"}},
        ListingCase{"loneCrEnds", "first\rsecond\r\n", {"first", "second"}},
        ListingCase{"dosStyle",
                    "12-12-26  10:00AM               123456 SE3DAT.ZIP\r\n",
                    {"12-12-26  10:00AM               123456 SE3DAT.ZIP"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The size is the byte-count column of a Unix line, even with a single owner column, or of a DOS
// line. Directories, non-numeric or negative sizes, 20-digit values beyond uint64 and lines with
// no size column give nullopt. 99999999999 fits in uint64 and is returned.
TEST(FtpListing, FindsTheSizeAnEntryStates) {
    struct Case {
        std::string entry;
        std::optional<std::uint64_t> size;
    } cases[] = {
        {unixEntry, 123456},
        {"-rw-r--r-- 1 owner 5120 Dec 12  2025 SE3DAT.ZIP", 5120},
        {"-rw-r--r--   1 ftp ftp 0 jan 01 00:00 SE3DAT.ZIP", 0},
        {"-rw-r--r--   1 ftp ftp 99999999999 Dec 12 10:00 SE3DAT.ZIP", 99999999999},
        {"12-12-26  10:00AM               123456 SE3DAT.ZIP", 123456},
        {"12-12-26  10:00AM       <DIR>          SE3DAT.ZIP", std::nullopt},
        {"drwxr-xr-x   2 ftp ftp 4096 Dec 12 10:00 SE3DAT.ZIP", std::nullopt},
        {"-rw-r--r--   1 ftp ftp many Dec 12 10:00 SE3DAT.ZIP", std::nullopt},
        {"-rw-r--r--   1 ftp ftp -5 Dec 12 10:00 SE3DAT.ZIP", std::nullopt},
        {"-rw-r--r--   1 ftp ftp 99999999999999999999 Dec 12 10:00 SE3DAT.ZIP", std::nullopt},
        {"SE3DAT.ZIP", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listedFileSize(c.entry), c.size) << c.entry;
}

TEST(FtpListing, KeepsEveryLineAndEveryByte) {
    // Building the string with an explicit length of 7 keeps the embedded NUL, which a plain
    // literal would cut off.
    const std::string withNul = std::string("-rw a\0b", 7);
    const FtpListing listing = parseListing("total 1\r\n\r\n" + withNul + "\r\n");
    EXPECT_EQ(listing.lines, (std::vector<std::string>{"total 1", "", withNul}));
    ASSERT_FALSE(listing.empty());
    EXPECT_EQ(listing.firstEntry(), withNul);
}

// A line end at the very end of the text adds no empty line. A blank line between two line ends
// does, so "a\n\n" gives "a" and "".
TEST(FtpListing, SplitsAtEveryKindOfLineEnd) {
    EXPECT_EQ(splitListingLines("a\r\nb\nc\rd\r\n\r\ne"),
              (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
    EXPECT_EQ(splitListingLines("a\n\n"), (std::vector<std::string>{"a", ""}));
}

} // namespace
} // namespace tidemark::update

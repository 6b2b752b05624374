/*
 * Checks progressPosition against byte counts and sizes: the share is truncated to a whole
 * percent, capped at 100, and 0 when the size is zero or negative, even with counts past the int
 * range.
 */
#include "update/UpdateProgress.h"

#include <gtest/gtest.h>

namespace tidemark::update {
namespace {

TEST(UpdateProgress, IsTheTruncatedShareKeptWithinTheBar) {
    struct Case {
        long long bytes;
        int size;
        int position;
    };
    for (const Case& c : {Case{0, 1000, 0}, Case{999, 1000, 99}, Case{1000, 1000, 100},
                          Case{5000, 1000, 100}, Case{1, 3, 33}, Case{2, 3, 66}, Case{500, 0, 0},
                          Case{500, -1, 0}, Case{0, 0, 0}, Case{3000000000LL, 2147483647, 100}})
        EXPECT_EQ(progressPosition(c.bytes, c.size), c.position) << c.bytes << " of " << c.size;
}

} // namespace
} // namespace tidemark::update

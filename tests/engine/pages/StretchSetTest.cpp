#include "engine/pages/StretchSet.h"

#include <gtest/gtest.h>

using namespace tidemark::marking;

// Stretches cross the boundaries at which the marked characters are kept together; every
// character inside them is taken and every character around them stays free.
TEST(StretchSet, EveryCharacterOfAStretchIsTakenAndNoneAroundIt) {
    const Stretch stretches[] = {{0, 1}, {5, 64}, {64, 65}, {127, 200}, {250, 260}};
    StretchSet set(256);
    for (const Stretch& stretch : stretches)
        set.add(stretch);
    for (std::size_t at = 0; at < 300; ++at) {
        bool taken = false;
        for (const Stretch& stretch : stretches)
            taken = taken || (at >= stretch.start && at < stretch.end && at < 256);
        EXPECT_EQ(set.isFree(at, at + 1), !taken) << "character " << at;
    }
    struct Case {
        std::size_t start;
        std::size_t end;
        bool free;
    } cases[] = {{1, 5, true},     {1, 6, false},     {65, 127, true},  {65, 128, false},
                 {200, 250, true}, {199, 250, false}, {256, 400, true}, {0, 300, false},
                 {100, 100, true}, {63, 64, false},   {126, 127, true}, {200, 256, false}};
    for (const Case& c : cases)
        EXPECT_EQ(set.isFree(c.start, c.end), c.free) << c.start << ".." << c.end;
}

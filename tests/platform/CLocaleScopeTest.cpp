#include "platform/CLocaleScope.h"

#include "tests/support/ProcessLocale.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace tidemark {
namespace {

std::string printed(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

double read(const char* text) {
    return std::strtod(text, nullptr);
}

// The process keeps its locale, a German one here; only the scope's own thread, for its life,
// prints and reads as the C locale does, and nested scopes give back what they found.
TEST(CLocaleScope, PrintsAndReadsNumbersAsTheCLocaleWhileItLives) {
    const test::ProcessLocale german("de_DE.UTF-8");
    TIDEMARK_REQUIRE_LOCALE(german);
    ASSERT_EQ(printed(0.75), "0,75");
    {
        const CLocaleScope outer;
        EXPECT_EQ(printed(0.75), "0.75");
        EXPECT_EQ(read("0.75"), 0.75);
        {
            const CLocaleScope inner;
            EXPECT_EQ(printed(10.7109375), "10.71");
        }
        EXPECT_EQ(printed(0.75), "0.75");
    }
    EXPECT_EQ(printed(0.75), "0,75");
    EXPECT_EQ(read("0,75"), 0.75);
}

} // namespace
} // namespace tidemark

#include "platform/tables/Field.h"

#include "platform/Exceptions.h"
#include "tests/support/ProcessLocale.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

using namespace tidemark;
using namespace tidemark::db;

namespace {

// A real value that a file from elsewhere (or a computed query column) may hand to an integer
// reader: one beyond the 32-bit range has no integer to become.
TEST(FieldConversion, RealOutsideTheIntegerRangeIsAConversionError) {
    const std::string owner = "SE3Table";
    for (const double real :
         {1e300, -1e300, 2147483648.0, -2147483649.0, std::numeric_limits<double>::infinity()}) {
        RecordBuffer buffer{{{"APageLength", FieldKind::Integer}}, {real}};
        EXPECT_THROW(Field(buffer, 0, owner, false).asInteger(), EConvertError) << real;
    }
    RecordBuffer inRange{{{"APageLength", FieldKind::Integer}}, {-2147483648.0}};
    EXPECT_EQ(Field(inRange, 0, owner, false).asInteger(), std::numeric_limits<int>::min());
}

// A computed column's real reads as the same text whatever the process locale: "0.7", never the
// "0,7" a German or French printf writes.
TEST(FieldConversion, RealReadsAsTheSameTextUnderEveryProcessLocale) {
    const struct {
        double real;
        const char* text;
    } cases[] = {
        {0.7, "0.7"}, {-1234.25, "-1234.25"}, {1e300, "1e+300"}, {1.0 / 3, "0.333333333333333"}};
    for (const std::string locale : {"C.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        const test::ProcessLocale scope(locale);
        TIDEMARK_REQUIRE_LOCALE(scope);
        for (const auto& c : cases) {
            RecordBuffer buffer{{{"Share", FieldKind::Float}}, {c.real}};
            EXPECT_EQ(Field(buffer, 0, "Query", false).asString(), c.text) << locale;
        }
    }
}

} // namespace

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

RecordBuffer bufferOf(FieldDef field, Value value) {
    RecordBuffer buffer;
    buffer.setFields({std::move(field)});
    buffer.heldValues()[0] = std::move(value);
    return buffer;
}

// A real value that a file from elsewhere (or a computed query column) may hand to an integer
// reader: one beyond the 32-bit range has no integer to become.
TEST(FieldConversion, RealOutsideTheIntegerRangeIsAConversionError) {
    const std::string owner = "SE3Table";
    for (const double real :
         {1e300, -1e300, 2147483648.0, -2147483649.0, std::numeric_limits<double>::infinity()}) {
        RecordBuffer buffer = bufferOf({"APageLength", FieldKind::Integer}, real);
        EXPECT_THROW(Field(buffer, 0, owner, false).asInteger(), EConvertError) << real;
    }
    RecordBuffer inRange = bufferOf({"APageLength", FieldKind::Integer}, -2147483648.0);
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
            RecordBuffer buffer = bufferOf({"Share", FieldKind::Float}, c.real);
            EXPECT_EQ(Field(buffer, 0, "Query", false).asString(), c.text) << locale;
        }
    }
}

// Names are found without regard to case, only whole, and the first of equal names wins (a query
// may name two columns alike).
TEST(FieldLookup, NamesMatchWholeWithoutRegardToCaseFirstOfEqualNames) {
    RecordBuffer buffer;
    buffer.setFields({{"Name", FieldKind::Text},
                      {"StartKeyPlanB", FieldKind::Memo},
                      {"name", FieldKind::Integer},
                      {"A_1", FieldKind::Text}});
    const std::pair<const char*, int> cases[] = {
        {"Name", 0},          {"NAME", 0},          {"nAmE", 0},   {"startkeyplanb", 1},
        {"STARTKEYPLANB", 1}, {"StartKeyPlan", -1}, {"Names", -1}, {"", -1},
        {"a_1", 3},           {"A_1 ", -1},         {"N", -1}};
    // Twice over, as a reader asking record after record in the same order does.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& [name, index] : cases)
            EXPECT_EQ(buffer.indexOf(name), index) << name << ", pass " << pass;
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(buffer.indexOf("StartKeyPlanB"), 1);
        EXPECT_EQ(buffer.indexOf("name"), 0) << "the first of equal names, pass " << pass;
    }
    buffer.setFields({{"Other", FieldKind::Text}});
    EXPECT_EQ(buffer.indexOf("Name"), -1) << "new fields replace the old names";
    EXPECT_EQ(buffer.indexOf("other"), 0);
}

} // namespace

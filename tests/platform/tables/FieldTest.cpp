#include "platform/tables/Field.h"

#include "platform/Exceptions.h"

#include <cmath>
#include <limits>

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

} // namespace

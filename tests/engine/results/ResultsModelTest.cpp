#include "engine/results/ResultsModel.h"

#include <stdexcept>

#include <gtest/gtest.h>

using namespace tidemark;

TEST(ResultsModel, StartsWithTheHeaderAndOneEmptyRow) {
    ResultsModel results;
    ASSERT_EQ(results.rowCount(), 2);
    EXPECT_EQ(results.cell(0, 0), "<P ALIGN=\"CENTER\" VALIGN=\"BOTTOM\"><B>Date</B></P>");
    EXPECT_EQ(results.cell(5, 0), "<P ALIGN=\"CENTER\"><B>Search Engine</B></P>");
    for (int column = 0; column < ResultsModel::columnCount; ++column)
        EXPECT_EQ(results.cell(column, 1), "");
    EXPECT_THROW(results.cell(6, 1), std::out_of_range);
    EXPECT_THROW(results.cell(0, 2), std::out_of_range);
    EXPECT_THROW(results.setCell(0, -1, "x"), std::out_of_range);
}

TEST(ResultsModel, NestedUpdatesNotifyOnceAtTheOuterEnd) {
    ResultsModel results;
    int notified = 0;
    results.setUpdateListener([&] { ++notified; });
    results.beginUpdate();
    results.beginUpdate();
    results.addRow();
    results.setCell(1, 2, "5");
    results.endUpdate();
    EXPECT_EQ(notified, 0);
    results.endUpdate();
    EXPECT_EQ(notified, 1);
    results.endUpdate(); // unbalanced: ignored
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(results.cell(1, 2), "5");
}

/*
 * Checks that an integer matrix keeps its rows and columns rectangular and zero-filled as it is
 * resized. The tests write cells straight into data, which counts from 0, then call setRow or
 * setCol and look at what survived.
 */
#include <gtest/gtest.h>

#include "intmatrix.h"

TEST(IntMatrix, RowsBeforeColumnsGivesZeros)
{
    IntMatrix m(3, 4);
    EXPECT_EQ(m.nrow, 3);
    EXPECT_EQ(m.ncol, 4);
    ASSERT_EQ(m.data.size(), 3u);
    for (const auto& row : m.data) EXPECT_EQ(row, IntArray(4, 0));
}

TEST(IntMatrix, EmptyShapesGrowToZeros)
{
    IntMatrix no_rows(0, 5);
    EXPECT_TRUE(no_rows.data.empty());
    EXPECT_EQ(no_rows.ncol, 5);
    // The new rows take their width from ncol, which is remembered even while there are no rows.
    no_rows.setRow(2);
    for (const auto& row : no_rows.data) EXPECT_EQ(row, IntArray(5, 0));

    IntMatrix no_cols(2, 0);
    for (const auto& row : no_cols.data) EXPECT_TRUE(row.empty());
    no_cols.setCol(3);
    for (const auto& row : no_cols.data) EXPECT_EQ(row, IntArray(3, 0));
}

TEST(IntMatrix, ShrinkThenGrowRefillsWithZeros)
{
    IntMatrix m(3, 2);
    m.data[2][1] = 7;
    m.data[0][0] = 5;
    m.setRow(2);
    // Row 3 comes back as zeros: the 7 stored before the shrink must not reappear.
    m.setRow(3);
    EXPECT_EQ(m.data[2], IntArray(2, 0));
    EXPECT_EQ(m.data[0][0], 5);
    m.setCol(1);
    m.setCol(2);
    EXPECT_EQ(m.data[0], (IntArray{5, 0}));
}

TEST(IntMatrix, SetColEvensOutRaggedRows)
{
    IntMatrix m(2, 2);
    m.data[0] = IntArray{1, 2, 3};
    m.data[1] = IntArray{4};
    // ncol is already 2 here, so setCol has to resize each row by its actual length rather than
    // return early when the count is unchanged.
    m.setCol(2);
    EXPECT_EQ(m.data[0], (IntArray{1, 2}));
    EXPECT_EQ(m.data[1], (IntArray{4, 0}));
}

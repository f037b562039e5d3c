/*
 * Checks how a CTensor keeps, drops and zeroes its cells as its depth, row and column counts
 * change. A cell is reached as data[d - 1].data[r - 1][c], so slices and rows count from 0 but
 * columns from 1. The tests fill cells through that form, reshape, and compare both the reported
 * counts and those of each slice.
 */
#include <gtest/gtest.h>

#include "ctensor.h"

namespace {

// Fills cell (d, r, c) with 100 d + 10 r + c, so every cell is told apart.
void fill(CTensor& t)
{
    for (int d = 1; d <= t.getDep(); ++d)
        for (int r = 1; r <= t.getRow(); ++r)
            for (int c = 1; c <= t.getCol(); ++c) t.data[d - 1].data[r - 1][c] = 100 * d + 10 * r + c;
}

void expect_shape(const CTensor& t, int d, int r, int c)
{
    EXPECT_EQ(t.getDep(), d);
    EXPECT_EQ(t.getRow(), r);
    EXPECT_EQ(t.getCol(), c);
    // A failed ASSERT leaves only this helper, so the calling test still goes on.
    ASSERT_EQ(static_cast<int>(t.data.size()), d);
    for (const auto& slice : t.data) {
        EXPECT_EQ(slice.getRow(), r);
        EXPECT_EQ(slice.getCol(), c);
    }
}

TEST(CTensor, DefaultIsTwoSlicesOfTwoByTwoZeros)
{
    CTensor t;
    expect_shape(t, 2, 2, 2);
    for (const auto& slice : t.data)
        for (int r = 0; r < 2; ++r)
            for (int c = 1; c <= 2; ++c) EXPECT_EQ(slice.data[r][c], 0.0);
}

TEST(CTensor, EmptyShapes)
{
    CTensor none;
    none.setDep(0);
    expect_shape(none, 0, 0, 0);
    // With no slice to hold them, rows and columns set here still read 0 afterwards.
    none.setRow(3);
    none.setCol(4);
    none.clear();
    expect_shape(none, 0, 0, 0);

    // A matrix without rows has no column count.
    CTensor rowless(3, 0, 5);
    expect_shape(rowless, 3, 0, 0);
}

TEST(CTensor, DepthChangesKeepSlicesAndAddZeros)
{
    CTensor t(4, 3, 5);
    fill(t);
    t.setDep(6);
    expect_shape(t, 6, 3, 5);
    for (int d = 1; d <= 6; ++d)
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 5; ++c)
                EXPECT_EQ(t.data[d - 1].data[r - 1][c], d <= 4 ? 100 * d + 10 * r + c : 0.0);

    t.setDep(2);
    expect_shape(t, 2, 3, 5);
    EXPECT_EQ(t.data[1].data[2][5], 235.0);
}

TEST(CTensor, RowsThenColumnsReshapeKeepingInnerCells)
{
    CTensor t(2, 3, 4);
    fill(t);
    t.setRow(5);
    t.setCol(2);
    expect_shape(t, 2, 5, 2);
    EXPECT_EQ(t.data[1].data[2][2], 232.0);
    EXPECT_EQ(t.data[1].data[4][2], 0.0);
    // Shrinking and then growing again must not bring old cells back: column 6 is new and reads 0,
    // while cell (1, 1, 1) has kept 111 throughout.
    t.setRow(1);
    t.setCol(6);
    expect_shape(t, 2, 1, 6);
    EXPECT_EQ(t.data[0].data[0][1], 111.0);
    EXPECT_EQ(t.data[0].data[0][6], 0.0);
}

TEST(CTensor, ClearAndDeepCopy)
{
    CTensor t(2, 2, 3);
    fill(t);
    CTensor copy = t;
    t.clear();
    for (const auto& slice : t.data)
        for (int r = 0; r < 2; ++r)
            for (int c = 1; c <= 3; ++c) EXPECT_EQ(slice.data[r][c], 0.0);
    EXPECT_EQ(copy.data[1].data[1][3], 223.0);
}

}  // namespace

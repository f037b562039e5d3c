/*
 * Checks how CMatrix is built, resized, copied, changed in place and printed. The tests turn a
 * matrix into Rows and compare it whole, so a wrong shape fails as well as a wrong value. Display
 * is checked through captured standard output.
 */
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

#include "cmatrix.h"
#include "matrix_values.h"

namespace {
// Relies on a new matrix holding zeros, since add raises the existing elements by v.
CMatrix filled(int r, int c, double v)
{
    CMatrix m(r, c);
    m.add(v);
    return m;
}
}  // namespace

TEST(CMatrix, Construction)
{
    EXPECT_EQ(rows(CMatrix()), (Rows{{0, 0}, {0, 0}}));
    CMatrix none(0, 5);
    EXPECT_EQ(none.getRow(), 0);
    EXPECT_EQ(none.getCol(), 0);
    // Without rows the new width has nothing to act on: the rows added next have the default two
    // columns, not three.
    none.setCol(3);
    EXPECT_EQ(none.getRow(), 0);
    none.setRow(3);
    EXPECT_EQ(rows(none), (Rows{{0, 0}, {0, 0}, {0, 0}}));
}

TEST(CMatrix, SetRowAndSetCol)
{
    CMatrix m(2, 3);
    m.load(0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0);
    CMatrix grown = m;
    grown.setRow(4);
    EXPECT_EQ(rows(grown), (Rows{{1, 2, 3}, {4, 5, 6}, {0, 0, 0}, {0, 0, 0}}));
    CMatrix cut = m;
    cut.setRow(1);
    EXPECT_EQ(rows(cut), (Rows{{1, 2, 3}}));
    CMatrix wide = m;
    wide.setCol(5);
    EXPECT_EQ(rows(wide), (Rows{{1, 2, 3, 0, 0}, {4, 5, 6, 0, 0}}));
    CMatrix narrow = m;
    narrow.setCol(2);
    EXPECT_EQ(rows(narrow), (Rows{{1, 2}, {4, 5}}));
    // Unlike a matrix without rows, this one keeps its two rows at width 0, and the row added by
    // setRow is empty too.
    CMatrix empty_rows = m;
    empty_rows.setCol(0);
    EXPECT_EQ(empty_rows.getCol(), 0);
    empty_rows.setRow(3);
    EXPECT_EQ(rows(empty_rows), (Rows{{}, {}, {}}));
}

TEST(CMatrix, CopiesAreDeep)
{
    CMatrix a = filled(2, 2, 1.0);
    CMatrix b;
    b = a;
    CMatrix c(a);
    // Changes the first value of the first row after both copies were made; shared storage would
    // show the 9 in b or c.
    a.data[0][1] = 9;
    EXPECT_EQ(rows(b), (Rows{{1, 1}, {1, 1}}));
    EXPECT_EQ(rows(c), (Rows{{1, 1}, {1, 1}}));
    CMatrix none(0, 0);
    b = none;
    EXPECT_EQ(b.getRow(), 0);
}

// Assigning a number replaces the shape as well; it does not fill the existing elements.
TEST(CMatrix, ScalarAssignmentMakesOneByOne)
{
    CMatrix m = filled(3, 4, 2.0);
    m = 3.5;
    EXPECT_EQ(rows(m), (Rows{{3.5}}));
    CMatrix none(0, 0);
    none = 3.5;
    EXPECT_EQ(rows(none), (Rows{{3.5}}));
}

TEST(CMatrix, InPlaceOperations)
{
    CMatrix m = filled(2, 3, 5.0);
    // Only the diagonal is written: the 5s stay, and the third column has no diagonal element.
    m.unit(1.0);
    EXPECT_EQ(rows(m), (Rows{{1, 5, 5}, {5, 1, 5}}));
    CMatrix a = m, b = m;
    a.subtract(2);
    b.add(-2);
    EXPECT_EQ(rows(a), rows(b));
    EXPECT_EQ(rows(a), (Rows{{-1, 3, 3}, {3, -1, 3}}));
    a.multiply(0);
    EXPECT_EQ(rows(a), (Rows{{0, 0, 0}, {0, 0, 0}}));
    b.multiply(2);
    EXPECT_EQ(rows(b), (Rows{{-2, 6, 6}, {6, -2, 6}}));
    b.clear();
    EXPECT_EQ(rows(b), (Rows{{0, 0, 0}, {0, 0, 0}}));
}

TEST(CMatrix, Display)
{
    CMatrix id(2, 2);
    id.unit(1.0);
    testing::internal::CaptureStdout();
    id.display();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n[ 1 0 ]\n[ 0 1 ]");

    // display follows the format set on std::cout, which other tests share, so flags and precision
    // are saved here and put back before the check.
    const auto flags = std::cout.flags();
    const auto precision = std::cout.precision();
    testing::internal::CaptureStdout();
    std::cout << std::fixed << std::showpoint << std::setprecision(4);
    id.display();
    std::cout.flags(flags);
    std::cout.precision(precision);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n[ 1.0000 0.0000 ]\n[ 0.0000 1.0000 ]");
}

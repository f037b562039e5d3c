#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>

#include "cmatrix.h"
#include "fatal_stop.h"
#include "intmatrix.h"
#include "matrix_values.h"

namespace {

void expect_near(const Rows& actual, const Rows& expected, double tol = 1e-12)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        ASSERT_EQ(actual[i].size(), expected[i].size());
        for (size_t j = 0; j < actual[i].size(); ++j)
            EXPECT_NEAR(actual[i][j], expected[i][j], tol) << "at (" << i + 1 << ", " << j + 1 << ")";
    }
}

struct LuCase {
    const char* name;
    Rows a;
    double d;            // parity of the row exchanges
    IntArray indx;       // pivot row of each column, counted from 1
    double det;
};

// Pivots by hand: the candidate of largest |a(i, j)| relative to the largest
// element of its row wins, and the last of equal candidates.
const LuCase LU_CASES[] = {
    // Scaled candidates 4/7 and 2/6: row 1 stays.
    {"no exchange", {{4, 7}, {2, 6}}, 1, {1, 2}, 10},
    // Scaled candidates 1/2 and 3/4: rows 1 and 2 are exchanged.
    {"exchange", {{1, 2}, {3, 4}}, -1, {2, 2}, -2},
    // Candidates tie at 1/2 and row 2 wins; the zero pivot becomes 1e-20.
    {"tie, zero pivot", {{1, 2}, {2, 4}}, -1, {2, 2}, -2e-20},
    // Column 1 all zeros: row n wins, the pivot becomes 1e-20.
    {"zero column", {{0, 1}, {0, 2}}, -1, {2, 2}, -1e-20},
    // Column 1 ties between rows 2 and 3 (1/1, 3/3): row 3; column 2 then
    // takes row 3 again (scaled 2/2 against 1/3), two exchanges, d = 1.
    {"two exchanges", {{0, 2, 1}, {1, 0, 0}, {3, 1, 1}}, 1, {3, 3, 3}, -1},
    {"one by one", {{5}}, 1, {1}, 5},
};

}  // namespace

TEST(Decomposition, PivotsParityAndDeterminant)
{
    for (const auto& c : LU_CASES) {
        SCOPED_TRACE(c.name);
        CMatrix a = matrix(c.a);
        IntArray indx(c.a.size(), 0);
        double d = 0;
        CMatrix::ludcmp(a, indx, d);
        EXPECT_EQ(d, c.d);
        EXPECT_EQ(indx, c.indx);
        const CMatrix m = matrix(c.a);
        EXPECT_NEAR(m.det(), c.det, std::fabs(c.det) * 1e-12);
        EXPECT_EQ(rows(m), c.a);  // det works on a copy
    }
}

TEST(Decomposition, FactorsOfThePermutedMatrix)
{
    // After the exchanges the rows are (3, 1, 1), (0, 2, 1), (1, 0, 0):
    // L below the diagonal, U on and above it.
    CMatrix a = matrix({{0, 2, 1}, {1, 0, 0}, {3, 1, 1}});
    IntArray indx(3, 0);
    double d = 0;
    CMatrix::ludcmp(a, indx, d);
    expect_near(rows(a), {{3, 1, 1}, {0, 2, 1}, {1.0 / 3, -1.0 / 6, -1.0 / 6}});

    // Solving A x = (1, 2, 3) with those factors: x = A^-1 (1, 2, 3).
    CVector b = vec({1, 2, 3});
    CMatrix::lubksb(a, indx, b);
    const Values x = values(b);
    EXPECT_NEAR(x[0], 2, 1e-12);
    EXPECT_NEAR(x[1], 4, 1e-12);
    EXPECT_NEAR(x[2], -7, 1e-12);
}

TEST(Decomposition, Inverse)
{
    const CMatrix a = matrix({{4, 7}, {2, 6}});
    expect_near(rows(a.inverse()), {{0.6, -0.7}, {-0.2, 0.4}});
    EXPECT_EQ(rows(a), (Rows{{4, 7}, {2, 6}}));
    expect_near(rows(matrix({{0, 2, 1}, {1, 0, 0}, {3, 1, 1}}).inverse()), {{0, 1, 0}, {1, 3, -1}, {-1, -6, 2}});
    CMatrix id(3, 3);
    id.unit(1.0);
    EXPECT_EQ(rows(id.inverse()), rows(id));
}

TEST(Decomposition, Reductions)
{
    const CMatrix a = matrix({{1, 2}, {3, 4}});
    EXPECT_EQ(a.trace(), 5);
    EXPECT_EQ(a.sumRow(2), 7);
    EXPECT_EQ(a.sumCol(1), 4);
    EXPECT_EQ(a.sum(), 10);
    EXPECT_EQ(matrix({{10, 20}, {20, 40}}).chisq(), 0);
    // Every expected count is 5: four terms of 25 / 5.
    EXPECT_EQ(matrix({{10, 0}, {0, 10}}).chisq(), 20);
    EXPECT_TRUE(std::isnan(matrix({{0, 0}, {1, 2}}).chisq()));
}

TEST(Decomposition, RefusedMatricesAreFatal)
{
    enum Step { det, inverse, trace };
    const struct {
        Step step;
        Rows matrix;
        const char* message;
    } cases[] = {
        {det, {{1, 2}, {0, 0}}, "singular matrix in ludcmp"},
        {inverse, {{1, 2}, {0, 0}}, "singular matrix in ludcmp"},
        {inverse, {{0, 0}, {1, 2}}, "singular matrix in ludcmp"},
        {det, {{1, 2, 3}, {4, 5, 6}}, "Cannot get determinant for non-square matrix"},
        {inverse, {{1, 2, 3}, {4, 5, 6}}, "Cannot invert non-square matrix"},
        {trace, {{1, 2, 3}, {4, 5, 6}}, "Cannot calculate trace for non-square matrix"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.matrix));
        const CMatrix m = matrix(c.matrix);
        // The value is written so that a step that returns shows what it gave.
        EXPECT_TRUE(stops_fatally(
            [&] {
                if (c.step == det) std::cout << m.det();
                if (c.step == inverse) m.inverse();
                if (c.step == trace) std::cout << m.trace();
            },
            c.message))
            << c.step;
    }
}

/*
 * Checks the matrix operators against small results worked out by hand, then the operands they
 * refuse. Results are turned into nested lists by rows() or values(), so one comparison covers
 * both shape and contents. Mismatched operands end the process, so those expressions sit in
 * functions that stops_with or stops_fatally runs. The first is given the complete output, the
 * second only the message without its prefix and newline.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "cmatrix.h"
#include "fatal_stop.h"
#include "matrix_values.h"

TEST(MatrixOperators, SumDifferenceNegation)
{
    const CMatrix a = matrix({{1, 2}, {3, 4}});
    const CMatrix b = matrix({{10, 20}, {30, 45}});
    EXPECT_EQ(rows(a + b), (Rows{{11, 22}, {33, 49}}));
    EXPECT_EQ(rows(a - b), (Rows{{-9, -18}, {-27, -41}}));
    // Two empty matrices conform, and the result is empty rather than a fatal stop.
    EXPECT_EQ((CMatrix(0, 0) + CMatrix(0, 0)).getRow(), 0);
    EXPECT_EQ((CMatrix(0, 0) - CMatrix(0, 0)).getRow(), 0);

    // a is const, which selects the negation that returns a new matrix. On the non-const m below,
    // the same name changes the matrix in place.
    EXPECT_EQ(rows(a.negate()), (Rows{{-1, -2}, {-3, -4}}));
    EXPECT_EQ(rows(a), (Rows{{1, 2}, {3, 4}}));  // the const negation leaves a alone
    CMatrix m = a;
    m.negate();
    EXPECT_EQ(rows(m), (Rows{{-1, -2}, {-3, -4}}));
    m.negate();
    EXPECT_EQ(rows(m), rows(a));
}

TEST(MatrixOperators, Products)
{
    const CMatrix a = matrix({{1, 2}, {3, 4}});
    // Top left cell: 1 * 5 + 2 * 7 = 19.
    EXPECT_EQ(rows(a * matrix({{5, 6}, {7, 8}})), (Rows{{19, 22}, {43, 50}}));
    // 2 x 3 times 3 x 1.
    EXPECT_EQ(rows(matrix({{1, 0, 2}, {0, 1, -1}}) * matrix({{1}, {2}, {3}})), (Rows{{7}, {-1}}));
    // A matrix times a column is a vector, not a one-column matrix: (1 + 2, 3 + 4).
    EXPECT_EQ(values(a * vec<CColVector>({1, 1})), (Values{3, 7}));

    // Kronecker product of [[1, 2]] and [[0, 1], [1, 0]].
    EXPECT_EQ(rows(matrix({{1, 2}}) & matrix({{0, 1}, {1, 0}})), (Rows{{0, 1, 0, 2}, {1, 0, 2, 0}}));
    // [[1], [2]] & [[1, 3]]: rows of A outside, rows of B inside.
    EXPECT_EQ(rows(matrix({{1}, {2}}) & matrix({{1, 3}})), (Rows{{1, 3}, {2, 6}}));
}

TEST(MatrixOperators, JoinsTransposeDiagonal)
{
    const CMatrix a = matrix({{1, 2}, {3, 4}});
    // | puts the right operand beside the left and needs equal row counts; || puts it below and
    // needs equal column counts. As an overloaded operator, || evaluates both operands and does
    // not short-circuit.
    EXPECT_EQ(rows(a | matrix({{5}, {6}})), (Rows{{1, 2, 5}, {3, 4, 6}}));
    EXPECT_EQ(rows(a || matrix({{5, 6}})), (Rows{{1, 2}, {3, 4}, {5, 6}}));
    EXPECT_EQ(rows(a | vec<CColVector>({7, 8})), (Rows{{1, 2, 7}, {3, 4, 8}}));
    const CMatrix b = matrix({{1, 2, 3}, {4, 5, 6}});
    EXPECT_EQ(rows(b || vec<CRowVector>({7, 8, 9})), (Rows{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
    EXPECT_EQ((CMatrix(0, 0) | CMatrix(0, 0)).getRow(), 0);

    EXPECT_EQ(rows(b.transpose()), (Rows{{1, 4}, {2, 5}, {3, 6}}));
    EXPECT_EQ(rows(b.transpose().transpose()), rows(b));

    EXPECT_EQ(values(a.d2v()), (Values{1, 4}));
    // The diagonal has one element per row, so a wide 2 x 3 matrix gives (1, 5) and its third
    // column is not used.
    EXPECT_EQ(values(b.d2v()), (Values{1, 5}));
}

TEST(MatrixOperators, MismatchesAreFatal)
{
    const struct {
        const char* name;
        std::function<void()> body;
        // The whole expected output, since the two products stop with a line of their own that
        // lacks the "Error detected! : " prefix.
        const char* out;
    } cases[] = {
        {"matrix_add", [] { CMatrix(2, 2) + CMatrix(2, 3); },
         "Error detected! : Matrices not conformable for addition\n"},
        {"matrix_subtract", [] { CMatrix(2, 2) - CMatrix(3, 2); },
         "Error detected! : Matrices not conformable for subtraction\n"},
        {"matrix_product", [] { CMatrix(2, 3) * CMatrix(2, 3); }, "\nMatrices not conformable!\n"},
        {"matrix_times_col", [] { CMatrix(2, 3) * CColVector(2); }, "\nMatrices not conformable!\n"},
        {"matrix_join_matrix", [] { CMatrix(2, 2) | CMatrix(3, 1); },
         "Error detected! : Matrices must have same # of rows for | adhesion.\n"},
        {"matrix_stack_matrix", [] { CMatrix(2, 2) || CMatrix(1, 3); },
         "Error detected! : Matrices must have same # of cols for || adhesion.\n"},
        {"matrix_join_col", [] { CMatrix(2, 2) | CColVector(3); },
         "Error detected! : Matrices must have same # of rows for | adhesion.\n"},
        {"matrix_stack_row", [] { CMatrix(2, 3) || CRowVector(2); },
         "Error detected! : Matrices must have same # of rows for || adhesion.\n"},
    };
    for (const auto& c : cases) EXPECT_TRUE(stops_with(c.body, c.out)) << c.name;
}

// A matrix with more rows than columns has no complete diagonal.
TEST(MatrixOperators, DiagonalOfTallMatrixIsFatal)
{
    // Built outside the function under test, so only d2v() can cause the stop. Row 3 would need an
    // element in a third column.
    const CMatrix tall = matrix({{1, 2}, {3, 4}, {5, 6}});
    EXPECT_TRUE(stops_fatally([&] { tall.d2v(); },
                              "Cannot take the diagonal of a matrix with more rows (3) than columns (2)"));
}

/*
 * Checks the operators between vectors, and between vectors and matrices, in plain, row and column
 * form. One table drives the elementwise operators through a template, so the three forms share
 * the same numbers and the same messages. Products, joins and transposes depend on orientation and
 * are written out one by one. Operands that do not conform end the process, so those expressions
 * run inside stops_fatally, which is given the expected message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>

#include "cmatrix.h"
#include "cvector.h"
#include "fatal_stop.h"
#include "matrix_values.h"

namespace {

// Expected value of 1 / 0: elementwise division follows floating-point rules and does not stop on
// a zero divisor.
const double INF = std::numeric_limits<double>::infinity();

struct ElementwiseCase {
    char op;
    // Results are compared with ==, under which infinity matches itself but NaN does not, so a
    // case expecting NaN could not pass.
    Values a, b, expected;
    const char* message;  // when the lengths differ
};

// The last entry has no elements: equal lengths of zero conform and give an empty result.
const ElementwiseCase ELEMENTWISE[] = {
    {'+', {1, 2}, {3, 4.5}, {4, 6.5}, "Vectors not conformable for addition"},
    {'-', {1, 2, 3}, {1, 1, 1}, {0, 1, 2}, "Vectors not conformable for subtraction"},
    {'%', {1, 2, 3}, {2, 0, -1}, {2, 0, -3}, "Vectors not conformable for element multiplication"},
    {'/', {1, 2}, {0, 2}, {INF, 1}, "Vectors not conformable for element division"},
    {'+', {}, {}, {}, "Vectors not conformable for addition"},
};

// The operator applied to two vectors of orientation V; the result must keep
// that orientation.
template <class V>
Values apply(char op, const Values& a, const Values& b)
{
    // Const operands, so the operators must accept vectors they cannot modify.
    const V x = vec<V>(a), y = vec<V>(b);
    // Checked at compile time: an operator that fell back to the base CVector type would stop the
    // build, not fail a test.
    static_assert(std::is_same_v<decltype(x + y), V>);
    static_assert(std::is_same_v<decltype(x - y), V>);
    static_assert(std::is_same_v<decltype(x % y), V>);
    static_assert(std::is_same_v<decltype(x / y), V>);
    switch (op) {
    case '+': return values(x + y);
    case '-': return values(x - y);
    case '%': return values(x % y);
    // Division, the one operator of the table without a label of its own.
    default: return values(x / y);
    }
}

}  // namespace

TEST(VectorOperators, ElementwiseInEveryOrientation)
{
    for (const auto& c : ELEMENTWISE) {
        SCOPED_TRACE(std::string(1, c.op));
        EXPECT_EQ(apply<CVector>(c.op, c.a, c.b), c.expected);
        EXPECT_EQ(apply<CRowVector>(c.op, c.a, c.b), c.expected);
        EXPECT_EQ(apply<CColVector>(c.op, c.a, c.b), c.expected);
    }
}

TEST(VectorOperators, ElementwiseLengthMismatchIsFatal)
{
    // Lengths 3 and 4 in every orientation.
    const Values three(3), four(4);
    // Only the operator and its message are taken from the table here; the operands are the two
    // vectors above.
    for (const auto& c : ELEMENTWISE) {
        SCOPED_TRACE(std::string(1, c.op));
        EXPECT_TRUE(stops_fatally([&] { apply<CVector>(c.op, three, four); }, c.message)) << "vector";
        EXPECT_TRUE(stops_fatally([&] { apply<CRowVector>(c.op, three, four); }, c.message)) << "row";
        EXPECT_TRUE(stops_fatally([&] { apply<CColVector>(c.op, three, four); }, c.message)) << "col";
    }
}

TEST(VectorOperators, Products)
{
    // (1, 2) times [[1, 2, 3], [4, 5, 6]]: one element per column.
    const CRowVector r = vec<CRowVector>({1, 2});
    // First element: 1 * 1 + 2 * 4 = 9.
    EXPECT_EQ(values(r * matrix({{1, 2, 3}, {4, 5, 6}})), (Values{9, 12, 15}));
    EXPECT_EQ(values(CRowVector(0) * CMatrix(0, 0)), Values{});

    // Row times column is a plain number, 1 * 3 + 2 * 4, and for empty vectors it is the empty sum
    // 0.
    EXPECT_EQ(r * vec<CColVector>({3, 4}), 11.0);
    EXPECT_EQ(CRowVector(0) * CColVector(0), 0.0);
    // The running sum is long double: 1e16 + 1 - 1e16 keeps the 1.
    EXPECT_EQ(vec<CRowVector>({1e16, 1, -1e16}) * vec<CColVector>({1, 1, 1}), 1.0);

    // Column times row is the outer product: cell (i, j) is element i of the column times element
    // j of the row.
    EXPECT_EQ(rows(vec<CColVector>({1, 2}) * vec<CRowVector>({3, 4})), (Rows{{3, 4}, {6, 8}}));
}

TEST(VectorOperators, JoinsTransposesAndDiagonal)
{
    const CRowVector r12 = vec<CRowVector>({1, 2});
    // For rows, | lengthens the vector and || stacks two equal lengths into a matrix. For columns
    // the roles swap: || lengthens and | sets them side by side.
    EXPECT_EQ(values(r12 | vec<CRowVector>({3})), (Values{1, 2, 3}));
    EXPECT_EQ(values(CRowVector(0) | CRowVector(0)), Values{});
    EXPECT_EQ(rows(r12 || vec<CRowVector>({3, 4})), (Rows{{1, 2}, {3, 4}}));

    const CColVector c12 = vec<CColVector>({1, 2});
    EXPECT_EQ(values(c12 || vec<CColVector>({3, 4, 5})), (Values{1, 2, 3, 4, 5}));
    EXPECT_EQ(rows(c12 | vec<CColVector>({3, 4})), (Rows{{1, 3}, {2, 4}}));

    // Transposing changes only the type; the elements keep their order, as the two value checks
    // below show.
    static_assert(std::is_same_v<decltype(r12.transpose()), CColVector>);
    static_assert(std::is_same_v<decltype(c12.transpose()), CRowVector>);
    EXPECT_EQ(values(vec<CRowVector>({1, 2, 3}).transpose()), (Values{1, 2, 3}));
    EXPECT_EQ(values(vec<CColVector>({3, 2, 1}).transpose()), (Values{3, 2, 1}));

    // v2d puts the elements on the diagonal of a square matrix with zeros elsewhere; an empty
    // vector gives a matrix without rows.
    EXPECT_EQ(rows(vec({5, 6}).v2d()), (Rows{{5, 0}, {0, 6}}));
    EXPECT_EQ(CVector(0).v2d().getRow(), 0);
}

TEST(VectorOperators, ProductAndJoinMismatchesAreFatal)
{
    const struct {
        const char* name;
        // Each body builds its own operands and discards the result, since the stop is expected
        // before there is one.
        std::function<void()> body;
        const char* message;
    } cases[] = {
        {"row_times_matrix", [] { CRowVector(2) * CMatrix(3, 2); },
         "Vector and matrix not conformable for multiplication."},
        {"col_times_row", [] { CColVector(2) * CRowVector(3); }, "Vectors not conformable for multiplication."},
        {"row_times_col", [] { CRowVector(2) * CColVector(3); }, "Vectors not conformable for multiplication."},
        {"row_stack_row", [] { CRowVector(2) || CRowVector(3); },
         "RowVectors must have same # of rows for || adhesion."},
        {"col_join_col", [] { CColVector(2) | CColVector(3); }, "ColVectors must have same # of cols for | adhesion."},
    };
    for (const auto& c : cases) EXPECT_TRUE(stops_fatally(c.body, c.message)) << c.name;
}

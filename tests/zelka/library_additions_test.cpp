/*
 * Checks the vector, matrix, table and random-number helpers of the library against small results
 * worked out by hand. Literal vectors and matrices go in through vec and matrix and come back as
 * plain contents through values and rows, so whole contents can be compared. Failures that end the
 * program are caught by stops_fatally together with their message. The tests with fixed random
 * results seed the shared generator with CRandom::srand first, because the numbers they expect
 * depend on how many uniforms were drawn since.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "cdata.h"
#include "cmatrix.h"
#include "cmymath.h"
#include "crandom.h"
#include "fatal_stop.h"
#include "matrix_values.h"
#include "run_program.h"

TEST(LibraryAdditions, VectorEquality)
{
    // A NaN differs from itself and 0.0 equals -0.0, so the last two rows hold only if elements
    // are compared as numbers and not by their bytes.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        Values a, b;
        bool equal;
    } cases[] = {
        {{1, 2, 3}, {1, 2, 3}, true},
        {{1, 2}, {1, 2, 3}, false},
        {{1, 2, 3}, {1, 2, 4}, false},
        {{}, {}, true},
        {{nan}, {nan}, false},
        {{0.0}, {-0.0}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(vec(c.a) == vec(c.b), c.equal) << ::testing::PrintToString(c.a);
    const CVector with_nan = vec({1, nan});
    // Both sides are one object here: a shortcut that takes equal addresses for equal contents
    // would give true.
    EXPECT_FALSE(with_nan == with_nan);
    // Orientation is not compared.
    EXPECT_TRUE(vec<CRowVector>({1, 2}) == vec<CColVector>({1, 2}));
}

TEST(LibraryAdditions, OrientationConstructionAndAssignment)
{
    // A default-constructed vector of either orientation has two elements, both zero, and is not
    // empty.
    EXPECT_EQ(values(CRowVector()), (Values{0, 0}));
    EXPECT_EQ(values(CColVector()), (Values{0, 0}));

    CRowVector r;
    CColVector c;
    CVector source = vec({1, 2, 3});
    r = source;
    c = r;
    source[1] = 9;  // the copies are deep
    EXPECT_EQ(values(r), (Values{1, 2, 3}));
    EXPECT_EQ(values(c), (Values{1, 2, 3}));
    // Assignment also has to change the length, from three elements to one and to none.
    r = vec<CRowVector>({5});
    c = vec<CColVector>({});
    EXPECT_EQ(values(r), (Values{5}));
    EXPECT_EQ(values(c), Values{});
    // Self-assignment must keep the element: freeing the old storage before copying would lose it.
    r = r;
    EXPECT_EQ(values(r), (Values{5}));
}

TEST(LibraryAdditions, JoinsOfVectorAndMatrix)
{
    const CMatrix m = matrix({{4, 5, 6}, {7, 8, 9}});
    EXPECT_EQ(rows(vec<CRowVector>({1, 2, 3}) || m), (Rows{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
    EXPECT_EQ(rows(vec<CColVector>({1, 2}) | m), (Rows{{1, 4, 5, 6}, {2, 7, 8, 9}}));
    // An empty row vector on a matrix without rows: one empty row.
    const CMatrix top = CRowVector(0) || CMatrix(0, 0);
    EXPECT_EQ(top.getRow(), 1);
    EXPECT_EQ(top.getCol(), 0);
}

TEST(LibraryAdditions, Singular)
{
    EXPECT_TRUE(matrix({{1, 2}, {0, 0}}).singular());
    EXPECT_TRUE(matrix({{0, 0}, {1, 2}}).singular());
    EXPECT_FALSE(matrix({{0, 1}, {1, 0}}).singular());
    EXPECT_FALSE(matrix({{1, 1}, {1, 1}}).singular());  // rank 1 but no zero row
    EXPECT_FALSE(matrix({{-3}}).singular());
}

TEST(LibraryAdditionsDeathTest, FatalStops)
{
    EXPECT_TRUE(stops_fatally([] { CMatrix(2, 3).singular(); }, "matrix must be square"));
    EXPECT_TRUE(stops_fatally([] { CRowVector(2) || CMatrix(2, 3); },
                              "RowVector must have same # of elements as cols in Matrix for || adhesion."));
    EXPECT_TRUE(stops_fatally([] { CColVector(3) | CMatrix(2, 3); },
                              "ColVector must have same # of elements as rows in Matrix for | adhesion."));
}

TEST(LibraryAdditions, VariableFlagsChooseWhatIsWritten)
{
    const std::string dir = make_temp_dir();
    write_file(dir + "/in.txt", "1 2 3\n4 5 6\n");
    CData table;
    table.import(dir + "/in.txt");
    table.include_all();
    const std::string out = dir + "/out.txt";

    // Variable numbers start at 1 and each written field has a tab before it, so variable 2 alone
    // gives a tab and 2 on the first line.
    table.exclude_all_var();
    table.include_var(2);
    table.write(out);
    EXPECT_EQ(read_file(out), "\t2\n\t5\n");

    table.include_all_var();
    table.exclude_var(1);
    table.write(out);
    EXPECT_EQ(read_file(out), "\t2\t3\n\t5\t6\n");

    // Only the flag of variable 1 changes; 2 and 3 are still included from the step before.
    table.include_var(1);
    table.write(out);
    EXPECT_EQ(read_file(out), "\t1\t2\t3\n\t4\t5\t6\n");
}

TEST(LibraryAdditions, PermuteIsOneCycle)
{
    CRandom::srand(1);
    std::vector<int> v(4, -1);
    // Uniforms 0.41599..., 0.09196..., 0.75641... give j = 0, 0, 2:
    // (1, 0, 2, 3), then (2, 0, 1, 3), then (2, 0, 3, 1).
    mymath::permute(v);
    EXPECT_EQ(v, (std::vector<int>{2, 0, 3, 1}));
    // Three draws for four elements: the fourth value follows.
    CRandom::srand(1);
    // Skipping three uniforms by hand gives the value that must come next after permute has run
    // from the same seed.
    for (int k = 0; k < 3; ++k) CRandom::rand();
    const double fourth = CRandom::rand();
    CRandom::srand(1);
    mymath::permute(v);
    EXPECT_EQ(CRandom::rand(), fourth);

    std::vector<int> one(1, 7), two(2, 7), none;
    mymath::permute(one);
    mymath::permute(two);
    mymath::permute(none);
    // The old contents, here 7, do not matter: permute writes positions counted from 0 itself.
    EXPECT_EQ(one, (std::vector<int>{0}));
    EXPECT_EQ(two, (std::vector<int>{1, 0}));
    EXPECT_TRUE(none.empty());

    // Size 3 has exactly two cyclic permutations, and both turn up.
    std::set<std::vector<int>> seen;
    std::vector<int> three(3);
    for (int k = 0; k < 50; ++k) {
        mymath::permute(three);
        seen.insert(three);
    }
    EXPECT_EQ(seen, (std::set<std::vector<int>>{{1, 2, 0}, {2, 0, 1}}));

    // Larger sizes: following the permutation from 0 visits every position.
    std::vector<int> ten(10);
    for (int k = 0; k < 20; ++k) {
        mymath::permute(ten);
        int p = 0, length = 0;
        // A shorter cycle through 0 ends early with a length below 10. The bound stops the walk at
        // 11 if it never returns to 0.
        do {
            p = ten[static_cast<size_t>(p)];
            ++length;
        } while (p != 0 && length <= 10);
        EXPECT_EQ(length, 10);
    }
}

TEST(LibraryAdditions, NormalDensityOfOneValue)
{
    EXPECT_NEAR(mymath::normden(0, 0, 1), 0.3989422804014327, 1e-15);
    EXPECT_NEAR(mymath::normden(1, 0, 1), 0.24197072451914337, 1e-15);
    // Variance 4, two from the mean: exp(-1/2) / sqrt(8 pi).
    EXPECT_NEAR(mymath::normden(3, 1, 4), 0.12098536225957168, 1e-15);
}

TEST(LibraryAdditions, NormalVariateDrawsTwoUniformsFromCRandom)
{
    // After srand(1) the uniforms are 0.41599935685... and 0.09196489075...:
    // sqrt(-2 ln u1) cos(2 pi u2) = 1.1094158239...
    CRandom::srand(1);
    EXPECT_NEAR(mymath::rndnorm(), 1.109415823936598, 1e-9);
    EXPECT_NEAR(CRandom::rand(), 0.75641048595, 1e-10);  // the third uniform is next
}

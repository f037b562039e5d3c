/*
 * Checks exact integer counts, their saturation, and arrays whose indexes start at a lower bound
 * chosen by the caller. Number results are compared directly, while each array is allocated,
 * indexed and then freed with the same bounds. A refused range ends the process, so those calls
 * are wrapped in functions and handed to stops_with together with the output they must leave.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "cmymath.h"
#include "fatal_stop.h"

TEST(Combin, ExactValues)
{
    // The larger expected values need an unsigned long of 64 bits.
    struct Case { int n, k; unsigned long expected; };
    const Case cases[] = {
        {5, 7, 0},          {7, 7, 1},      {7, 0, 1},       {7, 1, 7},
        {10, 8, 45},        {23, 3, 1771},  {11, 4, 330},    {0, 0, 1},
        {92682, 2, 4294930221UL},           // the largest pair count of 32 bits
        {92683, 2, 4295022903UL},           // beyond 32 bits, still exact
        {2147483647, 2, 2305843005992468481UL}, // the largest int n
        {2642245, 3, 3074450539990370090UL},
        {62, 31, 465428353255261088UL},     // intermediate products beyond 64 bits
        {66, 33, 7219428434016265740UL},
        {67, 33, 14226520737620288370UL},   // the largest central C(n, n/2) in 64 bits
    };
    for (const auto& c : cases) EXPECT_EQ(mymath::combin(c.n, c.k), c.expected) << c.n << " " << c.k;
}

TEST(Combin, SaturatesBeyondSixtyFourBits)
{
    // C(68, 34) is 28453041475240576740, above 2^64 - 1 = 18446744073709551615, so the result
    // stays at ULONG_MAX instead of wrapping to a plausible smaller number.
    EXPECT_EQ(mymath::combin(68, 34), ULONG_MAX);
    EXPECT_EQ(mymath::combin(1000, 500), ULONG_MAX);
}

TEST(Factorial, RangeAndSaturation)
{
    EXPECT_EQ(mymath::factorial(0), 1);
    EXPECT_EQ(mymath::factorial(-3), 1);
    EXPECT_EQ(mymath::factorial(5), 120);
    EXPECT_EQ(mymath::factorial(12), 479001600);
    // 13! is 6227020800, above INT_MAX = 2147483647; 12! is the last factorial that fits.
    EXPECT_EQ(mymath::factorial(13), INT_MAX);
    EXPECT_EQ(mymath::factorial(100), INT_MAX);
}

TEST(Sqr, Square)
{
    EXPECT_EQ(mymath::sqr(-1.5), 2.25);
}

TEST(OffsetArrays, VectorAnnouncesAndIndexesFromLowerBound)
{
    // The capture starts before the allocation because nr_vector itself writes the announcement.
    testing::internal::CaptureStdout();
    double* v = mymath::nr_vector(1, 5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nAllocated VAR\n");
    for (int i = 1; i <= 5; ++i) v[i] = i;
    EXPECT_EQ(v[5], 5.0);
    mymath::free_nr_vector(v, 1, 5);
}

TEST(OffsetArrays, TensorCellsAreContiguousInRowOrder)
{
    double*** t = mymath::nr_3tensor(1, 2, 1, 3, 1, 4);
    const double* first = &t[1][1][1];
    EXPECT_EQ(&t[2][1][1] - first, 12);  // after the twelve cells of row 1
    EXPECT_EQ(&t[1][2][1] - first, 4);
    // Row 2 skips 12 cells, column 3 skips 2 * 4 and depth 4 skips 3: 12 + 8 + 3 = 23, the last of
    // 24.
    EXPECT_EQ(&t[2][3][4] - first, 23);
    t[2][3][4] = 1.5;
    EXPECT_EQ(t[2][3][4], 1.5);
    mymath::free_nr_3tensor(t, 1, 2, 1, 3, 1, 4);

    double*** u = mymath::nr_3tensor(0, 1, 5, 6, -1, 0);
    // Bounds may be zero or negative. In this 2 x 2 x 2 block the distance from first to last cell
    // is 4 + 2 + 1 = 7.
    EXPECT_EQ(&u[1][6][0] - &u[0][5][-1], 7);
    mymath::free_nr_3tensor(u, 0, 1, 5, 6, -1, 0);

    int*** one = mymath::nr_i3tensor(1, 1, 1, 1, 1, 1);
    one[1][1][1] = 42;
    EXPECT_EQ(one[1][1][1], 42);
    mymath::free_nr_i3tensor(one, 1, 1, 1, 1, 1, 1);
}

TEST(OffsetArrays, EmptyRangesAreRefused)
{
    struct Case { const char* name; std::function<void()> body; std::string out; };
    const Case cases[] = {
        {"nr_vector", [] { mymath::nr_vector(3, 2); }, "Error detected! : empty index range in vector()\n"},
        {"nr_3tensor", [] { mymath::nr_3tensor(1, 0, 1, 1, 1, 1); },
         "Error detected! : empty index range in f3tensor()\n"},
        {"nr_i3tensor", [] { mymath::nr_i3tensor(1, 1, 1, 1, 1, 0); },
         "Error detected! : empty index range in i3tensor()\n"},
    };
    for (const auto& c : cases) EXPECT_TRUE(stops_with(c.body, c.out)) << c.name;
}

/*
 * Checks the decimal text of ints up to both ends of their range, and the Gray code with its
 * inverse on fixed values and on a long pseudo-random round trip.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "misc.h"

namespace {

TEST(Int2Str, PlainDecimalOfAnyInt)
{
    const struct {
        int n;
        const char* text;
    } cases[] = {
        {0, "0"},          {7, "7"},           {-305, "-305"},      {1000, "1000"},
        {10000, "10000"}, {99999, "99999"},   {-99999, "-99999"},  {100000, "100000"},
        {123456789, "123456789"},             {INT_MAX, "2147483647"},
        {INT_MIN, "-2147483648"},
    };
    for (const auto& c : cases) EXPECT_EQ(int2str(c.n), c.text);
}

TEST(Graycode, ForwardAndInverse)
{
    // The code is n xor n/2: 101 xor 010 gives 111, so 5 becomes 7. A second argument of -1 asks
    // for the inverse.
    EXPECT_EQ(graycode(5, 0), 7ul);
    EXPECT_EQ(graycode(7, -1), 5ul);
    EXPECT_EQ(graycode(0, 1), 0ul);
    EXPECT_EQ(graycode(0, -1), 0ul);
    EXPECT_EQ(graycode(0xFFFFFFFFul, 0), 0x80000000ul);
    EXPECT_EQ(graycode(0x80000000ul, -1), 0xFFFFFFFFul);

    // The inverse undoes the code over the whole 32-bit range (a spread of
    // values with every bit length, plus the ends).
    std::uint32_t n = 1;
    for (int i = 0; i < 200000; ++i) {
        n = n * 1664525u + 1013904223u;
        // Shifting by 0 to 31 places brings short values into the round trip as well as long ones.
        const unsigned long v = n >> (i % 32);
        EXPECT_EQ(graycode(graycode(v, 0), -1), v);
    }
    for (unsigned long v : {0ul, 1ul, 2ul, 3ul, 0xFFFFFFFFul, 0x7FFFFFFFul})
        EXPECT_EQ(graycode(graycode(v, 0), -1), v);
}

}  // namespace

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "crandom.h"

namespace {

// The digits a value shows when cut (not rounded) after `digits` decimals.
long long cut(double x, int digits)
{
    return static_cast<long long>(std::floor(x * std::pow(10.0, digits)));
}

struct SeedCase {
    long long seed;
    long long first[3];  // the first three draws, cut after 11 decimals
};

TEST(CRandom, FirstDrawsOfKnownSeeds)
{
    // 12345678 is the default seed; 0 and a negative first seed start like 1.
    const SeedCase cases[] = {
        {12345678, {76598930394, 2345366311, 58972660805}},
        {1, {41599935685, 9196489075, 75641048595}},
        {0, {41599935685, 9196489075, 75641048595}},
    };
    for (const auto& c : cases) {
        CRandom::srand(static_cast<unsigned long>(c.seed));
        for (long long expected : c.first) EXPECT_EQ(cut(CRandom::rand(), 11), expected) << "seed " << c.seed;
    }
}

TEST(CRandom, OnlyTheLow32BitsOfTheSeedCount)
{
    CRandom::srand(1);
    std::vector<double> from_one;
    for (int i = 0; i < 5; ++i) from_one.push_back(CRandom::rand());
    CRandom::srand(1);
    for (double v : from_one) EXPECT_EQ(CRandom::rand(), v);

    // The low 32 bits alone count: 2^32 + 1 seeds like 1.
    CRandom::srand(static_cast<unsigned long>((std::uint64_t{1} << 32) + 1));
    EXPECT_EQ(CRandom::rand(), from_one[0]);
}

TEST(CRandom, SeedingIsReproducibleAndStaysInsideTheInterval)
{
    for (unsigned long seed : {7ul, 12345678ul, 2147483646ul, 2147483647ul}) {
        CRandom::srand(seed);
        std::vector<double> a;
        for (int i = 0; i < 1000; ++i) a.push_back(CRandom::rand());
        CRandom::srand(seed);
        for (double v : a) {
            EXPECT_EQ(CRandom::rand(), v);
            EXPECT_GT(v, 0.0) << "seed " << seed;
            EXPECT_LT(v, 1.0) << "seed " << seed;
        }
    }
}

TEST(CRandom, SeedOfTheModulusDoesNotStickAtZero)
{
    // The state of seed 2^31 - 1 would be 0 for ever; it starts like 1.
    CRandom::srand(1);
    const double first = CRandom::rand();
    CRandom::srand(2147483647ul);
    EXPECT_EQ(CRandom::rand(), first);
}

TEST(CRandom, IntegerDrawsUseOneValueEach)
{
    CRandom::srand(99);
    std::vector<double> u;
    for (int i = 0; i < 200; ++i) u.push_back(CRandom::rand());

    CRandom::srand(99);
    EXPECT_EQ(CRandom::rand(1), 0);  // still one draw
    for (int i = 1; i < 200; ++i) {
        const int n = 1 + i % 7;
        const int r = CRandom::rand(n);
        EXPECT_EQ(r, static_cast<int>(u[static_cast<size_t>(i)] * n));
        EXPECT_GE(r, 0);
        EXPECT_LT(r, n);
    }
}

}  // namespace

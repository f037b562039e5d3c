#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

#include "lcg.h"
#include "rounding_convergence.h"

namespace {

// Near the example's log-likelihood; 1e-15 apart, the values below are
// distinct long doubles (their spacing there is about 5.6e-17).
const long double BASE = -444.378221584891798912L;
const long double STEP = 1e-15L;

// The first iteration (1, 2, ...) at which the rules end a fit whose
// log-likelihoods are LL(1), LL(2), ..., or 0 when it does not within
// `iterations`.
std::int64_t first_end(const std::function<long double(std::int64_t)>& LL, std::int64_t iterations)
{
    RoundingConvergence rounding;
    for (std::int64_t n = 1; n <= iterations; ++n)
        if (rounding.reached(LL(n))) return n;
    return 0;
}

// Distinct values while converging, then from `from` on a cycle of
// `period` values that differ by rounding steps.
long double converging(std::int64_t n) { return BASE - 1.0L / static_cast<long double>(n); }
std::function<long double(std::int64_t)> converge_then_cycle(std::int64_t from, std::int64_t period)
{
    return [=](std::int64_t n) {
        if (n < from) return converging(n);
        return BASE + STEP * static_cast<long double>((n - from) % period);
    };
}

TEST(RoundingConvergence, EndsOnceTheValuesRunTwiceThroughACycle)
{
    // The values are compared from the last anchor on: iterations 1, 2, 4,
    // ..., 65536, then every 65536th. A cycle is found at the end of its
    // second round after the first anchor that leaves room for two.
    struct Case {
        std::int64_t from;
        std::int64_t period;
        std::int64_t end;
        const char* why;
    };
    const Case cases[] = {
        // As the example's first repeat: two values in turn from iteration
        // 24; the anchor 32 lies in the cycle, and 32, 33, 34, 35 are two
        // rounds.
        {24, 2, 35, "two values in turn, as the example's first repeat"},
        {100, 6, 139, "a period of 6 from iteration 100: rounds 128-133 and 134-139"},
        {5, 1000, 4047, "a period of 1000: the anchor 1024 is reset at 2048 before two rounds; 2048 .. 4047"},
        {1, 32768, 131071, "the longest period found: two rounds from the anchor 65536 fill its 65536 values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(first_end(converge_then_cycle(c.from, c.period), c.end + 100), c.end);
    }
}

TEST(RoundingConvergence, EndsALongStallWithinTheRoundingOfTheLogLikelihood)
{
    // From iteration 100 on, values drawn at random within `width` of the
    // rounding |LL| x DBL_EPSILON: no cycle to find, but inside that width
    // they end the fit once STALL of them follow the anchor 32768.
    const auto wander = [](double width) {
        auto rng = std::make_shared<Lcg>(7);
        return [=](std::int64_t n) {
            if (n < 100) return converging(n);
            return BASE + std::fabs(BASE) * DBL_EPSILON * width * rng->next();
        };
    };
    EXPECT_EQ(first_end(wander(0.99), 100000), 32768 + RoundingConvergence::STALL - 1);
    EXPECT_EQ(first_end(wander(1.2), 100000), 0);
}

TEST(RoundingConvergence, NeverEndsAFitStillMovingByMoreThanTol)
{
    // Changes of 1/n^2, above a TOL of 1e-10 for all these iterations,
    // across the anchors' spacing.
    EXPECT_EQ(first_end(converging, 100000), 0);
}

TEST(RoundingConvergence, ValuesThatReturnWithoutCyclingDoNotEndIt)
{
    // From the anchor 16: a, b, c, then a, b again but d instead of c, and
    // so on: values return, but no round repeats whole.
    const long double round[] = {0, 1, 2, 0, 1, 3, 0, 4, 1, 2, 0, 1, 5, 0, 1, 6};
    const auto LL = [&](std::int64_t n) {
        if (n < 16) return converging(n);
        return BASE + STEP * round[(n - 16) % 16];
    };
    EXPECT_EQ(first_end(LL, 31), 0);
}

TEST(RoundingConvergence, ValuesThatAreNotNumbersNeverMatch)
{
    // A failed fit ends through its TOL test (its change is not a number);
    // the rule never takes two values that are not numbers for a cycle.
    EXPECT_EQ(first_end([](std::int64_t) { return std::nanl(""); }, 100), 0);
}

}  // namespace

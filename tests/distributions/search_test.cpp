// The search engines driven through their reverse-communication protocol on
// small functions of the test's own, and the normal and t start values.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

#include "dcdflib_internal.h"
#include "fatal_stop.h"
#include "reference_table.h"

namespace {

using Function = std::function<double(double)>;

struct Outcome {
    int status = 0;
    double x = 0;
    unsigned long qleft = 7, qhi = 7;  // 7: not written
    std::vector<double> asked;         // every point the engine asked for
};

struct StepOutSettings {
    double small, big;
    double absstp = 0.5, relstp = 0.5, stpmul = 5, abstol = 1e-50, reltol = 1e-8;
};

// Runs a whole step-out search of f from `start`, answering every request.
Outcome step_out(StepOutSettings s, double start, const Function& f)
{
    dstinv(&s.small, &s.big, &s.absstp, &s.relstp, &s.stpmul, &s.abstol, &s.reltol);
    Outcome out;
    out.x = start;
    double fx = 0;
    dinvr(&out.status, &out.x, &fx, &out.qleft, &out.qhi);
    while (out.status == 1) {
        out.asked.push_back(out.x);
        fx = f(out.x);
        dinvr(&out.status, &out.x, &fx, &out.qleft, &out.qhi);
        if (out.asked.size() > 10000)
            break;
    }
    return out;
}

struct ZeroOutcome : Outcome {
    double xlo = 0, xhi = 0;
};

// Runs a whole zero-finder search of f on [lo, hi].
ZeroOutcome zero_finder(double lo, double hi, const Function& f, double abstol = 1e-50,
                        double reltol = 1e-8)
{
    dstzr(&lo, &hi, &abstol, &reltol);
    ZeroOutcome out;
    double fx = 0;
    dzror(&out.status, &out.x, &fx, &out.xlo, &out.xhi, &out.qleft, &out.qhi);
    while (out.status == 1) {
        out.asked.push_back(out.x);
        fx = f(out.x);
        dzror(&out.status, &out.x, &fx, &out.xlo, &out.xhi, &out.qleft, &out.qhi);
        if (out.asked.size() > 10000)
            break;
    }
    return out;
}

// A "function" that answers the requests from a list of values in order
// (the last one repeated), to drive the engines into states that no
// consistent function reaches.
Function scripted(std::vector<double> values)
{
    auto next = std::make_shared<size_t>(0);
    return [values, next](double) {
        const double v = values[std::min(*next, values.size() - 1)];
        ++*next;
        return v;
    };
}

const double huge = 1e300;

}  // namespace

// ---- Step-out search ------------------------------------------------------

TEST(StepOutSearch, FirstRequestsAreSmallBigThenStart)
{
    const Outcome out = step_out({-10, 10}, 2, [](double x) { return x - 1; });
    ASSERT_GE(out.asked.size(), 3u);
    EXPECT_EQ(out.asked[0], -10);
    EXPECT_EQ(out.asked[1], 10);
    EXPECT_EQ(out.asked[2], 2);
    EXPECT_EQ(out.status, 0);
    EXPECT_NEAR(out.x, 1, 1e-8);
}

TEST(StepOutSearch, ZeroAtTheStartEndsAfterThreeRequests)
{
    const Outcome out = step_out({0, 100}, 5, [](double x) { return x - 5; });
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.x, 5);
    EXPECT_EQ(out.asked.size(), 3u);
}

// Same sign at both range ends: the search ends after two requests with x at
// big and the flags saying where the zero lies and the sign there.
TEST(StepOutSearch, SameSignAtBothEnds)
{
    struct Case {
        const char* name;
        Function f;
        unsigned long qleft, qhi;
    };
    const Case cases[] = {
        {"increasing, positive at small", [](double x) { return x + 1; }, 1, 1},
        {"increasing, negative at big", [](double x) { return x - 20; }, 0, 0},
        {"decreasing, negative at small", [](double x) { return -x - 1; }, 1, 0},
        {"decreasing, positive at big", [](double x) { return 20 - x; }, 0, 1},
        {"constant positive", [](double) { return 1.0; }, 0, 1},
        {"constant negative", [](double) { return -1.0; }, 1, 0},
    };
    for (const Case& c : cases) {
        const Outcome out = step_out({0, 10}, 5, c.f);
        EXPECT_EQ(out.status, -1) << c.name;
        EXPECT_EQ(out.qleft, c.qleft) << c.name;
        EXPECT_EQ(out.qhi, c.qhi) << c.name;
        EXPECT_EQ(out.x, 10) << c.name;
        EXPECT_EQ(out.asked.size(), 2u) << c.name;
    }
}

TEST(StepOutSearch, StartAtEitherEndIsAccepted)
{
    for (double start : {0.0, 10.0}) {
        const Outcome out = step_out({0, 10}, start, [](double x) { return x - 3; });
        EXPECT_EQ(out.status, 0) << start;
        EXPECT_NEAR(out.x, 3, 3e-8) << start;
    }
}

// Steps of 2.5, 12.5, 62.5, ... from 5 upward, then the zero finder starts on
// the last step: its first two requests are the bracket ends.
TEST(StepOutSearch, StepsUpByGrowingStepsThenBrackets)
{
    const Outcome out = step_out({0, huge}, 5, [](double x) { return x - 1000; });
    const std::vector<double> first = {0, huge, 5, 7.5, 20, 82.5, 395, 1957.5, 395, 1957.5};
    ASSERT_GE(out.asked.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(out.asked[i], first[i]) << "request " << i;
    EXPECT_EQ(out.status, 0);
    EXPECT_NEAR(out.x, 1000, 1e-8 * 1000);
}

TEST(StepOutSearch, StepsDownByGrowingSteps)
{
    const Outcome out = step_out({-huge, huge}, 5, [](double x) { return x + 1000; });
    const std::vector<double> first = {-huge, huge, 5, 2.5, -10, -72.5, -385, -1947.5};
    ASSERT_GE(out.asked.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(out.asked[i], first[i]) << "request " << i;
    EXPECT_EQ(out.status, 0);
    EXPECT_NEAR(out.x, -1000, 1e-8 * 1000);
}

TEST(StepOutSearch, StepsAreCappedAtTheRangeEnds)
{
    const Outcome up = step_out({0, 30}, 5, [](double x) { return x - 29; });
    ASSERT_GE(up.asked.size(), 6u);
    EXPECT_EQ(up.asked[3], 7.5);
    EXPECT_EQ(up.asked[4], 20);
    EXPECT_EQ(up.asked[5], 30);
    EXPECT_NEAR(up.x, 29, 29e-8);
    const Outcome down = step_out({1, 30}, 5, [](double x) { return x - 1.5; });
    ASSERT_GE(down.asked.size(), 5u);
    EXPECT_EQ(down.asked[3], 2.5);
    EXPECT_EQ(down.asked[4], 1);
    EXPECT_NEAR(down.x, 1.5, 1.5e-8);
}

// Roots of increasing and decreasing functions to the relative tolerance.
TEST(StepOutSearch, FindsZerosToTheRelativeTolerance)
{
    struct Case {
        const char* name;
        StepOutSettings s;
        double start;
        Function f;
        double root;
    };
    const Case cases[] = {
        {"cube root", {0, huge}, 5, [](double x) { return x * x * x - 2; }, std::cbrt(2.0)},
        {"decreasing exponential", {-huge, huge}, 5, [](double x) { return std::exp(-x) - 0.3; },
         -std::log(0.3)},
        {"tiny root", {0, 1}, 0.5, [](double x) { return x - 1e-30; }, 1e-30},
        {"far root", {0, huge}, 5, [](double x) { return std::log(x) - 500; }, std::exp(500.0)},
    };
    for (const Case& c : cases) {
        const Outcome out = step_out(c.s, c.start, c.f);
        EXPECT_EQ(out.status, 0) << c.name;
        EXPECT_LE(std::fabs(out.x - c.root), 1e-8 * std::fabs(c.root)) << c.name;
    }
}

// Values no monotone function has: the step limit is reached without a
// sign change. Up: x at big, qleft 0, qhi = not increasing; down: x at
// small, qleft 1, qhi = increasing.
TEST(StepOutSearch, LimitReachedWithoutSignChange)
{
    const Outcome up = step_out({0, 100}, 5, scripted({-1, 1, -1, -1}));
    EXPECT_EQ(up.status, -1);
    EXPECT_EQ(up.x, 100);
    EXPECT_EQ(up.qleft, 0u);
    EXPECT_EQ(up.qhi, 0u);
    EXPECT_EQ(up.asked.back(), 100);

    const Outcome down = step_out({0, 100}, 5, scripted({-1, 1, 1, 1}));
    EXPECT_EQ(down.status, -1);
    EXPECT_EQ(down.x, 0);
    EXPECT_EQ(down.qleft, 1u);
    EXPECT_EQ(down.qhi, 1u);
    EXPECT_EQ(down.asked.back(), 0);

    const Outcome up_decreasing = step_out({0, 100}, 5, scripted({1, -1, 1, 1}));
    EXPECT_EQ(up_decreasing.status, -1);
    EXPECT_EQ(up_decreasing.qhi, 1u);
}

// The zero finder inside the step-out search reports no sign change at the
// bracket ends (the values disagree with the step-out's); the step-out search
// still ends with status 0, at the zero finder's xlo (the upper end).
TEST(StepOutSearch, ZeroFinderFailureIsNotPassedOn)
{
    // small, big, start 5, 7.5 brackets; then the zero finder asks 5, 7.5.
    const Outcome out = step_out({0, 100}, 5, scripted({-1, 1, -1, 1, 1, 1}));
    ASSERT_EQ(out.asked.size(), 6u);
    EXPECT_EQ(out.asked[4], 5);
    EXPECT_EQ(out.asked[5], 7.5);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.x, 7.5);
}

TEST(StepOutSearchDeathTest, StartOutsideTheRangeStops)
{
    for (double start : {-1.0, 11.0, std::nan("")}) {
        EXPECT_TRUE(stops_with([&] { step_out({0, 10}, start, [](double x) { return x; }); }, "",
                               " SMALL, X, BIG not monotone in INVR\n"))
            << start;
    }
}

// A call with status 1 and no search under way changes nothing: in a fresh
// process (before any search), and after a search has ended.
TEST(StepOutSearchDeathTest, ResumeWithoutSearchReturnsAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto untouched = [] {
        int status = 1;
        double x = 3, fx = 4;
        unsigned long qleft = 5, qhi = 6;
        dinvr(&status, &x, &fx, &qleft, &qhi);
        return status == 1 && x == 3 && fx == 4 && qleft == 5 && qhi == 6;
    };
    EXPECT_EXIT(std::exit(untouched() ? 0 : 2), ::testing::ExitedWithCode(0), "");
    step_out({0, 10}, 5, [](double x) { return x - 2; });
    EXPECT_TRUE(untouched());
}

// ---- Zero finder ----------------------------------------------------------------

TEST(ZeroFinder, AsksForTheEndsThenConverges)
{
    const ZeroOutcome out = zero_finder(0, 1, [](double x) { return std::cos(x) - x; });
    ASSERT_GE(out.asked.size(), 3u);
    EXPECT_EQ(out.asked[0], 0);
    EXPECT_EQ(out.asked[1], 1);
    EXPECT_EQ(out.status, 0);
    const double root = 0.73908513321516064166;
    EXPECT_LE(std::fabs(out.xlo - root), 1e-8 * root);
    // xhi is the other end of the final bracket, which holds the root.
    EXPECT_LE(std::fabs(out.xhi - out.xlo), 1e-8 * root);
    EXPECT_LE(std::min(out.xlo, out.xhi), root);
    EXPECT_GE(std::max(out.xlo, out.xhi), root);
    EXPECT_LT(out.asked.size(), 15u);  // superlinear, not bisection
}

TEST(ZeroFinder, FindsZerosOfHardFunctions)
{
    struct Case {
        const char* name;
        double lo, hi;
        Function f;
        double root;
    };
    const Case cases[] = {
        {"decreasing", 0, 10, [](double x) { return 2 - x; }, 2},
        {"flat near the root", -1, 2, [](double x) { return std::pow(x - 0.5, 3.0); }, 0.5},
        {"step", 0, 1, [](double x) { return x < 0.3 ? -1.0 : 1.0; }, 0.3},
        {"bracket given high to low", 3, 1, [](double x) { return x * x - 4; }, 2},
        {"steep exponential", 0, 800, [](double x) { return std::exp(x) - 1e300; },
         300 * std::log(10.0)},
    };
    for (const Case& c : cases) {
        const ZeroOutcome out = zero_finder(c.lo, c.hi, c.f);
        EXPECT_EQ(out.status, 0) << c.name;
        EXPECT_LE(std::fabs(out.xlo - c.root), 1e-8 * std::fabs(c.root)) << c.name;
        EXPECT_LT(out.asked.size(), 200u) << c.name;
    }
}

// Function values near the smallest doubles, as for a tail target of
// 1e-300: their products underflow, yet the zero finder asks for the same
// points as for the function 2^900 times larger (a power of 2 changes no
// step of the method), and ends on the same zero.
TEST(ZeroFinder, TinyFunctionValuesTakeTheSameSteps)
{
    const double scale = std::ldexp(1.0, -900);  // about 1e-271
    const Function functions[] = {
        [](double x) { return std::cos(x) - x; },
        [](double x) { return std::exp(-x) - 0.5; },
        [](double x) { return std::pow(x - 0.5, 3.0); },
    };
    for (const Function& f : functions) {
        const ZeroOutcome plain = zero_finder(0, 1, f);
        const ZeroOutcome tiny = zero_finder(0, 1, [&f, scale](double x) { return scale * f(x); });
        EXPECT_EQ(plain.status, 0);
        EXPECT_EQ(tiny.status, 0);
        EXPECT_EQ(tiny.asked, plain.asked);
        EXPECT_EQ(tiny.xlo, plain.xlo);
        EXPECT_EQ(tiny.xhi, plain.xhi);
    }
}

// Same sign at both bracket ends: status -1 after two requests; qleft says
// the zero lies below the bracket (the value at the upper end is farther from
// 0), qhi the sign of the values.
TEST(ZeroFinder, SameSignAtBothEnds)
{
    struct Case {
        double at_lo, at_hi;
        unsigned long qleft, qhi;
    };
    const Case cases[] = {{-1, -2, 1, 0}, {-2, -1, 0, 0}, {1, 2, 1, 1}, {2, 1, 0, 1}};
    for (const Case& c : cases) {
        const ZeroOutcome out = zero_finder(0, 1, scripted({c.at_lo, c.at_hi}));
        EXPECT_EQ(out.status, -1) << c.at_lo << " " << c.at_hi;
        EXPECT_EQ(out.qleft, c.qleft) << c.at_lo << " " << c.at_hi;
        EXPECT_EQ(out.qhi, c.qhi) << c.at_lo << " " << c.at_hi;
        EXPECT_EQ(out.asked.size(), 2u);
    }
}

// A zero exactly at an end is not a failure (the sign tests are strict).
TEST(ZeroFinder, ZeroAtAnEnd)
{
    for (double lo : {0.0, 1.0}) {
        const ZeroOutcome out = zero_finder(lo, 1 - lo, [lo](double x) { return x - lo; });
        EXPECT_EQ(out.status, 0) << lo;
        EXPECT_LE(std::fabs(out.xlo - lo), 1e-8) << lo;
    }
}

// The final bracket shows no sign change (a NaN value): status -1, the
// direction flags untouched.
TEST(ZeroFinder, NoSignChangeInTheFinalBracket)
{
    const ZeroOutcome out =
        zero_finder(0, 1, [](double x) { return x == 0 ? -1 : x == 1 ? 1 : std::nan(""); });
    EXPECT_EQ(out.status, -1);
    EXPECT_EQ(out.qleft, 7u);
    EXPECT_EQ(out.qhi, 7u);
}

TEST(ZeroFinderDeathTest, ResumeBeforeAnySearchReturnsAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto untouched = [] {
        int status = 1;
        double x = 3, fx = 4, xlo = 5, xhi = 6;
        unsigned long qleft = 7, qhi = 8;
        dzror(&status, &x, &fx, &xlo, &xhi, &qleft, &qhi);
        return status == 1 && x == 3 && fx == 4 && xlo == 5 && xhi == 6 && qleft == 7 &&
               qhi == 8;
    };
    EXPECT_EXIT(std::exit(untouched() ? 0 : 2), ::testing::ExitedWithCode(0), "");
    zero_finder(0, 1, [](double x) { return x - 0.5; });
    EXPECT_TRUE(untouched());
}

// ---- Normal quantile and the t start value -------------------------------------

// Rows "normal_quantile p z" (p <= 0.5) of the reference table: the quantile
// of p and, negated, of 1 - p; the start value to AS 70's accuracy.
TEST(NormalQuantile, MatchesReference)
{
    const auto rows = rows_named(load_reference("cdf.txt"), "normal_quantile");
    ASSERT_EQ(rows.size(), 10u);
    for (const ReferenceRow& r : rows) {
        double p = r.values[0], q = 1 - p;
        const double z = r.values[1];
        EXPECT_LE(std::fabs(dinvnr(&p, &q) - z), 1e-14 * std::max(1.0, std::fabs(z))) << r.name << " " << p;
        EXPECT_LE(std::fabs(dinvnr(&q, &p) + z), 1e-14 * std::max(1.0, std::fabs(z))) << r.name << " " << p;
        if (p >= 1e-8)
            EXPECT_LE(std::fabs(stvaln(&p) - z), 2e-8) << r.name << " " << p;
        else
            EXPECT_LE(std::fabs(stvaln(&p) - z), 2e-5 * std::fabs(z)) << r.name << " " << p;
    }
}

// Rows "t_quantile p df t": the Cornish-Fisher start is close to the quantile
// for large df (its error falls like a power of 1/df).
TEST(TStart, CloseToTheQuantileForLargeDf)
{
    const auto rows = rows_named(load_reference("cdf.txt"), "t_quantile");
    ASSERT_EQ(rows.size(), 5u);
    for (const ReferenceRow& r : rows) {
        double p = r.values[0], q = 1 - p, df = r.values[1];
        EXPECT_LE(std::fabs(dt1(&p, &q, &df) - r.values[2]), 1e-3 / (df * df)) << p << " " << df;
    }
}

TEST(NormalQuantile, SymmetricExactly)
{
    for (double p : {1e-300, 1e-20, 1e-5, 0.01, 0.2, 0.4999}) {
        double q = 1 - p;
        EXPECT_EQ(dinvnr(&p, &q), -dinvnr(&q, &p)) << p;
    }
}

TEST(TStart, AntisymmetricExactly)
{
    for (double df : {1.0, 3.0, 30.0}) {
        for (double p : {1e-10, 0.01, 0.3}) {
            double q = 1 - p;
            EXPECT_EQ(dt1(&p, &q, &df), -dt1(&q, &p, &df)) << p << " " << df;
        }
    }
}

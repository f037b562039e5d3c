// The incomplete beta ratio: both tails against the mpmath table
// reference/beta.txt in every region of the method choice, the exchange of
// roles, the status codes, the exact cases, NaN and infinite arguments, and
// the method routines called directly.

#include "dcdflib_internal.h"
#include "beta_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Both tails of the ratio, each to relative accuracy (a tail of 1e-300 is
// held to the same relative tolerance as one of 0.5).
const double tail_tol = 1e-12;

struct Result {
    double w, w1;
    int ierr;
};

Result ratio(double a, double b, double x, double y)
{
    Result r{-1.0, -1.0, -1};
    bratio(&a, &b, &x, &y, &r.w, &r.w1, &r.ierr);
    return r;
}

TEST(IncompleteBeta, BothTailsInEveryMethodRegion)
{
    const char* const groups[] = {"bratio.tiny",  "bratio.fpser",     "bratio.apser",
                                  "bratio.bpser", "bratio.shift",     "bratio.bgrat",
                                  "bratio.bup_bpser", "bratio.bup_bgrat", "bratio.bfrac",
                                  "bratio.basym", "bratio.sweep"};
    for (const char* g : groups) {
        for (const ReferenceRow& row : beta_rows(g)) {
            const double a = row.values[0], b = row.values[1], x = row.values[2], y = row.values[3];
            const double w = row.values[4], w1 = row.values[5];
            const Result r = ratio(a, b, x, y);
            EXPECT_EQ(r.ierr, 0) << row.name << " line " << row.line;
            EXPECT_REL_NEAR(r.w, w, tail_tol, row);
            EXPECT_REL_NEAR(r.w1, w1, tail_tol, row);
            // The same ratio with the roles of (a, x) and (b, y) exchanged by
            // the caller: the tails change places.
            const Result s = ratio(b, a, y, x);
            EXPECT_REL_NEAR(s.w, w1, tail_tol, row);
            EXPECT_REL_NEAR(s.w1, w, tail_tol, row);
        }
    }
}

TEST(IncompleteBeta, UniformIsTheIdentity)
{
    for (double x : {1e-300, 1e-8, 0.125, 0.3, 0.5, 0.7, 0.875, 0.999999}) {
        const double y = 1.0 - x;
        const Result r = ratio(1.0, 1.0, x, y);
        EXPECT_EQ(r.ierr, 0);
        // exp(ln x) carries the rounding of ln x, about |ln x| units.
        EXPECT_LE(relative_error(r.w, x), 2e-16 * (2.0 + std::fabs(std::log(x)))) << x;
        EXPECT_LE(relative_error(r.w1, y), 2e-16 * (2.0 + std::fabs(std::log(y)))) << x;
    }
}

TEST(IncompleteBeta, StatusCodesInTheirOrder)
{
    const double eps = std::ldexp(1.0, -52);
    struct Case {
        double a, b, x, y;
        int ierr;
    };
    const Case cases[] = {
        {-1.0, 2.0, 0.5, 0.5, 1},  {2.0, -1e-300, 0.5, 0.5, 1}, {-1.0, 2.0, 2.0, -1.0, 1},
        {0.0, 0.0, 0.5, 0.5, 2},   {0.0, 0.0, 0.0, 1.0, 2},     {0.0, 0.0, 3.0, 0.5, 2},
        {2.0, 3.0, -0.25, 1.25, 3}, {2.0, 3.0, 1.5, -0.5, 3},
        {2.0, 3.0, 0.5, 1.5, 4},   {2.0, 3.0, 0.5, -0.5, 4},
        {2.0, 3.0, 0.5, 0.25, 5},  {2.0, 3.0, 0.0, 0.0, 5},     {2.0, 3.0, 1.0, 1.0, 5},
        // x + y - 1 at exactly 3 epsilon passes; the next double above fails
        {2.0, 3.0, 0.5, 0.5 + 6 * eps / 2, 0}, {2.0, 3.0, 0.5, 0.5 + 7 * eps / 2, 5},
        {2.0, 3.0, 0.5, 0.5000000000000004, 0},
        {0.0, 3.0, 0.0, 1.0, 6},   {3.0, 0.0, 1.0, 0.0, 7},
    };
    for (const Case& c : cases) {
        const Result r = ratio(c.a, c.b, c.x, c.y);
        EXPECT_EQ(r.ierr, c.ierr) << c.a << " " << c.b << " " << c.x << " " << c.y;
        if (c.ierr != 0) {
            EXPECT_EQ(r.w, 0.0);
            EXPECT_EQ(r.w1, 0.0);
        }
    }
}

TEST(IncompleteBeta, ExactCases)
{
    struct Case {
        double a, b, x, y, w, w1;
    };
    const Case cases[] = {
        {2.0, 3.0, 0.0, 1.0, 0.0, 1.0}, {0.0, 3.0, 0.5, 0.5, 1.0, 0.0},
        {2.0, 3.0, 1.0, 0.0, 1.0, 0.0}, {2.0, 0.0, 0.5, 0.5, 0.0, 1.0},
        {2.0, 0.0, 0.0, 1.0, 0.0, 1.0}, {0.0, 3.0, 1.0, 0.0, 1.0, 0.0},
        // both shapes negligible: b/(a + b) without any method
        {1e-20, 1e-20, 0.3, 0.7, 0.5, 0.5}, {1e-20, 1e-20, 0.999, 0.001, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        const Result r = ratio(c.a, c.b, c.x, c.y);
        EXPECT_EQ(r.ierr, 0);
        EXPECT_EQ(r.w, c.w) << c.a << " " << c.b << " " << c.x;
        EXPECT_EQ(r.w1, c.w1) << c.a << " " << c.b << " " << c.x;
    }
}

// Where the choice of method changes, the two methods on either side agree.
TEST(IncompleteBeta, ContinuousAcrossMethodBoundaries)
{
    struct Case {
        double a, b, x;
        int which;   // 0: move x, 1: move b, 2: move a
        double dir;  // toward which the argument moves by one double
    };
    const Case cases[] = {
        {0.5, 5.0, 0.3, 0, 0.0},        // exchanged bpser at x0 = 0.3, the shift below
        {0.5, 4.0, 0.1, 0, 0.0},        // the shift at x0 = 0.1, bpser below
        {30.0, 40.0, 0.4, 1, 0.0},      // b0 = 40: continued fraction; below it the shift
        {100.0, 150.0, 0.39, 2, INFINITY},  // m = 100: continued fraction; above it basym
        {0.5, 15.0, 0.2, 1, INFINITY},  // b0 = 15 shifted; above it bgrat directly
        {50.0, 50.0, 0.5, 0, 1.0},      // the mean: exchanged above it
        {0.5, 0.5, 0.5, 0, 1.0},        // x = 0.5 not exchanged, above it exchanged
    };
    for (const Case& c : cases) {
        double a = c.a, b = c.b, x = c.x;
        const Result at = ratio(a, b, x, 1.0 - x);
        double& moved = c.which == 0 ? x : c.which == 1 ? b : a;
        moved = std::nextafter(moved, c.dir);
        const Result next = ratio(a, b, x, 1.0 - x);
        EXPECT_LE(relative_error(next.w, at.w), 1e-13) << c.a << " " << c.b << " " << c.x;
        EXPECT_LE(relative_error(next.w1, at.w1), 1e-13) << c.a << " " << c.b << " " << c.x;
    }
}

TEST(IncompleteBeta, NanArgumentGivesNanTails)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double a, b, x, y;
        int ierr;
    };
    const Case cases[] = {
        {nan, 3.0, 0.3, 0.7, 0},   {2.0, nan, 0.3, 0.7, 0}, {2.0, 3.0, nan, 0.7, 0},
        {2.0, 3.0, 0.3, nan, 0},   {nan, nan, nan, nan, 0}, {nan, 3.0, 0.0, 1.0, 0},
        {0.5, nan, 0.9, 0.1, 0},   {1e-20, nan, 0.3, 0.7, 0}, {200.0, nan, 0.4, 0.6, 0},
        // the checks still come first
        {-1.0, nan, 0.5, 0.5, 1},  {nan, 3.0, 2.0, -1.0, 3}, {nan, 3.0, 0.5, 2.0, 4},
        {nan, 3.0, 0.5, 0.25, 5},  {0.0, nan, 0.0, 1.0, 6}, {nan, 0.0, 1.0, 0.0, 7},
    };
    for (const Case& c : cases) {
        const Result r = ratio(c.a, c.b, c.x, c.y);
        EXPECT_EQ(r.ierr, c.ierr) << c.a << " " << c.b << " " << c.x << " " << c.y;
        if (c.ierr == 0) {
            EXPECT_TRUE(std::isnan(r.w) && std::isnan(r.w1)) << c.a << " " << c.b << " " << c.x;
        } else {
            EXPECT_EQ(r.w, 0.0);
            EXPECT_EQ(r.w1, 0.0);
        }
    }
}

// Infinite shapes are outside every method's domain; they must still end,
// with NaN or a value of a tail.
TEST(IncompleteBeta, InfiniteShapesEnd)
{
    const double shapes[] = {INFINITY, 1e-20, 0.5, 2.0, 50.0, 200.0};
    for (double a : shapes) {
        for (double b : shapes) {
            if (!std::isinf(a) && !std::isinf(b))
                continue;
            for (double x : {0.01, 0.3, 0.5, 0.7, 0.99}) {
                const Result r = ratio(a, b, x, 1.0 - x);
                EXPECT_EQ(r.ierr, 0);
                EXPECT_TRUE(std::isnan(r.w) || (r.w >= 0.0 && r.w <= 1.0));
            }
        }
    }
}

// ---- The method routines on their own ------------------------------------

TEST(BetaMethods, MatchReferenceInsideTheirDomains)
{
    double eps = 1e-15;
    double eps15 = 15.0 * eps;
    double eps100 = 100.0 * eps;
    for (const ReferenceRow& r : beta_rows("bpser")) {
        double a = r.values[0], b = r.values[1], x = r.values[2];
        EXPECT_REL_NEAR(bpser(&a, &b, &x, &eps), r.values[3], tail_tol, r);
    }
    for (const ReferenceRow& r : beta_rows("bup")) {
        double a = r.values[0], b = r.values[1], x = r.values[2], y = r.values[3];
        int n = static_cast<int>(r.values[4]);
        EXPECT_REL_NEAR(bup(&a, &b, &x, &y, &n, &eps), r.values[5], tail_tol, r);
    }
    for (const ReferenceRow& r : beta_rows("bfrac")) {
        double a = r.values[0], b = r.values[1], x = r.values[2], y = r.values[3];
        double lambda = r.values[4];
        EXPECT_REL_NEAR(bfrac(&a, &b, &x, &y, &lambda, &eps15), r.values[5], tail_tol, r);
    }
    for (const ReferenceRow& r : beta_rows("bgrat")) {
        double a = r.values[0], b = r.values[1], x = r.values[2], y = r.values[3];
        double w = 0.0;
        int ierr = -1;
        bgrat(&a, &b, &x, &y, &w, &eps15, &ierr);
        EXPECT_EQ(ierr, 0);
        EXPECT_REL_NEAR(w, r.values[4], tail_tol, r);
        // It adds to what the caller holds.
        double w0 = 0.25;
        bgrat(&a, &b, &x, &y, &w0, &eps15, &ierr);
        EXPECT_REL_NEAR(w0, 0.25 + w, 1e-15, r);
    }
    for (const ReferenceRow& r : beta_rows("basym")) {
        double a = r.values[0], b = r.values[1], lambda = r.values[2];
        EXPECT_REL_NEAR(basym(&a, &b, &lambda, &eps100), r.values[3], tail_tol, r);
    }
    for (const ReferenceRow& r : beta_rows("apser")) {
        double a = r.values[0], b = r.values[1], x = r.values[2];
        EXPECT_REL_NEAR(apser(&a, &b, &x, &eps), r.values[3], tail_tol, r);
    }
    for (const ReferenceRow& r : beta_rows("fpser")) {
        double a = r.values[0], b = r.values[1], x = r.values[2];
        EXPECT_REL_NEAR(fpser(&a, &b, &x, &eps), r.values[3], tail_tol, r);
    }
}

TEST(BetaMethods, BgratLeavesTheValueWhenItCannotExpand)
{
    // x = 1 gives z = 0: nothing is added and the status says so.
    double a = 20.0, b = 0.5, x = 1.0, y = 0.0, w = 0.125, eps = 1.5e-14;
    int ierr = 0;
    bgrat(&a, &b, &x, &y, &w, &eps, &ierr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(w, 0.125);
}

TEST(BetaMethods, EndOnNan)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double eps = 1e-15;
    const double args[][3] = {{nan, 0.5, 0.3}, {0.5, nan, 0.3}, {0.5, 0.5, nan}, {nan, nan, nan}};
    for (const auto& v : args) {
        double a = v[0], b = v[1], x = v[2], y = 1.0 - v[2], lambda = 2.0;
        EXPECT_TRUE(std::isnan(bpser(&a, &b, &x, &eps)));
        EXPECT_TRUE(std::isnan(apser(&a, &b, &x, &eps)));
        EXPECT_TRUE(std::isnan(fpser(&a, &b, &x, &eps)));
        EXPECT_TRUE(std::isnan(basym(&a, &b, &lambda, &eps)));
        double a2 = std::isnan(a) ? a : 50.0, b2 = std::isnan(b) ? b : 60.0;
        EXPECT_TRUE(std::isnan(bfrac(&a2, &b2, &x, &y, &lambda, &eps)));
        lambda = nan;
        double a3 = 50.0, b3 = 60.0, x3 = 0.4, y3 = 0.6;
        EXPECT_TRUE(std::isnan(bfrac(&a3, &b3, &x3, &y3, &lambda, &eps)));
        int n = 20;
        EXPECT_TRUE(std::isnan(bup(&a, &b, &x, &y, &n, &eps)));
    }
}

}  // namespace

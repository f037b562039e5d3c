// Beta-function logarithms, the Stirling-remainder differences, e^(mu + x)
// and the leading factor of the incomplete beta ratio, against the mpmath
// table reference/beta.txt (make_reference_beta.py).

#include "dcdflib_internal.h"
#include "beta_reference.h"
#include "fatal_stop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(BetaLog, MatchesReferenceInEveryBranch)
{
    for (const ReferenceRow& r : beta_rows("betaln")) {
        double a = r.values[0];
        double b = r.values[1];
        const double v = betaln(&a, &b);
        // Relative to the value, or absolute where ln B is near 0.
        EXPECT_NEAR(v, r.values[2], 1e-13 * std::fmax(1.0, std::fabs(r.values[2])))
            << "line " << r.line;
        // Symmetric to the last bit, and the twin gives the same bits.
        EXPECT_EQ(betaln(&b, &a), v) << r.name << " line " << r.line;
        EXPECT_EQ(dlnbet(&a, &b), v) << r.name << " line " << r.line;
    }
}

TEST(BetaLog, ExactValues)
{
    double one = 1.0;
    EXPECT_EQ(betaln(&one, &one), 0.0);
    // B(1, b) = 1/b and B(2, 2) = 1/6 through the gsumln and reduction forms.
    for (double b : {1.5, 2.0, 4.0, 7.5}) {
        EXPECT_NEAR(betaln(&one, &b), -std::log(b), 4e-16 * std::log(b) + 1e-16) << b;
    }
    double two = 2.0;
    EXPECT_NEAR(betaln(&two, &two), -std::log(6.0), 4e-16);
}

TEST(BetaLog, NanGivesNan)
{
    double nan = NAN;
    double three = 3.0;
    EXPECT_TRUE(std::isnan(betaln(&nan, &three)));
    EXPECT_TRUE(std::isnan(betaln(&three, &nan)));
    EXPECT_TRUE(std::isnan(dlnbet(&nan, &nan)));
}

TEST(StirlingDifferences, MatchReference)
{
    for (const ReferenceRow& r : beta_rows("algdiv")) {
        double a = r.values[0];
        double b = r.values[1];
        if (a == 0.0)
            EXPECT_EQ(algdiv(&a, &b), 0.0) << "line " << r.line;
        else
            EXPECT_REL_NEAR(algdiv(&a, &b), r.values[2], 1e-13, r);
    }
    for (const ReferenceRow& r : beta_rows("bcorr")) {
        double a = r.values[0];
        double b = r.values[1];
        EXPECT_REL_NEAR(bcorr(&a, &b), r.values[2], 1e-13, r);
        EXPECT_EQ(bcorr(&b, &a), bcorr(&a, &b));
    }
    for (const ReferenceRow& r : beta_rows("dbetrm")) {
        double a = r.values[0];
        double b = r.values[1];
        EXPECT_REL_NEAR(dbetrm(&a, &b), r.values[2], 1e-13, r);
    }
}

TEST(StirlingDifferences, NonPositiveArgumentStops)
{
    double zero = 0.0;
    double one = 1.0;
    EXPECT_TRUE(stops_with([&] { dbetrm(&zero, &one); }, "", "Zero or negative argument in DSTREM\n"));
}

TEST(ExpSum, MatchesReference)
{
    for (const ReferenceRow& r : beta_rows("esum")) {
        int mu = static_cast<int>(r.values[0]);
        double x = r.values[1];
        EXPECT_REL_NEAR(esum(&mu, &x), r.values[2], 4e-16, r);
    }
}

TEST(ExpSum, OneExponentialOrAProductBySigns)
{
    struct Case {
        int mu;
        double x;
        bool single;  // e^(mu + x) as one exponential
    };
    const Case cases[] = {{0, 2.5, true},   {0, -2.5, true},  {3, -5.0, true},  {-3, 5.0, true},
                          {5, -3.0, false}, {-5, 3.0, false}, {2, 1.0, false},  {-2, -1.0, false},
                          {0, 0.0, true},   {4, -4.0, true}};
    for (const Case& c : cases) {
        int mu = c.mu;
        double x = c.x;
        const double want = c.single ? std::exp(mu + x) : std::exp(static_cast<double>(mu)) * std::exp(x);
        EXPECT_EQ(esum(&mu, &x), want) << c.mu << " " << c.x;
    }
}

// Tolerance for x^a y^b / B(a, b) = v: the rounding of the exponent, about
// |ln v| units, and the factor's condition in x, |a - (a + b) x| / min(x, y),
// times the rounding of x within the products that form it.
double factor_tol(double a, double b, double x, double y, double v)
{
    const double lambda = a - (a + b) * x;
    return std::fmax(1e-13, 4e-16 * (std::fabs(std::log(v)) + std::fabs(lambda) / std::fmin(x, y)));
}

TEST(LeadingFactor, MatchesReference)
{
    for (const ReferenceRow& r : beta_rows("brcomp")) {
        double a = r.values[0], b = r.values[1], x = r.values[2], y = r.values[3];
        EXPECT_REL_NEAR(brcomp(&a, &b, &x, &y), r.values[4], factor_tol(a, b, x, y, r.values[4]), r);
        int zero = 0;
        EXPECT_EQ(brcmp1(&zero, &a, &b, &x, &y), brcomp(&a, &b, &x, &y)) << "line " << r.line;
    }
    for (const ReferenceRow& r : beta_rows("brcmp1")) {
        int mu = static_cast<int>(r.values[0]);
        double a = r.values[1], b = r.values[2], x = r.values[3], y = r.values[4];
        EXPECT_REL_NEAR(brcmp1(&mu, &a, &b, &x, &y), r.values[5],
                        factor_tol(a, b, x, y, r.values[5] / std::exp(static_cast<double>(mu))), r);
    }
}

TEST(LeadingFactor, ZeroAtTheEnds)
{
    for (double a : {0.5, 3.0, 20.0}) {
        for (double b : {0.5, 3.0, 20.0}) {
            double x0 = 0.0, y0 = 1.0;
            EXPECT_EQ(brcomp(&a, &b, &x0, &y0), 0.0);
            EXPECT_EQ(brcomp(&a, &b, &y0, &x0), 0.0);
        }
    }
}

}  // namespace

// The distribution functions of mymath: the polynomial normal distribution
// function, and the wrappers over the chi-square, noncentral chi-square and
// normal entry points against exact values.

#include <gtest/gtest.h>

#include <cmath>

#include "cmymath.h"
#include "reference_table.h"
#include "xtra_dcdflib.h"

namespace {

double normal_lower(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// The noncentral series stop at a relative term size of 1e-5.
const double series_tol = 3e-5;

}  // namespace

TEST(MymathNormdist, PolynomialApproximation)
{
    // Within the published absolute error of 7.5e-8 everywhere.
    for (double x = -9; x <= 9; x += 0.125)
        EXPECT_NEAR(mymath::normdist(x), normal_lower(x), 7.5e-8) << x;
    EXPECT_NEAR(mymath::normdist(0), 0.5000000005, 5e-11);
    EXPECT_NE(mymath::normdist(0), 0.5);
    EXPECT_NEAR(mymath::normdist(1.96), 0.9750022, 5e-8);
    EXPECT_NEAR(mymath::normdist(-8), 6.3e-16, 0.05e-16);
    for (double x : {0.3, 1.0, 2.5, 7.0})
        EXPECT_NEAR(mymath::normdist(-x) + mymath::normdist(x), 1.0, 1e-15) << x;
    EXPECT_TRUE(std::isnan(mymath::normdist(std::nan(""))));
}

TEST(MymathNormal, UpperTailAndQuantile)
{
    for (double x : {-3.0, -0.5, 0.25, 2.0, 9.0})
        EXPECT_NEAR(mymath::norm(x * 2 + 1, 1, 2), normal_lower(-x), 1e-15) << x;
    EXPECT_EQ(mymath::norm(3, 3, 0.5), 0.5);
    EXPECT_NEAR(mymath::invnorm(0.025, 0, 1), 1.9599639845400542118, 1e-14);
    EXPECT_NEAR(mymath::invnorm(0.975, 10, 3), 10 - 3 * 1.9599639845400542118, 1e-13);
    EXPECT_NEAR(mymath::invnorm(0.5, 4, 2), 4, 1e-15);
    EXPECT_NEAR(mymath::invnorm(1e-20, 0, 1), 9.2623400897984075796, 1e-13);
}

// Rows "nchi_upper x df lambda q", "invnchi a df lambda x" and "ncpnchi a df
// x lambda".
TEST(MymathNoncentralChiSquare, MatchesReference)
{
    const auto rows = load_reference("cdf.txt");
    for (const ReferenceRow& r : rows_named(rows, "nchi_upper"))
        EXPECT_NEAR(mymath::nchi(r.values[0], r.values[1], r.values[2]), r.values[3], series_tol)
            << r.line;
    for (const ReferenceRow& r : rows_named(rows, "invnchi"))
        EXPECT_REL_NEAR(mymath::invnchi(r.values[0], r.values[1], r.values[2]), r.values[3],
                        1e-4, r);
    for (const ReferenceRow& r : rows_named(rows, "ncpnchi"))
        EXPECT_REL_NEAR(mymath::ncpnchi(r.values[0], r.values[1], r.values[2]), r.values[3],
                        1e-4, r);
    EXPECT_EQ(rows_named(rows, "nchi_upper").size(), 3u);
}

TEST(MymathNoncentralChiSquare, CentralAtZeroNoncentrality)
{
    for (double x : {0.5, 3.0, 12.0}) {
        int which = 1, status = 0;
        double p = 0, q = 0, xx = x, df = 4, bound = 0;
        cdfchi(&which, &p, &q, &xx, &df, &status, &bound);
        EXPECT_EQ(mymath::nchi(x, 4, 0), q) << x;
    }
}

// Rows "power a df lambda power" and "sample a df c b n".
TEST(MymathPower, MatchesReference)
{
    const auto rows = load_reference("cdf.txt");
    for (const ReferenceRow& r : rows_named(rows, "power"))
        EXPECT_NEAR(mymath::pdf_power(r.values[0], r.values[1], r.values[2]), r.values[3],
                    series_tol)
            << r.line;
    for (const ReferenceRow& r : rows_named(rows, "sample"))
        EXPECT_REL_NEAR(
            mymath::pdf_sample(r.values[0], r.values[1], r.values[2], r.values[3]), r.values[4],
            1e-4, r);
    // No noncentrality: the power is the level, to the critical value's
    // search tolerance.
    EXPECT_NEAR(mymath::pdf_power(0.05, 3, 0), 0.05, 1e-9);
}

// Rejected arguments: the wrappers return the local they started with.
TEST(MymathWrappers, RejectedArguments)
{
    // a outside (0, 1]: no critical value (0), so the power is 1.
    EXPECT_EQ(mymath::pdf_power(0, 3, 5), 1.0);
    EXPECT_EQ(mymath::pdf_power(1.5, 3, 5), 1.0);
    // df not above 0 or a negative noncentrality: p keeps 1 - a.
    EXPECT_NEAR(mymath::pdf_power(0.05, 0, 5), 0.05, 1e-16);
    EXPECT_NEAR(mymath::pdf_power(0.05, 3, -1), 0.05, 1e-16);
    // a = 0: q = 0 for the normal, p = 1 for the noncentral chi-square.
    EXPECT_EQ(mymath::invnorm(0, 0, 1), 0.0);
    EXPECT_EQ(mymath::invnchi(0, 3, 2), 0.0);
    EXPECT_EQ(mymath::ncpnchi(0, 3, 2), 0.0);
    // x below 0, df or sd not above 0, a negative noncentrality: 0.
    EXPECT_EQ(mymath::nchi(-1, 3, 2), 0.0);
    EXPECT_EQ(mymath::nchi(1, 0, 2), 0.0);
    EXPECT_EQ(mymath::nchi(1, 3, -2), 0.0);
    EXPECT_EQ(mymath::norm(1, 0, 0), 0.0);
    EXPECT_EQ(mymath::norm(1, 0, -1), 0.0);
    EXPECT_EQ(mymath::pdf_sample(0.05, 0, 1, 0.2), 0.0);
}

// Gamma, log-gamma, digamma and error functions against the mpmath table,
// their exact points, the values that signal "no value", and the two stops.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "dcdflib_internal.h"
#include "fatal_stop.h"
#include "reference_table.h"

namespace {

const std::vector<ReferenceRow>& table()
{
    static const std::vector<ReferenceRow> rows = load_reference("gamma.txt");
    return rows;
}

std::vector<ReferenceRow> cases(const char* name)
{
    std::vector<ReferenceRow> out = rows_named(table(), name);
    EXPECT_FALSE(out.empty()) << "no rows for " << name;
    return out;
}

}  // namespace

TEST(GammaFunctions, OneArgumentRoutinesAgainstReference)
{
    struct Routine {
        const char* table_name;
        double (*f)(double*);
        double tol;
    };
    const Routine routines[] = {
        {"gamln", gamln, 1e-14},   {"gamln", dlngam, 1e-14}, {"gamln1", gamln1, 1e-14},
        {"gam1", gam1, 1e-14},     {"psi", psi, 1e-14},      {"erf1", erf1, 1e-14},
    };
    for (const Routine& r : routines)
        for (const ReferenceRow& row : cases(r.table_name)) {
            // gamln1(0) and gam1 at 0 and 1 are exactly 0: relative_error then
            // measures the absolute error.
            EXPECT_REL_NEAR(call1(r.f, row.values[0]), row.values[1], r.tol, row);
        }
    // alngam takes the logarithm of Gamma near 1 and 2, where ln Gamma is
    // near 0: there it holds the absolute error of Gamma, 1e-14.
    for (const ReferenceRow& row : cases("gamln")) {
        const double expected = row.values[1];
        EXPECT_LE(std::fabs(call1(alngam, row.values[0]) - expected), 1e-14 * std::max(1.0, std::fabs(expected)))
            << "alngam(" << row.values[0] << ")";
    }
}

// At and above 2147483647 digamma is ln x alone: the term -1/(2x) is left out.
TEST(GammaFunctions, DigammaIsTheLogarithmAboveItsLargestArgument)
{
    for (double x : {2147483647.0, 1e10, 1e300})
        EXPECT_EQ(call1(psi, x), std::log(x)) << x;
    EXPECT_NE(call1(psi, 2147483646.0), std::log(2147483646.0));
}

// Above 15 the gamma function is e^g with g = ln Gamma(a) about |a| ln |a|, so
// the rounding of g (relative 1e-16) becomes a relative error of |g| 1e-16.
TEST(GammaFunctions, GammaAgainstReference)
{
    for (const ReferenceRow& row : cases("Xgamm")) {
        const double a = row.values[0];
        const double tol = std::fabs(a) < 15 ? 1e-14 : 1e-14 * std::max(1.0, std::fabs(std::log(std::fabs(row.values[1]))));
        EXPECT_REL_NEAR(call1(Xgamm, a), row.values[1], tol, row);
    }
}

TEST(GammaFunctions, TwoArgumentRoutinesAgainstReference)
{
    for (const ReferenceRow& row : cases("rcomp"))
        EXPECT_REL_NEAR(call2(rcomp, row.values[0], row.values[1]), row.values[2], 1e-13, row);
    for (const ReferenceRow& row : cases("gsumln"))
        EXPECT_REL_NEAR(call2(gsumln, row.values[0], row.values[1]), row.values[2], 1e-14, row);
    for (const ReferenceRow& row : cases("erfc1")) {
        int ind = static_cast<int>(row.values[0]);
        double x = row.values[1];
        EXPECT_REL_NEAR(erfc1(&ind, &x), row.values[2], 1e-14, row);
    }
}

// dstrem above 6 and dlanor are truncated series: each is within the first
// term left out (the table's bound) plus rounding; dstrem up to 6 is a
// difference of terms up to about 7, so its rounding is absolute.
TEST(GammaFunctions, TruncatedSeriesWithinTheirBounds)
{
    for (const ReferenceRow& row : cases("dstrem")) {
        const double err = std::fabs(call1(dstrem, row.values[0]) - row.values[1]);
        EXPECT_LE(err, row.values[2] + 2.5e-15) << row.name << " z = " << row.values[0];
    }
    for (const ReferenceRow& row : cases("dlanor")) {
        const double err = std::fabs(call1(dlanor, row.values[0]) - row.values[1]);
        EXPECT_LE(err, row.values[2] + 1e-15 * std::fabs(row.values[1])) << row.name << " x = " << row.values[0];
    }
    EXPECT_EQ(call1(dlanor, -5.0), call1(dlanor, 5.0));
}

TEST(GammaFunctions, ExactPoints)
{
    EXPECT_EQ(call1(gam1, 0.0), 0.0);
    EXPECT_EQ(call1(gam1, 1.0), 0.0);
    EXPECT_EQ(call1(gamln, 1.0), 0.0);
    EXPECT_EQ(call1(gamln, 2.0), 0.0);
    EXPECT_EQ(call1(gamln1, 0.0), 0.0);
    EXPECT_EQ(call2(gsumln, 1.0, 1.0), 0.0);
    EXPECT_EQ(call1(erf1, 0.0), 0.0);
    EXPECT_EQ(call1(erf1, 5.8), 1.0);
    EXPECT_EQ(call1(erf1, 6.0), 1.0);
    EXPECT_EQ(call1(erf1, -6.0), -1.0);
    for (double x : {0.1, 0.5, 0.7, 2.0, 4.0, 4.5, 5.5})
        EXPECT_EQ(call1(erf1, -x), -call1(erf1, x)) << x;
    for (double a : {0.5, 1.0, 7.5, 20.0, 300.0})
        EXPECT_EQ(call2(rcomp, a, 0.0), 0.0) << a;
    for (double a : {0.3, 2.2500001, 9.99, 10.0, 55.5})
        EXPECT_EQ(call1(dlngam, a), call1(gamln, a)) << a;
}

TEST(GammaFunctions, ZeroWhereNoValueIsFormed)
{
    // Gamma: 0 and the negative integers (poles), |a| >= 1000, overflow, and a
    // tiny argument whose reciprocal overflows.
    for (double a : {0.0, -3.0, -14.0, -20.0, 172.0, 1000.0, -1000.0, 1e-320, double(NAN)})
        EXPECT_EQ(call1(Xgamm, a), 0.0) << a;
    EXPECT_EQ(call1(Xgamm, 1e-40), 1e40);
    EXPECT_GT(call1(Xgamm, 171.0), 7.25e306);
    // Digamma: 0 at the poles and below -2147483647.
    for (double x : {0.0, -2.0, -7.0, -2147483647.0, -1e300})
        EXPECT_EQ(call1(psi, x), 0.0) << x;
    int ind0 = 0, ind1 = 1;
    double x = -6.0;
    EXPECT_EQ(erfc1(&ind0, &x), 2.0);
    EXPECT_EQ(erfc1(&ind1, &x), 2.0 * std::exp(36.0));
    for (double big : {27.0, 30.0, 100.5, 150.0}) {
        x = big;
        EXPECT_EQ(erfc1(&ind0, &x), 0.0) << big;
    }
}

TEST(GammaFunctions, StopsOnArgumentsOutsideTheirDomain)
{
    const std::string dstrem_line = "Zero or negative argument in DSTREM\n";
    const std::string dlanor_line = " Argument too small in DLANOR\n";
    EXPECT_TRUE(stops_with([] { call1(dstrem, 0.0); }, "", dstrem_line));
    EXPECT_TRUE(stops_with([] { call1(dstrem, -2.5); }, "", dstrem_line));
    EXPECT_TRUE(stops_with([] { call1(dlanor, 4.9); }, "", dlanor_line));
    EXPECT_TRUE(stops_with([] { call1(dlanor, -4.9); }, "", dlanor_line));
}

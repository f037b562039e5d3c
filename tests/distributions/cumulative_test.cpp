// Cumulative distribution routines against mpmath reference values (both
// tails, centre, far tails, integer edges), the bounds of the normal's
// approximations, and the behaviour of the noncentral series on NaN and on
// noncentrality beyond a 32-bit index.

#include "reference_table.h"
#include "xtra_dcdflib.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double inf_value = std::numeric_limits<double>::infinity();

// One routine of the table: how many arguments it takes, how to call it
// (arguments in, lower and upper tail out) and how close it must come.
struct TailRoutine {
    std::string name;
    int nargs;
    std::function<void(std::vector<double>&, double*, double*)> call;
    double tol;
};

// Relative accuracy of the routines on the incomplete beta and gamma ratios
// where their arguments are well conditioned, and of the normal.
const double ratio_tol = 1e-12;
const double normal_tol = 2e-15;

const std::vector<TailRoutine>& tail_routines()
{
    static const std::vector<TailRoutine> routines = {
        {"cumnor", 1, [](std::vector<double>& v, double* c, double* cc) { cumnor(&v[0], c, cc); },
         normal_tol},
        {"cumbet", 4,
         [](std::vector<double>& v, double* c, double* cc) { cumbet(&v[0], &v[1], &v[2], &v[3], c, cc); },
         ratio_tol},
        {"cumbin", 4,
         [](std::vector<double>& v, double* c, double* cc) { cumbin(&v[0], &v[1], &v[2], &v[3], c, cc); },
         ratio_tol},
        {"cumnbn", 4,
         [](std::vector<double>& v, double* c, double* cc) { cumnbn(&v[0], &v[1], &v[2], &v[3], c, cc); },
         ratio_tol},
        {"cumf", 3, [](std::vector<double>& v, double* c, double* cc) { cumf(&v[0], &v[1], &v[2], c, cc); },
         ratio_tol},
        {"cumt", 2, [](std::vector<double>& v, double* c, double* cc) { cumt(&v[0], &v[1], c, cc); },
         ratio_tol},
        {"cumgam", 2, [](std::vector<double>& v, double* c, double* cc) { cumgam(&v[0], &v[1], c, cc); },
         ratio_tol},
        {"cumchi", 2, [](std::vector<double>& v, double* c, double* cc) { cumchi(&v[0], &v[1], c, cc); },
         ratio_tol},
        {"cumpoi", 2, [](std::vector<double>& v, double* c, double* cc) { cumpoi(&v[0], &v[1], c, cc); },
         ratio_tol},
    };
    return routines;
}

TEST(Cumulative, BothTailsMatchTheReference)
{
    const std::vector<ReferenceRow> table = load_reference("cumulative.txt");
    for (const TailRoutine& r : tail_routines()) {
        const std::vector<ReferenceRow> rows = rows_named(table, r.name);
        EXPECT_FALSE(rows.empty()) << r.name;
        for (const ReferenceRow& row : rows) {
            ASSERT_EQ(row.values.size(), static_cast<size_t>(r.nargs + 2)) << row.name << " line " << row.line;
            std::vector<double> args(row.values.begin(), row.values.begin() + r.nargs);
            double cum = -1.0;
            double ccum = -1.0;
            r.call(args, &cum, &ccum);
            EXPECT_REL_NEAR(cum, row.values[r.nargs], r.tol, row);
            EXPECT_REL_NEAR(ccum, row.values[r.nargs + 1], r.tol, row);
        }
    }
}

// Calls the noncentral chi-square (nargs 3: x, df, pnonc) or F (nargs 4:
// f, dfn, dfd, pnonc) on the first nargs values of v.
void call_noncentral(std::vector<double> v, size_t nargs, double* cum, double* ccum)
{
    if (nargs == 4)
        cumfnc(&v[0], &v[1], &v[2], &v[3], cum, ccum);
    else
        cumchn(&v[0], &v[1], &v[2], cum, ccum);
}

// The argument count of the noncentral rows named `name`.
size_t noncentral_nargs(const std::string& name)
{
    return name.rfind("cumfnc", 0) == 0 ? 4 : 3;
}

// The noncentral series stop once a term is a fixed fraction of the sum
// (1e-5 for the chi-square, 1e-4 for F); what is left out is a few times
// that. The upper tail is 1 minus the lower one, so it carries the same
// absolute error.
void check_series(const std::string& name, double tol)
{
    const std::vector<ReferenceRow> rows = rows_named(load_reference("cumulative.txt"), name);
    EXPECT_FALSE(rows.empty()) << name;
    const size_t nargs = noncentral_nargs(name);
    for (const ReferenceRow& row : rows) {
        ASSERT_EQ(row.values.size(), nargs + 2) << row.name << " line " << row.line;
        double cum = -1.0;
        double ccum = -1.0;
        call_noncentral(row.values, nargs, &cum, &ccum);
        const double lower = row.values[nargs];
        const double upper = row.values[nargs + 1];
        EXPECT_REL_NEAR(cum, lower, tol, row);
        EXPECT_LE(std::fabs(ccum - upper), tol * lower) << row.name << " line " << row.line << ": got "
                                                        << ccum << ", expected " << upper;
    }
}

TEST(Cumulative, NoncentralChiSquareSeries)
{
    check_series("cumchn", 1e-5);
    // Tiny x and df: the sum at the centre is negligible (or 0) and the
    // terms below it carry the tail.
    check_series("cumchn_small", 1e-5);
    // x small beside df + pnonc: far below the centre of the Poisson
    // weights, the sum is taken from its largest term, to 1e-3 of the
    // series' own tolerance.
    check_series("cumchn_far_lower", 1e-6);
    // Noncentrality in the thousands: the Poisson weights are so flat that
    // the 1e-5 rule stops well inside their spread.
    check_series("cumchn_thousands", 1e-3);
}

TEST(Cumulative, NoncentralFSeries)
{
    check_series("cumfnc", 1e-4);
    // Tiny f and dfn: as for the chi-square, down to a lower tail of 1e-300.
    check_series("cumfnc_small", 1e-4);
    // And as for the chi-square far below the centre, with dfd below 2 and
    // dfd so small that x rounds to 1.
    check_series("cumfnc_far_lower", 1e-6);
    check_series("cumfnc_thousands", 5e-3);
}

// A negligible centre with a noncentrality of 1e10 (seventy thousand
// standard deviations of the Poisson weights above 0): the sums end, on a
// lower tail of about e^(-5e9), which is 0.
TEST(Cumulative, NoncentralSeriesFromANegligibleCentreEnd)
{
    for (const std::vector<double>& v :
         {std::vector<double>{1e-30, 1e-10, 1e10}, std::vector<double>{1e-30, 1e-10, 10.0, 1e10}}) {
        double cum = -1.0, ccum = -1.0;
        call_noncentral(v, v.size(), &cum, &ccum);
        EXPECT_EQ(cum, 0.0) << v.size();
        EXPECT_EQ(ccum, 1.0) << v.size();
    }
}

// The central Poisson weight is exp of a difference of terms of size
// xnonc ln xnonc, so its relative error is a few units of their last place.
double central_weight_tol(double pnonc)
{
    const double xnonc = pnonc / 2.0;
    return 8.0 * xnonc * std::log(xnonc) * std::numeric_limits<double>::epsilon() + 1e-5;
}

// A row of a huge-noncentrality set with the tails the series give for
// its arguments and the time they took.
struct HugeNoncentralityCall {
    ReferenceRow row;
    size_t nargs;
    double cum;
    double ccum;
    double seconds;
};

// Calls the series on every row of the two sets named, two rows each.
std::vector<HugeNoncentralityCall> call_huge_noncentrality_rows(const char* chi_name, const char* f_name)
{
    const std::vector<ReferenceRow> table = load_reference("cumulative.txt");
    std::vector<HugeNoncentralityCall> calls;
    for (const char* name : {chi_name, f_name}) {
        const std::vector<ReferenceRow> rows = rows_named(table, name);
        EXPECT_EQ(rows.size(), 2u) << name;
        for (const ReferenceRow& row : rows) {
            HugeNoncentralityCall c{row, noncentral_nargs(name), -1.0, -1.0, 0.0};
            const auto start = std::chrono::steady_clock::now();
            call_noncentral(row.values, c.nargs, &c.cum, &c.ccum);
            c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            calls.push_back(c);
        }
    }
    return calls;
}

// Noncentrality of 1e10 and 2^40 puts the centre of the series beyond a
// 32-bit int. The rows hold the sums the stopping rules define (most of the
// distribution is left out at this size); a centre truncated in 32 bits
// gives a central weight of 0 or garbage instead.
TEST(Cumulative, NoncentralityBeyondA32BitIndex)
{
    for (const HugeNoncentralityCall& c : call_huge_noncentrality_rows("cumchn_truncated", "cumfnc_truncated"))
        EXPECT_REL_NEAR(c.cum, c.row.values[c.nargs], central_weight_tol(c.row.values[c.nargs - 1]), c.row);
}

// Far lower tails at a noncentrality of 1e6 and 1e10, twenty standard
// deviations below the mean, against closed forms: the sum from the largest
// term takes work of the order of the spread of its terms, not of the
// distance from the centre down to index 0 (5e9 terms at 1e10).
TEST(Cumulative, FarLowerTailsAtHugeNoncentralityTakeBoundedWork)
{
    for (const HugeNoncentralityCall& c : call_huge_noncentrality_rows("cumchn_closed", "cumfnc_closed")) {
        EXPECT_LT(c.seconds, 1.0) << c.row.name << " line " << c.row.line;
        EXPECT_REL_NEAR(c.cum, c.row.values[c.nargs], central_weight_tol(c.row.values[c.nargs - 1]), c.row);
        EXPECT_EQ(c.ccum, 1.0) << c.row.name << " line " << c.row.line;
    }
}

// Both tails of the noncentral chi-square (3 arguments) or F (4) are NaN.
void expect_nan_tails(const std::vector<double>& v)
{
    double cum = 0.0, ccum = 0.0;
    call_noncentral(v, v.size(), &cum, &ccum);
    std::string args;
    for (double a : v)
        args += std::to_string(a) + " ";
    EXPECT_TRUE(std::isnan(cum) && std::isnan(ccum)) << args << "gave " << cum << " " << ccum;
}

TEST(Cumulative, NanArgumentOfANoncentralSeriesGivesNanTails)
{
    const double x = 5.0, df = 3.0, pnonc = 2.0, dfd = 12.0;
    const std::vector<std::vector<double>> cases = {
        {nan_value, df, pnonc}, {x, nan_value, pnonc}, {x, df, nan_value}, {0.0, df, nan_value},
        {nan_value, df, dfd, pnonc}, {x, nan_value, dfd, pnonc}, {x, df, nan_value, pnonc},
        {x, df, dfd, nan_value}, {0.0, df, dfd, nan_value}};
    for (const std::vector<double>& v : cases)
        expect_nan_tails(v);
}

// Infinite degrees of freedom make the F series NaN part way, and the sums
// still end; a noncentrality whose centre does not fit 64 bits (infinity
// included) cannot be summed and gives NaN.
TEST(Cumulative, NoncentralSeriesEndOnInfiniteArguments)
{
    const std::vector<std::vector<double>> cases = {
        {2.0, inf_value, 12.0, 3.0}, {2.0, 4.0, inf_value, 3.0}, {2.0, 4.0, 12.0, inf_value},
        {2.0, 4.0, 12.0, 2e19}, {2.0, inf_value, 3.0}, {2.0, 3.0, inf_value}, {2.0, 3.0, 2e19}};
    for (const std::vector<double>& v : cases)
        expect_nan_tails(v);
    // An infinite F: every term's beta ratio is 1, so the sum is the
    // Poisson weights the stopping rule keeps.
    double f = inf_value, dfn = 4.0, dfd = 12.0, pnonc = 3.0;
    double cum = 0.0, ccum = 0.0;
    cumfnc(&f, &dfn, &dfd, &pnonc, &cum, &ccum);
    EXPECT_NEAR(cum, 1.0, 1e-4);
    EXPECT_NEAR(ccum, 0.0, 1e-4);
}

// Where the split point of the normal's exponent cannot be formed in a
// 32-bit int (|1.6 x| >= 2^31, infinities included) the tails are exact.
TEST(Cumulative, NormalFarBeyondTheSplitGivesExactTails)
{
    for (double x : {1.35e9, 1e300, inf_value}) {
        double lower = -1.0, upper = -1.0;
        double pos = x, neg = -x;
        cumnor(&pos, &lower, &upper);
        EXPECT_EQ(lower, 1.0) << x;
        EXPECT_EQ(upper, 0.0) << x;
        cumnor(&neg, &lower, &upper);
        EXPECT_EQ(lower, 0.0) << -x;
        EXPECT_EQ(upper, 1.0) << -x;
    }
}

// The incomplete gamma ratio's error (its lower tail set to 2, its upper
// tail left alone) passes through the gamma routines unchanged; the Poisson
// routine holds it in its upper tail.
TEST(Cumulative, GammaRatioErrorPassesThrough)
{
    double x = 1.0, a = -1.0;
    double cum = -1.0, ccum = -1.0;
    cumgam(&x, &a, &cum, &ccum);
    EXPECT_EQ(cum, 2.0);
    EXPECT_EQ(ccum, -1.0);

    double s = -2.0, xlam = 1.0;  // 2 (s + 1) = -2 degrees of freedom
    cum = ccum = -1.0;
    cumpoi(&s, &xlam, &cum, &ccum);
    EXPECT_EQ(ccum, 2.0);
    EXPECT_EQ(cum, -1.0);
}

// Below the noncentrality thresholds both tails come from the central
// routine (at or below 1e-10 for the chi-square, below 1e-10 for F).
TEST(Cumulative, SmallNoncentralityUsesTheCentralRoutine)
{
    double x = 5.0, df = 3.0, pnonc = 1e-10;
    double cum, ccum, ccum_central, cum_central;
    cumchn(&x, &df, &pnonc, &cum, &ccum);
    cumchi(&x, &df, &cum_central, &ccum_central);
    EXPECT_EQ(cum, cum_central);
    EXPECT_EQ(ccum, ccum_central);

    double f = 0.5, dfn = 2.0, dfd = 2.0;
    double below = 9.9e-11;
    cumfnc(&f, &dfn, &dfd, &below, &cum, &ccum);
    cumf(&f, &dfn, &dfd, &cum_central, &ccum_central);
    EXPECT_EQ(cum, cum_central);
    EXPECT_EQ(ccum, ccum_central);
    // At 1e-10 the F series runs: its lower tail, x exp(-pnonc (1 - x) / 2)
    // with x = 1/3, falls short of the central 1/3 by about 1e-11.
    cumfnc(&f, &dfn, &dfd, &pnonc, &cum, &ccum);
    const double expected = (1.0 / 3.0) * std::exp(-pnonc / 3.0);
    EXPECT_NEAR(cum, expected, 1e-14);
}

}  // namespace

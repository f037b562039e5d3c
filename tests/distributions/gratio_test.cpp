// The incomplete gamma ratio by every method and accuracy level, its variant
// for small a, and the inverse with each of its starts and outcomes.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "dcdflib_internal.h"
#include "reference_table.h"

namespace {

const std::vector<ReferenceRow>& table()
{
    static const std::vector<ReferenceRow> rows = load_reference("gamma.txt");
    return rows;
}

// The rows whose name starts with prefix.
std::vector<ReferenceRow> rows_starting(const std::string& prefix)
{
    std::vector<ReferenceRow> out;
    for (const ReferenceRow& r : table())
        if (r.name.compare(0, prefix.size(), prefix) == 0)
            out.push_back(r);
    EXPECT_FALSE(out.empty()) << "no rows for " << prefix;
    return out;
}

struct Ratio {
    double p;
    double q;
};

Ratio ratio(double a, double x, int ind)
{
    Ratio r{-1.0, -1.0};
    gratio(&a, &x, &r.p, &r.q, &ind);
    return r;
}

// Accuracy of each level: about 14, 6 and 3 significant digits.
double level_tolerance(int ind)
{
    if (ind == 0)
        return 2e-13;
    if (ind == 1)
        return 5e-6;
    return 5e-3;
}

struct Inverse {
    double x;
    int ierr;
};

Inverse inverse(double a, double p, double q, double x0)
{
    Inverse r{-1.0, 12345};
    gaminv(&a, &r.x, &x0, &p, &q, &r.ierr);
    return r;
}

}  // namespace

// Each row names the method that a, x and the level select; both tails are
// checked, so the one formed directly and its complement are both right.
TEST(Gratio, EveryMethodAndLevelAgainstReference)
{
    for (const ReferenceRow& row : rows_starting("gratio.")) {
        const int ind = static_cast<int>(row.values[2]);
        const Ratio r = ratio(row.values[0], row.values[1], ind);
        const double tol = level_tolerance(ind);
        EXPECT_REL_NEAR(r.p, row.values[3], tol, row);
        EXPECT_REL_NEAR(r.q, row.values[4], tol, row);
    }
}

TEST(Gratio, ClosedForms)
{
    // Finite sum for whole a: Q(3, 5) = e^-5 (1 + 5 + 12.5).
    EXPECT_LE(relative_error(ratio(3.0, 5.0, 0).q, std::exp(-5.0) * 18.5), 1e-15);
    // a = 0.5: erf and erfc of sqrt x, on either side of x = 0.25.
    for (double x : {0.04, 0.2499, 0.25, 1.0, 9.0}) {
        const Ratio r = ratio(0.5, x, 0);
        EXPECT_NEAR(r.p, std::erf(std::sqrt(x)), 1e-15) << x;
        EXPECT_NEAR(r.q, std::erfc(std::sqrt(x)), 1e-15 * std::erfc(std::sqrt(x)) + 1e-300) << x;
    }
    // At x = a, P is about 1/2 + 1/(3 sqrt(2 pi a)).
    for (double a : {20.0, 50.0, 500.0}) {
        const double approx = 0.5 + 1.0 / (3.0 * std::sqrt(2.0 * M_PI * a));
        EXPECT_NEAR(ratio(a, a, 0).p, approx, 0.2 / a) << a;
    }
}

TEST(Gratio, LimitsAndErrors)
{
    struct Case {
        double a, x;
        double p, q;
    };
    // a x = 0: the limits.
    const Case limits[] = {{3.0, 0.0, 0.0, 1.0}, {0.0, 2.0, 1.0, 0.0}, {1e-200, 1e-200, 0.0, 1.0}};
    for (const Case& c : limits)
        for (int ind : {0, 1, 5}) {
            const Ratio r = ratio(c.a, c.x, ind);
            EXPECT_EQ(r.p, c.p) << c.a << " " << c.x;
            EXPECT_EQ(r.q, c.q) << c.a << " " << c.x;
        }
    // Errors: ans is 2 and qans is not written. The last three are x so
    // close to a huge a that no method resolves them: at x = a, just above a
    // in Temme's general form, and just above a in the exponent test.
    const double just_above = 1.0 + DBL_EPSILON;
    const Case errors[] = {{-1.0, 2.0, 0, 0},       {2.0, -1.0, 0, 0},  {0.0, 0.0, 0, 0},
                           {1e30, 1e30, 0, 0},      {1e30, 1e30 * just_above, 0, 0},
                           {1e300, 1e300 * just_above, 0, 0}};
    for (const Case& c : errors) {
        const Ratio r = ratio(c.a, c.x, 0);
        EXPECT_EQ(r.p, 2.0) << c.a << " " << c.x;
        EXPECT_EQ(r.q, -1.0) << c.a << " " << c.x;
    }
    // Underflow of the prefactor for a < 1, far in the upper tail.
    const Ratio far = ratio(0.7, 800.0, 0);
    EXPECT_EQ(far.p, 1.0);
    EXPECT_EQ(far.q, 0.0);
}

// ind 0 and 1 select the first two levels, every other value the third.
TEST(Gratio, LevelChosenByInd)
{
    const double points[][2] = {{12.0, 15.0}, {5.0, 12.0}, {15.0, 16.0}, {0.3, 0.5}, {7.3, 9.0}};
    for (const auto& pt : points) {
        const Ratio third = ratio(pt[0], pt[1], 2);
        for (int ind : {-1, 7, 1000}) {
            const Ratio r = ratio(pt[0], pt[1], ind);
            EXPECT_EQ(r.p, third.p) << ind;
            EXPECT_EQ(r.q, third.q) << ind;
        }
    }
    // The three levels differ where the coarser ones cut their sums short.
    const Ratio l1 = ratio(15.0, 16.0, 0), l2 = ratio(15.0, 16.0, 1), l3 = ratio(15.0, 16.0, 2);
    EXPECT_NE(l1.p, l2.p);
    EXPECT_NE(l2.p, l3.p);
}

TEST(Grat1, AgainstReferenceWithItsPrefactor)
{
    for (const ReferenceRow& row : rows_starting("grat1")) {
        double a = row.values[0], x = row.values[1], eps = row.values[2];
        double r = rcomp(&a, &x);
        double p = -1, q = -1;
        grat1(&a, &x, &r, &p, &q, &eps);
        EXPECT_REL_NEAR(p, row.values[3], 1e-13, row);
        EXPECT_REL_NEAR(q, row.values[4], 1e-13, row);
    }
    double a = 0.5, x = 0.0, r = 0.0, p = -1, q = -1, eps = 1e-15;
    grat1(&a, &x, &r, &p, &q, &eps);
    EXPECT_EQ(p, 0.0);
    EXPECT_EQ(q, 1.0);
    a = 0.0;
    x = 3.0;
    grat1(&a, &x, &r, &p, &q, &eps);
    EXPECT_EQ(p, 1.0);
    EXPECT_EQ(q, 0.0);
}

// Each row names the start the routine takes; those that need no iteration
// report ierr 0, the others the number of gratio evaluations.
TEST(Gaminv, EveryStartAgainstReference)
{
    for (const ReferenceRow& row : rows_starting("gaminv.")) {
        const double a = row.values[0], q = row.values[1], x0 = row.values[2];
        const Inverse r = inverse(a, 1.0 - q, q, x0);
        EXPECT_REL_NEAR(r.x, row.values[3], 2e-10, row);
        const bool direct = row.name.find("exact") != std::string::npos || row.name == "gaminv.a_one" ||
                            row.name == "gaminv.large_a_normal_start";
        if (direct) {
            EXPECT_EQ(r.ierr, 0) << row.name;
        } else {
            EXPECT_GE(r.ierr, 1) << row.name;
            EXPECT_LE(r.ierr, 20) << row.name;
        }
    }
}

TEST(Gaminv, OutcomesOtherThanConvergence)
{
    const double xmax = DBL_MAX;
    const double tiny_q = std::ldexp(1.0, -300);
    struct Case {
        const char* what;
        double a, p, q, x0;
        int ierr;
        double x;  // NAN: not checked here
    };
    const Case cases[] = {
        {"a = 0", 0.0, 0.5, 0.5, 0.0, -2, 0.0},
        {"a < 0", -1.0, 0.5, 0.5, 0.0, -2, 0.0},
        {"p + q = 1.1", 2.0, 0.6, 0.5, 0.0, -4, 0.0},
        {"p = 0", 2.0, 0.0, 1.0, 0.0, 0, 0.0},
        {"q = 0", 2.0, 1.0, 0.0, 0.0, 0, xmax},
        {"start underflows", 1e-3, 0.25, 0.75, 0.0, -3, 0.0},
        {"20 iterations", 1e-6, 1.0 - tiny_q, tiny_q, 50.0, -6, NAN},
        {"iterate not positive", 5.0, 0.25, 0.75, 200.0, -7, NAN},
        {"p below 1e10 xmin", 5.0, 1e-300, 1.0, 1.0, -8, 1.0},
        {"q below 1e10 xmin", 5.0, 1.0, 1e-300, 1.0, -8, 1.0},
        {"Q at the iterate is 0", 5.0, 0.75, 0.25, 1000.0, -8, 1000.0},
        {"x at a huge a", 1e22, 0.5, 0.5, 1e22, -8, 1e22},
    };
    for (const Case& c : cases) {
        const Inverse r = inverse(c.a, c.p, c.q, c.x0);
        EXPECT_EQ(r.ierr, c.ierr) << c.what;
        if (!std::isnan(c.x)) {
            EXPECT_EQ(r.x, c.x) << c.what;
        }
    }
    // After 20 iterations x holds the last iterate, still short of the root.
    const Inverse creep = inverse(1e-6, 1.0 - tiny_q, tiny_q, 50.0);
    EXPECT_GT(creep.x, 50.0);
    EXPECT_LT(creep.x, 200.0);
    // A non-positive iterate.
    EXPECT_LE(inverse(5.0, 0.25, 0.75, 200.0).x, 0.0);
}

TEST(Gaminv, ExactStarts)
{
    // a = 1 is the exponential distribution.
    EXPECT_EQ(inverse(1.0, 0.5, 0.5, 0.0).x, -std::log(0.5));
    double minus_p = -0.0625;
    EXPECT_EQ(inverse(1.0, 0.0625, 0.9375, 0.0).x, -alnrel(&minus_p));
    // A given start is iterated from: a start at the root still takes one
    // evaluation.
    const Inverse at_root = inverse(5.0, 0.25, 0.75, inverse(5.0, 0.25, 0.75, 0.0).x);
    EXPECT_EQ(at_root.ierr, 1);
}

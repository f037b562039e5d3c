// The eleven entry points: tails against exact references, every inverse
// direction giving its argument back, and every argument check, failed
// search and closed-form failure with its status and bound.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "entry_points.h"
#include "reference_table.h"

namespace {

const char* const distributions[] = {"bet", "bin", "chi", "chn", "f", "fnc",
                                     "gam", "nbn", "nor", "poi", "t"};

bool noncentral(const std::string& dist) { return dist == "chn" || dist == "fnc"; }

// Where `which` puts its result: the quantity's index, and for the pairs the
// index of the partner (else -1).
struct Sought {
    int index, partner;
};

Sought sought(const std::string& dist, int which)
{
    if (dist == "bet")
        return which == 2 ? Sought{2, 3} : Sought{which + 1, -1};
    if ((dist == "bin" || dist == "nbn") && which == 4)
        return {4, 5};
    return {which, -1};
}

Quantities quantities(const ReferenceRow& row)
{
    Quantities v{};
    for (size_t i = 0; i < row.values.size() && i < v.size(); ++i)
        v[i] = row.values[i];
    return v;
}

std::vector<ReferenceRow> entry_rows()
{
    std::vector<ReferenceRow> rows;
    const auto all = load_reference("cdf.txt");
    for (const char* dist : distributions)
        for (const ReferenceRow& r : rows_named(all, dist))
            rows.push_back(r);
    return rows;
}

}  // namespace

// which = 1 against the exact tails. The noncentral series end at a relative
// term size of 1e-5 (chi-square) and 1e-4 (F).
TEST(EntryPoints, TailsMatchReference)
{
    const auto rows = entry_rows();
    ASSERT_EQ(rows.size(), 54u);
    for (const ReferenceRow& row : rows) {
        Quantities v = quantities(row);
        v[0] = v[1] = -1;
        const EntryResult r = call_entry(row.name, 1, v);
        EXPECT_EQ(r.status, 0) << row.name << " line " << row.line;
        if (noncentral(row.name)) {
            // Absolute: the upper tail is 1 minus the lower.
            const double tol = row.name == "chn" ? 3e-5 : 3e-4;
            EXPECT_NEAR(r.v[0], row.values[0], tol) << row.name << " line " << row.line;
            EXPECT_NEAR(r.v[1], row.values[1], tol) << row.name << " line " << row.line;
            EXPECT_LE(relative_error(r.v[0], row.values[0]), tol) << row.name << " line " << row.line;
        } else {
            EXPECT_REL_NEAR(r.v[0], row.values[0], 1e-12, row);
            EXPECT_REL_NEAR(r.v[1], row.values[1], 1e-12, row);
        }
    }
}

// The F tails are not monotone in the degrees of freedom: an inverse there
// may have no answer in the range, when the tail lies on the same side of
// the target at both range ends.
bool df_direction_of_f(const std::string& dist, int which)
{
    return (dist == "f" || dist == "fnc") && (which == 3 || which == 4);
}

// The search function of `which` at the value `at` of the sought quantity.
double search_function(const std::string& dist, int which, Quantities in, double at)
{
    in[sought(dist, which).index] = at;
    const EntryResult r = call_entry(dist, 1, in);
    const bool lower = noncentral(dist) || in[0] <= in[1];
    return lower ? r.v[0] - in[0] : r.v[1] - in[1];
}

// Every inverse direction of every entry point, from tails computed by
// which = 1, gives the argument back to the search's relative tolerance (the
// closed forms to their own accuracy). The far-tail rows need the tail
// choice: with q tiny and p rounded to 1, only the upper tail determines the
// answer.
TEST(EntryPoints, EveryInverseGivesTheArgumentBack)
{
    int recovered = 0;
    for (const ReferenceRow& row : entry_rows()) {
        Quantities v = quantities(row);
        const EntryResult forward = call_entry(row.name, 1, v);
        ASSERT_EQ(forward.status, 0);
        for (int which = 2; which <= largest_which(row.name); ++which) {
            const Sought s = sought(row.name, which);
            Quantities in = forward.v;
            in[s.index] = 0.375;  // any value: the entry point overwrites it
            if (s.partner >= 0)
                in[s.partner] = 0.375;
            const EntryResult r = call_entry(row.name, which, in);
            const std::string what = row.name + " which " + std::to_string(which) + " line " +
                                     std::to_string(row.line);
            if ((r.status == 1 || r.status == 2) && df_direction_of_f(row.name, which)) {
                EXPECT_EQ(r.bound, r.status == 1 ? 1e-300 : 1e300) << what;
                const double at_small = search_function(row.name, which, forward.v, 1e-300);
                const double at_big = search_function(row.name, which, forward.v, 1e300);
                EXPECT_GT(at_small * at_big, 0) << what;
                continue;
            }
            ++recovered;
            EXPECT_EQ(r.status, 0) << what << " bound " << r.bound;
            if (s.partner < 0) {
                EXPECT_LE(relative_error(r.v[s.index], forward.v[s.index]), 2e-8)
                    << what << ": got " << r.v[s.index] << ", expected " << forward.v[s.index];
                continue;
            }
            // The member searched on is the one of the matched tail; its
            // partner is 1 minus it.
            const bool lower = forward.v[0] <= forward.v[1];
            const int member = lower ? s.index : s.partner;
            const int partner = lower ? s.partner : s.index;
            EXPECT_LE(relative_error(r.v[member], forward.v[member]), 2e-8)
                << what << ": got " << r.v[member] << ", expected " << forward.v[member];
            EXPECT_EQ(r.v[partner], 1.0 - r.v[member]) << what;
        }
    }
    EXPECT_GE(recovered, 140);  // all but a few F degrees of freedom
}

// The quantiles of the reference tails themselves (not the library's own),
// for the central distributions: inverse and forward agree with the exact
// values.
TEST(EntryPoints, QuantilesOfExactTails)
{
    for (const ReferenceRow& row : entry_rows()) {
        if (noncentral(row.name))
            continue;
        const Sought s = sought(row.name, 2);
        Quantities in = quantities(row);
        in[s.index] = 0.375;
        if (s.partner >= 0)
            in[s.partner] = 0.375;
        const EntryResult r = call_entry(row.name, 2, in);
        ASSERT_EQ(r.status, 0) << row.name << " line " << row.line;
        const bool lower = row.values[0] <= row.values[1];
        const int member = s.partner < 0 || lower ? s.index : s.partner;
        EXPECT_REL_NEAR(r.v[member], row.values[member], 1e-7, row);
    }
}

namespace {

// One call and the status and bound it must give.
struct Case {
    const char* dist;
    int which;
    Quantities v;
    int status;
    double bound;
};

void expect_outcome(const Case& c)
{
    const EntryResult r = call_entry(c.dist, c.which, c.v);
    EXPECT_EQ(r.status, c.status) << c.dist << " which " << c.which;
    if (c.status != 0 && c.status != 10) {
        EXPECT_EQ(r.bound, c.bound) << c.dist << " which " << c.which;
    }
    // A rejected call writes nothing but status and bound.
    if (c.status < 0 || c.status == 3 || c.status == 4 || c.status == 10) {
        for (size_t i = 0; i < c.v.size(); ++i)
            EXPECT_TRUE(r.v[i] == c.v[i] || (std::isnan(r.v[i]) && std::isnan(c.v[i])))
                << c.dist << " which " << c.which << " wrote argument " << i + 2;
    }
}

const double one_below = 1.0 - 1.0e-16;  // the largest double below 1
const double not_a_number = std::nan("");

}  // namespace

TEST(EntryPoints, WhichOutOfRange)
{
    for (const char* dist : distributions) {
        expect_outcome({dist, 0, {0.3, 0.7, 1, 1, 0.5, 0.5}, -1, 1});
        expect_outcome({dist, -3, {0.3, 0.7, 1, 1, 0.5, 0.5}, -1, 1});
        const int top = largest_which(dist);
        expect_outcome({dist, top + 1, {0.3, 0.7, 1, 1, 0.5, 0.5}, -1, double(top)});
    }
}

// Every range test with its status and bound, in the order the checks are
// made; the quantity being computed is not tested.
TEST(EntryPoints, ArgumentChecks)
{
    const Case cases[] = {
        // beta: p q x y a b
        {"bet", 2, {-0.1, 0.7, 0.25, 0.75, 2, 3}, -2, 0},
        {"bet", 2, {1.1, 0.7, 0.25, 0.75, 2, 3}, -2, 1},
        {"bet", 3, {0.3, -0.1, 0.25, 0.75, 2, 3}, -3, 0},
        {"bet", 3, {0.3, 1.5, 0.25, 0.75, 2, 3}, -3, 1},
        {"bet", 1, {9, 9, -0.25, 0.75, 2, 3}, -4, 0},
        {"bet", 1, {9, 9, 1.25, 0.75, 2, 3}, -4, 1},
        {"bet", 1, {9, 9, 0.25, -0.75, 2, 3}, -5, 0},
        {"bet", 4, {0.3, 0.7, 0.25, 1.75, 2, 3}, -5, 1},
        {"bet", 1, {9, 9, 0.25, 0.75, 0, 3}, -6, 0},
        {"bet", 1, {9, 9, 0.25, 0.75, 2, -3}, -7, 0},
        {"bet", 2, {0.3, 0.7, 7, 7, 2, 3}, 0, 0},    // x, y sought: not tested
        {"bet", 3, {0.3, 0.7, 0.25, 0.75, -2, 3}, 0, 0},  // a sought
        {"bet", 2, {1, 0, 0.25, 0.75, 2, 3}, 0, 0},  // q = 0 accepted
        {"bet", 2, {0.3, 0.71, 0.25, 0.75, 2, 3}, 3, 1},
        {"bet", 3, {0.3, 0.6, 0.25, 0.75, 2, 3}, 3, 1},
        {"bet", 1, {9, 9, 0.25, 0.76, 2, 3}, 4, 1},
        {"bet", 3, {0.3, 0.7, 0.25, 0.7, 2, 3}, 4, 1},
        // binomial: p q s xn pr ompr; xn is tested before s
        {"bin", 2, {-0.1, 0.7, 3, 10, 0.25, 0.75}, -2, 0},
        {"bin", 2, {0.3, 1.1, 3, 10, 0.25, 0.75}, -3, 1},
        {"bin", 1, {9, 9, -1, 0, 0.25, 0.75}, -5, 0},
        {"bin", 1, {9, 9, -1, 10, 0.25, 0.75}, -4, 0},
        {"bin", 1, {9, 9, 11, 10, 0.25, 0.75}, -4, 10},
        {"bin", 3, {0.3, 0.7, 11, 10, 0.25, 0.75}, 0, 0},  // only s >= 0 with xn sought
        {"bin", 2, {0.3, 0.7, -1, 0, 0.25, 0.75}, -5, 0},  // s sought: xn still tested
        {"bin", 1, {9, 9, 3, 10, -0.25, 0.75}, -6, 0},
        {"bin", 1, {9, 9, 3, 10, 0.25, 1.75}, -7, 1},
        {"bin", 2, {1, 0, 3, 10, 0.25, 0.75}, 0, 0},  // q = 0 accepted
        {"bin", 2, {0.3, 0.71, 3, 10, 0.25, 0.75}, 3, 1},
        {"bin", 2, {0.3, 0.7, 3, 10, 0.25, 0.76}, 4, 1},
        {"bin", 4, {0.3, 0.7, 3, 10, 0.25, 0.76}, 0, 0},  // pair sought: no sum test
        // chi-square: p q x df
        {"chi", 2, {-0.5, 0.7, 2, 3}, -2, 0},
        {"chi", 2, {1, 0, 2, 3}, -3, 0},
        {"chi", 2, {0.3, 1.2, 2, 3}, -3, 1},
        {"chi", 1, {9, 9, -2, 3}, -4, 0},
        {"chi", 1, {9, 9, 2, 0}, -5, 0},
        {"chi", 3, {0.3, 0.71, 2, 3}, 3, 1},
        {"chi", 2, {0, 1, 2, 3}, 0, 0},  // p = 0 accepted
        // noncentral chi-square: p x df pnonc; q and the sum not tested
        {"chn", 2, {1, 0, 2, 3, 1}, -2, one_below},
        {"chn", 2, {-0.1, 0, 2, 3, 1}, -2, 0},
        {"chn", 2, {one_below, -5, 2, 3, 1}, 2, 1e300},  // q not tested
        {"chn", 2, {0.999, -5, 2, 3, 1}, 0, 0},
        {"chn", 2, {0.3, 0.9, 2, 3, 1}, 0, 0},
        {"chn", 1, {9, 9, -2, 3, 1}, -4, 0},
        {"chn", 1, {9, 9, 2, 0, 1}, -5, 0},
        {"chn", 1, {9, 9, 2, 3, -1}, -6, 0},
        // F: p q f dfn dfd
        {"f", 2, {1.1, 0.7, 1, 3, 7}, -2, 1},
        {"f", 2, {1, 0, 1, 3, 7}, -3, 0},
        {"f", 1, {9, 9, -1, 3, 7}, -4, 0},
        {"f", 1, {9, 9, 1, 0, 7}, -5, 0},
        {"f", 1, {9, 9, 1, 3, -7}, -6, 0},
        {"f", 4, {0.3, 0.69, 1, 3, 7}, 3, 1},
        // noncentral F: p f dfn dfd pnonc
        {"fnc", 3, {1, 0.7, 1, 3, 7, 1}, -2, one_below},
        {"fnc", 1, {9, 9, -1, 3, 7, 1}, -4, 0},
        {"fnc", 1, {9, 9, 1, -3, 7, 1}, -5, 0},
        {"fnc", 1, {9, 9, 1, 3, 0, 1}, -6, 0},
        {"fnc", 1, {9, 9, 1, 3, 7, -1}, -7, 0},
        {"fnc", 2, {0.3, 0.3, 1, 3, 7, 1}, 0, 0},
        // gamma: p q x shape scale
        {"gam", 2, {-0.3, 0.7, 2, 2, 1}, -2, 0},
        {"gam", 2, {1, 0, 2, 2, 1}, -3, 0},
        {"gam", 1, {9, 9, -2, 2, 1}, -4, 0},
        {"gam", 1, {9, 9, 2, 0, 1}, -5, 0},
        {"gam", 1, {9, 9, 2, 2, 0}, -6, 0},
        {"gam", 3, {0.3, 0.71, 2, 2, 1}, 3, 1},
        // negative binomial: p q s xn pr ompr
        {"nbn", 2, {1.3, 0.7, 3, 5, 0.5, 0.5}, -2, 1},
        {"nbn", 2, {1, 0, 3, 5, 0.5, 0.5}, -3, 0},
        {"nbn", 1, {9, 9, -3, 5, 0.5, 0.5}, -4, 0},
        {"nbn", 1, {9, 9, 3, -5, 0.5, 0.5}, -5, 0},
        {"nbn", 1, {9, 9, 3, 0, 0.5, 0.5}, 0, 0},  // xn = 0 accepted
        {"nbn", 1, {9, 9, 3, 5, 1.5, 0.5}, -6, 1},
        {"nbn", 1, {9, 9, 3, 5, 0.5, -0.5}, -7, 0},
        {"nbn", 2, {0.3, 0.71, 3, 5, 0.5, 0.5}, 3, 1},
        {"nbn", 3, {0.3, 0.7, 3, 5, 0.5, 0.51}, 4, 1},
        // normal: p q x mean sd; p and q (0, 1], the sum, then sd
        {"nor", 2, {0, 1, 1, 0, 1}, -2, 0},
        {"nor", 2, {1.2, 1, 1, 0, 1}, -2, 1},
        {"nor", 2, {1, 0, 1, 0, 1}, -3, 0},
        {"nor", 2, {0.3, 0.8, 1, 0, 0}, 3, 1},
        {"nor", 2, {0.3, 0.7, 1, 0, 0}, -6, 0},
        {"nor", 1, {9, 9, 1, 0, -1}, -6, 0},
        {"nor", 3, {0.3, 0.7, 1, not_a_number, 1}, 0, 0},  // mean sought; x never tested
        {"nor", 2, {0.3, 0.7, 1, not_a_number, 1}, 0, 0},  // a NaN passes every test
        // Poisson: p q s xlam
        {"poi", 2, {0.3, 0, 3, 2}, -3, 0},
        {"poi", 1, {9, 9, -3, 2}, -4, 0},
        {"poi", 1, {9, 9, 3, -2}, -5, 0},
        {"poi", 1, {9, 9, 3, 0}, 0, 0},  // xlam = 0 accepted
        {"poi", 3, {0.35, 0.7, 3, 2}, 3, 1},
        // t: p q t df; t never tested
        {"t", 2, {0, 1, 1, 3}, -2, 0},
        {"t", 2, {1, 0, 1, 3}, -3, 0},
        {"t", 1, {9, 9, 1, 0}, -5, 0},
        {"t", 1, {9, 9, -1e308, 3}, 0, 0},
        {"t", 2, {0.3, 0.69, 1, 3}, 3, 1},
    };
    for (const Case& c : cases)
        expect_outcome(c);
}

// Searches whose answer lies outside the search range report which side
// and the range end.
TEST(EntryPoints, FailedSearches)
{
    const Case cases[] = {
        // noncentrality below 0 (the central tail at x is already below p)
        {"chn", 4, {0.9, 0.1, 5, 3, 0}, 1, 0},
        // noncentrality above 1e4
        {"chn", 4, {0.01, 0.99, 1e4, 3, 0}, 2, 1e4},
        {"fnc", 5, {0.5, 0.5, 1e4, 3, 7, 0}, 2, 1e4},
        // the t tail at 1 never falls to 0.1 (the normal tail is 0.159)
        {"t", 3, {0.9, 0.1, 1, 0}, 2, 1e10},
        // fewer than 0 successes: the tail at s = 0 is already above p
        {"bin", 2, {0.01, 0.99, 0, 10, 0.3, 0.7}, 1, 0},
        {"poi", 2, {1e-5, 1 - 1e-5, 0, 5}, 1, 0},
        // x = 0: every df gives the tail 0
        {"chi", 3, {0.3, 0.7, 0, 0}, 1, 1e-300},
        // the F upper tail at 2.5 rises and falls with dfn: below q at
        // both ends
        {"f", 3, {0.85649054372106082, 0.14350945627893921, 2.5, 0, 7}, 2, 1e300},
        // s = xn: the tail is 1 for every success probability
        {"bin", 4, {0.5, 0.5, 10, 10, 0, 0}, 2, 1},
        {"bin", 4, {0.7, 0.3, 10, 10, 0, 0}, 2, 1},
        // function values that are not numbers: no sign change in the final
        // bracket and no direction, reported as below the range
        {"bet", 2, {0.3, 0.7, 0.5, 0.5, not_a_number, 3}, 1, 0},
    };
    for (const Case& c : cases)
        expect_outcome(c);
}

// Closed forms without a positive finite answer report failure instead of a
// negative, infinite or meaningless parameter.
TEST(EntryPoints, ClosedFormsWithoutPositiveFiniteAnswer)
{
    const Case cases[] = {
        {"nor", 4, {0.7, 0.3, 1, 0, 0}, 0, 0},
        {"nor", 4, {0.7, 0.3, -1, 0, 0}, 1, 0},       // would be negative
        {"nor", 4, {0.7, 0.3, 2, 2, 0}, 1, 0},        // would be 0
        {"nor", 4, {0.5, 0.5, 1, 0, 0}, 2, DBL_MAX},  // variate 0: sd infinite
        {"nor", 4, {0.5, 0.5, 1, 1, 0}, 2, DBL_MAX},
        {"gam", 4, {0.3, 0.7, 2, 2, 0}, 0, 0},
        {"gam", 4, {0.3, 0.7, 0, 2, 0}, 2, DBL_MAX},  // quantile / 0
        {"gam", 4, {0, 1, 0, 2, 0}, 1, 0},            // 0 / 0
        {"gam", 4, {0, 1, 2, 2, 0}, 1, 0},            // scale 0
    };
    for (const Case& c : cases)
        expect_outcome(c);
    const EntryResult ok = call_entry("nor", 4, {0.7, 0.3, 1, 0, 0});
    EXPECT_NEAR(ok.v[4], 1 / 0.52440051270804078, 1e-14);
}

// The incomplete gamma ratio fails at a = x above about 7e28 (its lower tail
// comes back as 2): status 10 with nothing stored, in either tail; and the
// gamma inverse's own error (p + q off 1 by more than its epsilon, though
// within the sum test's 3 epsilon).
TEST(EntryPoints, IncompleteGammaErrors)
{
    const Case cases[] = {
        {"chi", 1, {9, 9, 2e30, 2e30}, 10, 0},
        {"gam", 1, {9, 9, 1e30, 1e30, 1}, 10, 0},
        {"gam", 1, {9, 9, 5e29, 1e30, 2}, 10, 0},
        {"chi", 2, {0.3, 0.7, 0, 1e300}, 10, 0},   // second request: x = 1e300
        {"chi", 2, {0.7, 0.3, 0, 1e300}, 10, 0},   // upper tail matched
        {"chi", 3, {0.3, 0.7, 1e300, 0}, 10, 0},
        {"gam", 3, {0.3, 0.7, 1e300, 0, 1}, 10, 0},
        {"gam", 3, {0.7, 0.3, 1e300, 0, 1}, 10, 0},
        {"gam", 2, {0.3, 0.7 + 4.5e-16, 0, 2, 1}, 10, 0},
    };
    for (const Case& c : cases) {
        const EntryResult r = call_entry(c.dist, c.which, c.v);
        EXPECT_EQ(r.status, 10) << c.dist << " which " << c.which << " p " << c.v[0];
        if (c.which == 1) {
            EXPECT_EQ(r.v, c.v) << c.dist;
        }
    }
}

// Start values outside the search range are moved into it: no stop for a
// binomial s with fewer than 5 trials, or a t quantile whose start value
// overflows.
TEST(EntryPoints, StartValuesOutsideTheRangeDoNotStop)
{
    const EntryResult f = call_entry("bin", 1, {0, 0, 1, 3, 0.25, 0.75});
    ASSERT_EQ(f.status, 0);
    Quantities in = f.v;
    in[2] = 0;
    const EntryResult s = call_entry("bin", 2, in);
    EXPECT_EQ(s.status, 0);
    EXPECT_NEAR(s.v[2], 1, 2e-8);

    // With df this small both tails stay within 1e-77 of one half out to
    // |t| = 1e300 (they fall like |t|^-df): p = 0.5 is found; for a quarter
    // the tail is the same double at both ends of the range, so it counts
    // as not increasing and as above the target at the upper end.
    for (double df : {1e-80, 1e-200}) {
        const EntryResult half = call_entry("t", 2, {0.5, 0.5, 0, df});
        EXPECT_EQ(half.status, 0) << df;
        const EntryResult back = call_entry("t", 1, {0, 0, half.v[2], df});
        EXPECT_NEAR(back.v[0], 0.5, 1e-8) << df;
        for (double p : {0.25, 0.75}) {
            const EntryResult r = call_entry("t", 2, {p, 1 - p, 0, df});
            EXPECT_EQ(r.status, 2) << df << " " << p;
            EXPECT_EQ(r.bound, 1e300) << df << " " << p;
        }
    }
}

namespace {

// The quantities of a row that starts with `skip` numbers before them.
Quantities quantities_after(const ReferenceRow& row, size_t skip)
{
    Quantities v{};
    for (size_t i = skip; i < row.values.size() && i - skip < v.size(); ++i)
        v[i - skip] = row.values[i];
    return v;
}

// Calls `which` with the sought quantity unknown and checks it against the
// row's exact answer (the member searched on, for a pair).
void expect_answer(const std::string& dist, int which, const Quantities& exact, double tol,
                   const ReferenceRow& row)
{
    const Sought s = sought(dist, which);
    Quantities in = exact;
    in[s.index] = 0.375;
    if (s.partner >= 0)
        in[s.partner] = 0.375;
    const EntryResult r = call_entry(dist, which, in);
    const std::string what = dist + " which " + std::to_string(which) + " line " + std::to_string(row.line);
    ASSERT_EQ(r.status, 0) << what << " bound " << r.bound;
    const bool lower = noncentral(dist) || exact[0] <= exact[1];
    const int member = s.partner < 0 || lower ? s.index : s.partner;
    EXPECT_LE(relative_error(r.v[member], exact[member]), tol)
        << what << ": got " << r.v[member] << ", expected " << exact[member];
    if (s.partner >= 0) {
        const int partner = member == s.index ? s.partner : s.index;
        EXPECT_EQ(r.v[partner], 1.0 - r.v[member]) << what;
    }
}

}  // namespace

// Targets of 1e-200 and 1e-300 on either tail, for every entry point that
// searches, and t quantiles beyond |t| = 1.34e154 (where t^2 overflows): the
// function values the zero finder compares are that small. The central
// answers come to the searches' relative tolerance; the noncentral ones as
// close as their series allow (a relative error of eps in the tail moves
// the answer by eps over the tail's logarithmic slope, about 25 to 600 here).
TEST(EntryPoints, FarTargets)
{
    const auto all = load_reference("cdf.txt");
    size_t rows = 0;
    for (const char* dist : distributions) {
        for (const ReferenceRow& row : rows_named(all, std::string("far_") + dist)) {
            ++rows;
            const double tol = std::string(dist) == "chn" ? 1e-6 : std::string(dist) == "fnc" ? 1e-5 : 2e-8;
            expect_answer(dist, static_cast<int>(row.values[0]), quantities_after(row, 1), tol, row);
        }
    }
    EXPECT_EQ(rows, 59u);
}

// Lower tails far below the centre of the Poisson weights (x or f small
// beside df + pnonc), drawn at random: 100 of each distribution between
// 1e-20 and the smallest normal double. The searches for x and for the
// noncentrality give the argument back.
TEST(EntryPoints, FarLowerNoncentralTailsGiveTheirArgumentsBack)
{
    std::mt19937_64 draws(25);
    const auto log_uniform = [&draws](double lo, double hi) {
        const double u = static_cast<double>(draws() >> 11) * 0x1.0p-53;
        return std::exp(std::log(lo) + u * (std::log(hi) - std::log(lo)));
    };
    for (const char* name : {"chn", "fnc"}) {
        const std::string dist = name;
        const bool f = dist == "fnc";
        int kept = 0;
        while (kept < 100) {
            // p q x df pnonc, or p q f dfn dfd pnonc
            Quantities v{};
            v[2] = log_uniform(1e-3, 10.0);
            v[3] = log_uniform(0.5, 20.0);
            v[4] = f ? log_uniform(0.5, 50.0) : log_uniform(10.0, 2000.0);
            v[5] = f ? log_uniform(10.0, 2000.0) : 0.0;
            const EntryResult forward = call_entry(dist, 1, v);
            ASSERT_EQ(forward.status, 0);
            if (!(forward.v[0] < 1e-20 && forward.v[0] >= DBL_MIN))
                continue;
            ++kept;
            for (const int which : {2, f ? 5 : 4}) {
                Quantities in = forward.v;
                in[which] = 0.375;  // any value: the entry point overwrites it
                const EntryResult r = call_entry(dist, which, in);
                const std::string what = dist + " which " + std::to_string(which) + " at " +
                                         std::to_string(v[2]) + " " + std::to_string(v[3]) + " " +
                                         std::to_string(v[4]) + " " + std::to_string(v[5]);
                EXPECT_EQ(r.status, 0) << what;
                EXPECT_LE(relative_error(r.v[which], forward.v[which]), 1e-6)
                    << what << ": got " << r.v[which];
            }
        }
    }
}

// The noncentral F's dfn at f = 0.5, dfd = 10: the lower tail falls from
// e^(-pnonc/2) at dfn -> 0 to about 0.029 as dfn grows, so every p between
// has an answer. The search first asks for the tail at dfn = 1e-300. The
// tail's logarithmic slope in dfn is about -0.5, so the series' error of up
// to a few times 1e-4 of the tail moves the answer by up to about twice
// that.
TEST(EntryPoints, NoncentralFNumeratorDegreesOfFreedom)
{
    const auto rows = rows_named(load_reference("cdf.txt"), "fnc_dfn");
    ASSERT_EQ(rows.size(), 6u);
    for (const ReferenceRow& row : rows)
        expect_answer("fnc", 3, quantities_after(row, 0), 1e-3, row);
}

// The E-M estimation on data sets built by hand: closed-form single-class
// fits, progress marks, the state it leaves behind, missing genotypes, and
// many loci (unit likelihoods far below the smallest double). The fit that
// no class can explain ends the run; its test runs the whole program.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "crandom.h"
#include "hand_model.h"
#include "lca.h"
#include "lcg.h"
#include "output.h"

namespace {

// One E-M fit of a hand-built model: REPEAT `repeats`, the generator seeded
// with `seed`, and what the fit writes on both streams kept.
struct Fit {
    Output out;
    std::string stdout_text;
    std::string stderr_text;

    Fit(HandModel& m, int repeats, unsigned long seed) : out(m.par, m.lp)
    {
        m.par.repeat = repeats;
        CRandom::srand(seed);
        CaptureStreams cap;
        LCA(m.par, m.lp, m.data, out);
        stdout_text = cap.stdout_text();
        stderr_text = cap.stderr_text();
    }
};

// The single-class log-likelihood in closed form: at every locus each
// genotype has its Hardy-Weinberg probability under the sample frequencies
// (complete diploid data).
double single_class_ll(const std::vector<std::vector<Codes>>& g)
{
    const std::size_t n = g.size();
    double ll = 0.0;
    for (std::size_t l = 0; l < g[0].size(); ++l) {
        std::vector<double> count(64, 0.0);
        for (const auto& row : g) {
            count[row[l][0]] += 1;
            count[row[l][1]] += 1;
        }
        for (const auto& row : g) {
            const double p1 = count[row[l][0]] / (2.0 * n);
            const double p2 = count[row[l][1]] / (2.0 * n);
            ll += std::log(row[l][0] == row[l][1] ? p1 * p2 : 2 * p1 * p2);
        }
    }
    return ll;
}

// n individuals at L loci with `alleles` observed codes each, drawn from
// one of two populations: individual i belongs to population i % 2. The
// populations favour opposite ends of the code range.
std::vector<std::vector<Codes>> two_populations(int n, int L, int alleles, std::uint32_t seed)
{
    Lcg rng(seed);
    std::vector<std::vector<Codes>> g(static_cast<std::size_t>(n), std::vector<Codes>(static_cast<std::size_t>(L)));
    for (int l = 0; l < L; ++l) {
        for (int i = 0; i < n; ++i) {
            Codes c{};
            for (int& a : c) {
                const double x = rng.next();
                // Population 0 leans to the low codes, population 1 to the high.
                const int skewed = static_cast<int>(alleles * x * x);
                a = 3 + (i % 2 == 0 ? skewed : alleles - 1 - skewed);
            }
            if (c[0] > c[1]) std::swap(c[0], c[1]);
            g[i][l] = c;
        }
    }
    // Codes in use must run from 3 without gaps at every locus: put every
    // code into the first individual's alleles where one is missing.
    for (int l = 0; l < L; ++l) {
        std::vector<bool> seen(static_cast<std::size_t>(alleles + 3), false);
        for (const auto& row : g) seen[row[l][0]] = seen[row[l][1]] = true;
        int next = 3;
        std::vector<int> renumber(static_cast<std::size_t>(alleles + 3), 0);
        for (int c = 3; c < alleles + 3; ++c)
            if (seen[c]) renumber[c] = next++;
        for (auto& row : g) {
            row[l][0] = renumber[row[l][0]];
            row[l][1] = renumber[row[l][1]];
        }
    }
    return g;
}

}  // namespace

TEST(Lca, SingleClassFitIsClosedForm)
{
    // Locus 1: frequencies 1/2, 1/2; locus 2: 7/8, 1/8. By hand:
    // 2 ln 0.25 + 2 ln 0.5 + 3 ln (49/64) + ln (14/64) = -6.479897192851.
    HandModel m({{{3, 3}, {3, 3}}, {{3, 4}, {3, 3}}, {{4, 4}, {3, 4}}, {{3, 4}, {3, 3}}}, 1);
    const Fit fit(m, 3, 12345678);
    const Output& out = fit.out;

    EXPECT_NEAR(out.bestLL, -6.479897192851, 1e-11);
    // The first M step reaches the estimates; the second iteration confirms.
    EXPECT_EQ(out.iterations, 2);
    EXPECT_DOUBLE_EQ(out.prior[1], 1.0);
    EXPECT_DOUBLE_EQ(out.freq[1][1][3], 0.5);
    EXPECT_DOUBLE_EQ(out.freq[2][1][3], 0.875);
    EXPECT_DOUBLE_EQ(out.freq[2][1][4], 0.125);
    EXPECT_DOUBLE_EQ(out.freq[1][1][1], 1.0);
    EXPECT_DOUBLE_EQ(out.freq[1][1][2], 1.0);
    EXPECT_EQ(m.lp.npar, 2);
    EXPECT_EQ(m.lp.indclass, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(fit.stderr_text, "---*\n");
}

TEST(Lca, ProgressMarks)
{
    HandModel m({{{3, 4}}, {{3, 3}}, {{4, 4}}}, 2);
    struct Case {
        bool min, distance;
        const char* marks;
    };
    for (const Case& c : {Case{false, false, "----|----|*\n"}, Case{true, false, ""}, Case{false, true, ""}}) {
        m.par.min = c.min;
        m.par.distance = c.distance;
        const Fit fit(m, 10, 7);
        EXPECT_EQ(fit.stderr_text, c.marks);
        EXPECT_EQ(fit.stdout_text, "");
    }
}

TEST(Lca, FreeParameters)
{
    // K = 2, P = 2, loci with 3 and 4 observed values: 1 + 2 x (2 + 3).
    HandModel m({{{3, 4}, {3, 6}}, {{5, 5}, {4, 5}}}, 2);
    const Fit fit(m, 1, 1);
    EXPECT_EQ(m.lp.npar, 11);
}

TEST(Lca, LeavesTheLastRepeatInTheModel)
{
    HandModel m({{{3, 4}, {3, 3}}, {{3, 3}, {1, 1}}, {{4, 4}, {3, 4}}, {{3, 4}, {4, 4}}, {{4, 4}, {3, 3}}}, 2);
    const Fit fit(m, 1, 99);
    const Output& out = fit.out;
    // One repeat: it is both the best and the last.
    for (int k = 1; k <= 2; ++k) {
        EXPECT_EQ(m.lp.prior[k], out.prior[k]);
        EXPECT_EQ(m.lp.cweight[k], 0.0);
        for (int u = 1; u <= 5; ++u) EXPECT_EQ(m.lp.post.data[k - 1][u], out.posterior.data[k - 1][u]);
        for (int l = 1; l <= 2; ++l)
            for (int a = 1; a <= 4; ++a)
                EXPECT_EQ(m.lp.classfreq.data[l - 1].data[k - 1][a], out.freq[l][k][a]);
    }
    for (int l = 1; l <= 2; ++l)
        for (int m2 = 1; m2 <= 2; ++m2) {
            EXPECT_EQ(m.lp.denom.data[l - 1][m2], 0.0);
            double qsum = 0.0;
            for (int a = 3; a <= 4; ++a) {
                EXPECT_EQ(m.lp.numer.data[l - 1].data[m2 - 1][a], 0.0);
                qsum += m.lp.sourcefreq.data[l - 1].data[m2 - 1][a];
            }
            EXPECT_NEAR(qsum, 1.0, 1e-12);
        }
    // The unit likelihoods are those of the final estimates.
    long double ll = 0.0L;
    for (int u = 1; u <= 5; ++u) ll += std::log(m.lp.unitlik[u]);
    EXPECT_NEAR(static_cast<double>(ll), out.bestLL, 1e-9);
}

TEST(Lca, SameSeedSameFit)
{
    HandModel m({{{3, 4}, {3, 3}}, {{3, 3}, {3, 4}}, {{4, 4}, {4, 4}}, {{3, 4}, {4, 4}}}, 2);
    const Fit first(m, 4, 4242);
    const Fit second(m, 4, 4242);
    EXPECT_EQ(first.out.bestLL, second.out.bestLL);
    EXPECT_EQ(first.out.prior[1], second.out.prior[1]);
}

TEST(Lca, AllMissingEndsAfterOneIteration)
{
    HandModel m({{{1, 1}, {1, 1}}, {{1, 1}, {1, 1}}, {{1, 1}, {1, 1}}}, 2);
    const Fit fit(m, 2, 5);
    EXPECT_EQ(fit.out.iterations, 1);
    EXPECT_NEAR(fit.out.bestLL, 0.0, 1e-12);
    EXPECT_EQ(m.lp.npar, 1);  // loci without an observed value have no free frequency
}

TEST(Lca, MissingGenotypesAreImputedFromTheFrequencies)
{
    // One class: a missing genotype adds 2 p(a) copies of each code a, so
    // the E-M's fixed point is the observed frequencies, 3/4 and 1/4 at
    // locus 1 (its third genotype missing) and 1/2, 1/2 at locus 2; LL =
    // ln(9/16) + ln(6/16) + ln(1/4) + ln(2/4) + ln(1/4) = -5.0219293
    // (computed by hand). The error after convergence is quadratic in the
    // distance to the fixed point.
    HandModel m({{{3, 3}, {3, 3}}, {{3, 4}, {3, 4}}, {{1, 1}, {4, 4}}}, 1);
    m.par.tol = 1e-12;
    const Fit fit(m, 1, 9);
    const Output& out = fit.out;
    EXPECT_NEAR(out.bestLL, std::log(9.0 / 16) + std::log(6.0 / 16) + std::log(0.25) + std::log(0.5) +
                                std::log(0.25), 1e-10);
    EXPECT_NEAR(out.freq[1][1][3], 0.75, 1e-6);
    EXPECT_NEAR(out.freq[1][1][4], 0.25, 1e-6);
}

TEST(Lca, ManyLociDoNotUnderflow)
{
    // 3,000 loci with up to 20 observed values each: every unit likelihood
    // lies below e^-11356, below the range of a double and of a long double.
    const auto g = two_populations(12, 3000, 20, 2024);
    HandModel m(g, 1);
    const Fit fit(m, 1, 3);
    const double expected = single_class_ll(g);
    EXPECT_LT(expected / 12, -11356.0);  // ln of the smallest long double
    EXPECT_NEAR(fit.out.bestLL, expected, 1e-9 * std::fabs(expected));
    EXPECT_EQ(fit.out.iterations, 2);
}

TEST(Lca, ManyLociTwoClassesFindThePopulations)
{
    // 3,000 biallelic loci (unit likelihoods near e^-1700): posteriors sum
    // to 1 and every individual is assigned with its population.
    const auto g = two_populations(12, 3000, 2, 77);
    HandModel m(g, 2);
    const Fit fit(m, 2, 3);
    const Output& out = fit.out;
    EXPECT_TRUE(std::isfinite(out.bestLL));
    EXPECT_LT(out.bestLL / 12, -745.0);  // each unit likelihood below the smallest double
    EXPECT_GT(out.bestLL, single_class_ll(g));
    EXPECT_NEAR(out.prior[1] + out.prior[2], 1.0, 1e-12);
    for (int u = 1; u <= 12; ++u) {
        EXPECT_NEAR(out.posterior.data[0][u] + out.posterior.data[1][u], 1.0, 1e-12);
        EXPECT_GT(std::max(out.posterior.data[0][u], out.posterior.data[1][u]), 0.999);
        EXPECT_EQ(m.lp.indclass[u - 1], m.lp.indclass[(u - 1) % 2]) << u;
    }
    EXPECT_NE(m.lp.indclass[0], m.lp.indclass[1]);
}

TEST(Lca, TraceLines)
{
    HandModel m({{{3, 4}}, {{3, 3}}, {{4, 4}}}, 2);
    m.par.tag = "q";
    struct Case {
        bool v2, v3;
        const char* opening;  // the start of standard output
    };
    for (const Case& c : {Case{true, false, "\nk:q: Information about repeat E-M convergence\nk:q:\t2\t"},
                          Case{false, true, "\nOPT:q: LL = "},
                          Case{true, true, "\nOPT:q: LL = "}}) {
        m.par.verbose2 = c.v2;
        m.par.verbose3 = c.v3;
        const std::string text = Fit(m, 2, 8).stdout_text;
        EXPECT_EQ(text.rfind(c.opening, 0), 0u) << text;
        if (c.v3) {
            EXPECT_NE(text.find(" change = "), std::string::npos);
            EXPECT_NE(text.find("   \t P(C=1)="), std::string::npos);
            // Each repeat's block ends with an empty line.
            EXPECT_EQ(text.substr(text.size() - 1), "\n");
        }
        if (c.v2 && c.v3) {
            EXPECT_NE(text.find("\nk:q: Information about repeat E-M convergence\nk:q:\t2\t"), std::string::npos);
        }
        if (c.v2) {
            EXPECT_NE(text.find("\tP(C=2)="), std::string::npos);
        }
        // Under MIN there are no trace lines.
        m.par.min = true;
        EXPECT_EQ(Fit(m, 2, 8).stdout_text, "");
        m.par.min = false;
    }
}

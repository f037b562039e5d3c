/*
 * Checks the sample statistics, the normal density and the random number helpers. Statistics are
 * compared with values worked out by hand, exactly where the arithmetic allows it and within a
 * tolerance elsewhere. The random tests first record what std::rand gives for a seed, then restart
 * the same sequence through init_rnd and expect the helpers to consume it in the same order. Both
 * sides share that one global generator, so an extra draw in between would shift the results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "cmatrix.h"
#include "cmymath.h"
#include "fatal_stop.h"
#include "matrix_values.h"

TEST(Statistics, MeanVarianceStdev)
{
    const CColVector x = vec<CColVector>({1, 2, 3, 4});
    EXPECT_EQ(mymath::mean(x), 2.5);
    // Squared deviations 2.25 + 0.25 + 0.25 + 2.25 = 5 over n - 1 = 3.
    EXPECT_DOUBLE_EQ(mymath::variance(x), 5.0 / 3);
    EXPECT_NEAR(mymath::stdev(x), 1.2909944487358056, 1e-15);
    // One observation leaves 0 / 0, since both the squared deviations and n - 1 are zero. The
    // result is NaN, not a fatal stop, and the mean of no elements behaves likewise.
    EXPECT_TRUE(std::isnan(mymath::variance(vec<CColVector>({7}))));
    EXPECT_TRUE(std::isnan(mymath::mean(CColVector(0))));
}

TEST(Statistics, CovarianceCorrelation)
{
    const CColVector x = vec<CColVector>({1, 2, 3});
    const CColVector y = vec<CColVector>({2, 4, 6});
    // Deviations (-1, 0, 1) and (-2, 0, 2): (2 + 0 + 2) / 2.
    EXPECT_EQ(mymath::covariance(x, y), 2);
    EXPECT_EQ(mymath::correlation(x, y), 1);
    EXPECT_DOUBLE_EQ(mymath::correlation(x, vec<CColVector>({3, 2, 1})), -1);
}

TEST(Statistics, LinearHypothesis)
{
    {
        // (3 - 1)^2 / 4.
        CColVector b = vec<CColVector>({3}), c = vec<CColVector>({1});
        CMatrix v = matrix({{4}}), a = matrix({{1}});
        // With d = A b - c, the statistic is d' (A V A')^-1 d; here d = 2 and A V A' = 4, giving 4
        // / 4.
        EXPECT_DOUBLE_EQ(mymath::linear_hypothesis(b, v, a, c), 1);
    }
    {
        // b1 + b2 = 1 with b = (1, 2), V = diag(2, 4): d = 2, A V A' = 6, W = 4 / 6.
        CColVector b = vec<CColVector>({1, 2}), c = vec<CColVector>({1});
        CMatrix v = matrix({{2, 0}, {0, 4}}), a = matrix({{1, 1}});
        EXPECT_DOUBLE_EQ(mymath::linear_hypothesis(b, v, a, c), 4.0 / 6);
    }
}

TEST(Statistics, MultivariateNormalDensity)
{
    const struct {
        Values x, mu;
        // s holds variances, not standard deviations: in the third case a variance of 4 gives the
        // factor 1/2, and (3 - 1)^2 / 4 = 1 gives exp(-1/2).
        Rows s;
        double expected;
    } cases[] = {
        {{0, 0}, {0, 0}, {{1, 0}, {0, 1}}, 0.15915494309189535},  // 1 / (2 pi)
        {{1}, {0}, {{1}}, 0.24197072451914337},                   // exp(-1/2) / sqrt(2 pi)
        {{3}, {1}, {{4}}, 0.12098536225957168},                   // (1/2) exp(-1/2) / sqrt(2 pi)
        {{1, 2}, {0, 0}, {{1, 0}, {0, 4}}, 0.029274915762159584}, // (1/2) exp(-1) / (2 pi)
    };
    for (const auto& c : cases) {
        CColVector x = vec<CColVector>(c.x), mu = vec<CColVector>(c.mu);
        CMatrix s = matrix(c.s);
        EXPECT_NEAR(mymath::normden(x, mu, s), c.expected, 1e-15);
    }
}

TEST(Statistics, FailuresAreFatal)
{
    const struct {
        const char* name;
        std::function<void()> body;
        // Complete output. The linear hypothesis case stops inside a matrix product, whose text
        // has no error prefix, so it is spelled out instead of built by error_line.
        std::string out;
    } cases[] = {
        {"covariance", [] { mymath::covariance(CColVector(2), CColVector(3)); },
         error_line("Covariance: vectors have unequal N")},
        {"correlation", [] { mymath::correlation(CColVector(3), CColVector(2)); },
         error_line("Covariance: vectors have unequal N")},
        // A has 2 columns but b only 1 element: A b cannot be formed.
        {"linear_hypothesis",
         [] {
             CColVector b(1), c(1);
             CMatrix v(1, 1), a(1, 2);
             mymath::linear_hypothesis(b, v, a, c);
         },
         "\nMatrices not conformable!\n"},
        // S has a zero row, which the determinant's decomposition refuses.
        {"normden",
         [] {
             CColVector x(2), mu(2);
             CMatrix s = matrix({{1, 1}, {0, 0}});
             mymath::normden(x, mu, s);
         },
         error_line("singular matrix in ludcmp")},
    };
    for (const auto& c : cases) EXPECT_TRUE(stops_with(c.body, c.out)) << c.name;
}

TEST(RandomHelpers, UniformsFollowThePlatformGenerator)
{
    std::srand(2024);
    // Declarators are initialized from left to right, so first really is the first draw.
    const int first = std::rand(), second = std::rand();
    mymath::init_rnd(2024);
    // Dividing by 2^31 keeps the result below 1 when rand() returns at most 2^31 - 1.
    EXPECT_EQ(mymath::rnd(), first / 2147483648.0);
    EXPECT_EQ(mymath::rnd(), second / 2147483648.0);
}

namespace {
// r1 sets the radius and r2 the angle, so swapping them changes the result. For r1 = 2^30 and r2 =
// 0 the uniform is 0.5 and the value is sqrt(2 ln 2), about 1.177. r1 = 0 would take the logarithm
// of zero and give an infinite radius.
double box_muller(int r1, int r2)
{
    return std::sqrt(-2 * std::log(r1 / 2147483648.0)) * std::cos(6.283185307179586 * (r2 / 2147483648.0));
}
}  // namespace

TEST(RandomHelpers, NormalVariateUsesTwoUniformsInOrder)
{
    std::srand(99);
    const int r1 = std::rand(), r2 = std::rand();
    mymath::init_rnd(99);
    EXPECT_DOUBLE_EQ(mymath::rndnorm(), box_muller(r1, r2));
}

// With this seed the platform generator's 14th value is 0 (found by search on
// the glibc generator); the variate drawn there must skip it.
TEST(RandomHelpers, NormalVariateRedrawsAZeroUniform)
{
    const unsigned seed = 27378981;
    const int skipped = 13;
    std::srand(seed);
    for (int k = 0; k < skipped; ++k) std::rand();
    // This call also consumes the zero, so r1 and r2 below are the 15th and 16th draws.
    if (std::rand() != 0) GTEST_SKIP() << "this platform's rand() has no zero at the known place";
    const int r1 = std::rand(), r2 = std::rand();

    mymath::init_rnd(seed);
    // Each rnd() takes one draw, which leaves the zero as the next value rndnorm() meets.
    for (int k = 0; k < skipped; ++k) mymath::rnd();
    const double z = mymath::rndnorm();
    EXPECT_TRUE(std::isfinite(z));
    EXPECT_DOUBLE_EQ(z, box_muller(r1, r2));
}

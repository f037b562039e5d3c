// The summary sections of the report: assignment entropy, inter-class and
// class-specific locus variation, and the Nei distance matrix, on a best
// solution set by hand. The figures were worked out independently:
//   locus 1: class 1 (0.5, 0.5), class 2 (1, 0), class 3 (0, 1)
//            d(1,2) = d(1,3) = sqrt(1 - sqrt(0.5)) = 0.5412, d(2,3) = 1
//            L = (0.5412 + 0.5412 + 1) / 3 = 0.6941
//            S = (0.5412 + 0.5412) / 2, (0.5412 + 1) / 2, (0.5412 + 1) / 2
//   locus 2: every class (0.2, 0.3, 0.5): d = 0
//   identities: J11 = J12 = J13 = (0.5 + 0.38) / 2 = 0.44,
//               J22 = J33 = (1 + 0.38) / 2 = 0.69, J23 = 0.38 / 2 = 0.19
//            D(1,2) = D(1,3) = -ln(0.44 / sqrt(0.44 x 0.69)) = 0.2250
//            D(2,3) = -ln(0.19 / 0.69) = 1.2897
//   entropies (base 3): (1, 0, 0) 0; (1/3, 1/3, 1/3) 1; (0.5, 0.5, 0)
//            ln 2 / ln 3 = 0.6309; (0.2, 0.3, 0.5) 0.9372

#include <gtest/gtest.h>

#include <string>

#include "hand_model.h"
#include "output.h"

namespace {

// Holds four individuals at two loci with three classes, and fills the frequencies and posteriors
// directly, so that each section is tested without a fit. The genotypes carry codes 3 and 4 at
// locus 1 and 3 to 5 at locus 2, the same codes that get frequencies below. m must stay declared
// before out, because members are built in declaration order and out is built from m.par and m.lp.
struct Solved {
    HandModel m;
    Output out;

    Solved()
        : m({{{3, 4}, {3, 4}}, {{3, 3}, {4, 5}}, {{4, 4}, {5, 5}}, {{3, 4}, {3, 5}}}, 3),
          out(m.par, m.lp)
    {
        // The tag appears between the colons of each line's prefix, as in "X:s:"; the tests that
        // leave it unset expect "X::".
        m.par.tag = "s";
        const double locus1[3][2] = {{0.5, 0.5}, {1.0, 0.0}, {0.0, 1.0}};
        for (int k = 1; k <= 3; ++k) {
            // freq is indexed by locus, class and allele code, with loci and classes counted from
            // 1, while the local array counts classes from 0.
            out.freq[1][k][3] = locus1[k - 1][0];
            out.freq[1][k][4] = locus1[k - 1][1];
            out.freq[2][k][3] = 0.2;
            out.freq[2][k][4] = 0.3;
            out.freq[2][k][5] = 0.5;
        }
        const double post[4][3] = {{1, 0, 0}, {1.0 / 3, 1.0 / 3, 1.0 / 3}, {0.5, 0.5, 0}, {0.2, 0.3, 0.5}};
        // posterior.data takes the class from 0 first and the individual from 1 second, so the
        // indices of post are swapped here.
        for (int u = 1; u <= 4; ++u)
            for (int k = 1; k <= 3; ++k) out.posterior.data[k - 1][u] = post[u - 1][k - 1];
    }
};

}  // namespace

// Individuals 1 and 3 have posteriors of 0, so a term 0 ln 0 has to count as 0 and not turn the
// sum into nan.
TEST(ReportStatistics, Entropy)
{
    Solved s;
    CaptureStreams cap;
    s.out.entropy(s.m.par, s.m.lp, s.m.data);
    EXPECT_EQ(cap.stdout_text(),
              "\nX:s: Assignment entropy"
              "\nX:s:\tID\tE"
              "\nE:s:\ti1\t0.0000"
              "\nE:s:\ti2\t1.0000"
              "\nE:s:\ti3\t0.6309"
              "\nE:s:\ti4\t0.9372");
}

TEST(ReportStatistics, LocusVariation)
{
    Solved s;
    CaptureStreams cap;
    s.out.locinfo(s.m.par, s.m.lp, s.m.data);
    EXPECT_EQ(cap.stdout_text(),
              "\n\nX:s: Inter-class locus variation"
              "\nL:s:\t1\t0.6941"
              "\nL:s:\t2\t0.0000");
}

// The mean over the classes gives back the figure of the inter-class section: (0.5412 + 0.7706 +
// 0.7706) / 3 = 0.6941 at locus 1.
TEST(ReportStatistics, ClassSpecificLocusVariation)
{
    Solved s;
    CaptureStreams cap;
    s.out.cslocinfo(s.m.par, s.m.lp, s.m.data);
    EXPECT_EQ(cap.stdout_text(),
              "\n\nS:s: Class-specific locus variation"
              "\nS:s:\t\t1\t2\t3"
              "\nS:s:\t1\t0.5412\t0.7706\t0.7706"
              "\nS:s:\t2\t0.0000\t0.0000\t0.0000");
}

// Classes 2 and 3 share no allele at locus 1, so their identity stays above 0 only because the
// loci are averaged before the logarithm is taken.
TEST(ReportStatistics, NeiDistance)
{
    Solved s;
    CaptureStreams cap;
    s.out.distance(s.m.par, s.m.lp, s.m.data);
    EXPECT_EQ(cap.stdout_text(),
              "\n\nD:s: Inter-class Nei genetic distance matrix"
              "\nD:s:\t\t1\t2\t3"
              "\nD:s:\t1\t0.0000\t0.2250\t0.2250"
              "\nD:s:\t2\t0.2250\t0.0000\t1.2897"
              "\nD:s:\t3\t0.2250\t1.2897\t0.0000"
              "\n");
}

TEST(ReportStatistics, DisjointAndIdenticalClassesAtTwoClasses)
{
    // Two classes: at locus 1 no code in common (d = 1), at locus 2 the
    // same frequencies (d = 0).
    HandModel m({{{3, 4}, {3, 4}}, {{3, 3}, {4, 4}}}, 2);
    Output out(m.par, m.lp);
    // Only the frequencies of 1 are set; the expected distance of 1 relies on the other entries of
    // locus 1 starting at 0.
    out.freq[1][1][3] = 1.0;
    out.freq[1][2][4] = 1.0;
    for (int k = 1; k <= 2; ++k) {
        out.freq[2][k][3] = 0.25;
        out.freq[2][k][4] = 0.75;
    }
    CaptureStreams cap;
    out.locinfo(m.par, m.lp, m.data);
    out.cslocinfo(m.par, m.lp, m.data);
    EXPECT_EQ(cap.stdout_text(),
              "\n\nX:: Inter-class locus variation"
              "\nL::\t1\t1.0000"
              "\nL::\t2\t0.0000"
              "\n\nS:: Class-specific locus variation"
              "\nS::\t\t1\t2"
              "\nS::\t1\t1.0000\t1.0000"
              "\nS::\t2\t0.0000\t0.0000");
}

// One class leaves no pair to compare, and ln 1 = 0 cannot scale an entropy, so each section must
// stay silent, its heading included.
TEST(ReportStatistics, NothingForOneClass)
{
    HandModel m({{{3, 4}}, {{3, 3}}}, 1);
    Output out(m.par, m.lp);
    out.freq[1][1][3] = 0.75;
    out.freq[1][1][4] = 0.25;
    out.posterior.data[0][1] = out.posterior.data[0][2] = 1.0;
    CaptureStreams cap;
    out.entropy(m.par, m.lp, m.data);
    out.locinfo(m.par, m.lp, m.data);
    out.cslocinfo(m.par, m.lp, m.data);
    out.distance(m.par, m.lp, m.data);
    EXPECT_EQ(cap.stdout_text(), "");
}

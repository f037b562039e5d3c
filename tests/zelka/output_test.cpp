// The report writers of the run and its estimates: banner, parameter echo,
// mixing table, data section, estimates and the minimal line, on objects
// built by hand. Expected texts are written out from the report's layout.

#include <gtest/gtest.h>

#include <string>

#include "hand_model.h"
#include "output.h"
#include "version.h"

namespace {

// Three pure classes and one admix1 class of sources 1 and 2.
void set_three_plus_admix(HandModel& m)
{
    // The counts are set by hand and have to agree: 3 pure classes and 1 admix1 class give nclass
    // 4, while nsource stays 3 because the admix1 class mixes existing sources and adds none.
    m.lp.npure = 3;
    m.lp.nsource = 3;
    m.lp.na1pair = 1;
    m.lp.a1first[0] = 1;
    m.lp.a1second[0] = 2;
    m.lp.nadmix1 = 1.0f;
    m.lp.nclass = 4;
    // The counts and pairs must stand before these two calls, which turn them into storage and
    // mixing weights: the pair (1, 2) ends up as 0.5, 0.5, 0 in the row of class 4.
    m.par.get_storage(m.lp, m.data);
    m.lp.make_admix();
}

}  // namespace

TEST(OutputBasic, EchoAndMixingTable)
{
    // Genotypes hold allele codes, not allele values: 1 is the missing code, 2 the XCHR code, and
    // observed alleles start at 3. The last argument is the number of classes, which the helper
    // then raises to 4.
    HandModel m({{{3, 4}}, {{3, 3}}}, 1);
    set_three_plus_admix(m);
    m.par.title = "Two of them";
    m.par.datafile = "two.raw";
    m.par.tag = "T";
    // Built after the helper has set nclass, because the constructor sizes its tables from the
    // model.
    Output out(m.par, m.lp);

    CaptureStreams cap;
    out.basic(m.par, m.lp, m.data);
    // Comparing the whole text fixes order, padding and line breaks as well as values. The version
    // is joined in from zelka_version, so a new version number needs no edit here.
    const std::string expected =
        std::string("\nzelka ") + zelka_version +
        ": latent class analysis of population structure from multilocus genotypes\n"
        "\nO:T: Parameter details"
        "\nO:T: title                      = Two of them"
        "\nO:T: datafile                   = two.raw"
        "\nO:T: datafile format            = ZELKA"
        "\nO:T: number of individuals      = 2"
        "\nO:T: number of loci             = 1"
        "\nO:T: max number of alleles      = 5"
        "\nO:T: missing allele value       = -9"
        "\nO:T: X chromosome value         = -1"
        "\nO:T: number of phenotypes       = 0"
        "\nO:T: organism type              = Diploid"
        "\nO:T: fix-to-class               = OFF"
        "\nO:T: number of pure classes     = 3"
        "\nO:T: number of admix1 classes   = 1"
        "\nO:T: admix1 level               = 1"
        "\nO:T: number of admix2 classes   = 0"
        "\nO:T: total number of classes    = 4"
        "\nO:T: group individuals          = OFF"
        "\nO:T: number of E-M repeats      = 10"
        "\nO:T: E-M tolerance              = 0.0001"
        "\nO:T: verbosity level 1          = OFF"
        "\nO:T: verbosity level 2          = OFF"
        "\nO:T: verbosity level 3          = OFF"
        "\nO:T: output tag                 = T"
        "\nO:T: random number seed         = 12345678\n"
        "\nX:T:\tCls(N)\tType\tP1\tP2\tP3"
        "\nC:T:\t1\tPure\t1.0000\t0.0000\t0.0000"
        "\nC:T:\t2\tPure\t0.0000\t1.0000\t0.0000"
        "\nC:T:\t3\tPure\t0.0000\t0.0000\t1.0000"
        "\nC:T:\t4\tAdmix1\t0.5000\t0.5000\t0.0000"
        "\n";
    EXPECT_EQ(cap.stdout_text(), expected);
}

TEST(OutputBasic, EmptyTagFlagsAndAutomaticSources)
{
    HandModel m({{{3, 4}}, {{3, 3}}}, 1);
    // CLASS 2 with A1AUTO 1 at level 2 and one admix2 class of sources 1, 2.
    m.lp.npure = 2;
    // An automatic source adds a column beyond the pure classes: 2 pure + 1 automatic = 3 sources,
    // headed A3 instead of P3. Its admix1 class draws on that source alone, hence the row 0, 0, 1.
    // With the admix2 class the total is 2 + 1 + 1 = 4.
    m.lp.nauto = 1;
    m.lp.nsource = 3;
    m.lp.nadmix1 = 1.0f;
    m.lp.na2pair = 1;
    m.lp.a2first[0] = 1;
    m.lp.a2second[0] = 2;
    m.lp.nclass = 4;
    // The level is held both in the model and in the parameters, so a model built by hand has to
    // set the two alike.
    m.lp.level = 2;
    m.par.a1level = 2;
    m.par.get_storage(m.lp, m.data);
    m.lp.make_admix();
    m.par.structure = m.par.haploid = m.par.fix2class = m.par.verbose2 = true;
    // Four decimals cannot show this value, so the echo reads 0.0000 although the tolerance is
    // above zero.
    m.par.tol = 0.000001;
    m.par.seed = 0;
    Output out(m.par, m.lp);

    CaptureStreams cap;
    out.basic(m.par, m.lp, m.data);
    const std::string text = cap.stdout_text();
    // Each piece is searched for on its own, so the order of the echo lines is left to the test
    // above. The mixing table is one piece, which keeps its header and rows together and in order.
    for (const char* line : {"\nO:: Parameter details", "\nO:: datafile format            = STRUCTURE",
                             "\nO:: organism type              = Haploid",
                             "\nO:: fix-to-class               = ON",
                             "\nO:: number of admix1 classes   = 1", "\nO:: admix1 level               = 2",
                             "\nO:: number of admix2 classes   = 1", "\nO:: E-M tolerance              = 0.0000",
                             "\nO:: verbosity level 2          = ON", "\nO:: output tag                 = <none>",
                             "\nO:: random number seed         = 0\n",
                             "\nX::\tCls(N)\tType\tP1\tP2\tA3"
                             "\nC::\t1\tPure\t1.0000\t0.0000\t0.0000"
                             "\nC::\t2\tPure\t0.0000\t1.0000\t0.0000"
                             "\nC::\t3\tAdmix1\t0.0000\t0.0000\t1.0000"
                             "\nC::\t4\tAdmix2\t0.5000\t0.5000\t0.0000\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST(OutputBasic, NothingUnderMinAndDataOnlyWithVerbose1)
{
    HandModel m({{{3, 4}}}, 1);
    Output out(m.par, m.lp);
    CaptureStreams cap;
    // All three calls write into the same capture, so one comparison with empty text shows that
    // each of them was silent.
    out.data(m.par, m.data);  // VERBOSE1 off
    m.par.min = true;
    // Switched on together with MIN to show that MIN wins: data stays silent even though VERBOSE1
    // asks for it.
    m.par.verbose1 = true;
    out.basic(m.par, m.lp, m.data);
    out.data(m.par, m.data);
    EXPECT_EQ(cap.stdout_text(), "");
}

TEST(OutputData, ConfigurationsAndSampleFrequencies)
{
    // Five individuals at the first locus: 12/12, 12/12, 12/14, 14/14 and a
    // missing genotype: 5 copies of 12, 3 of 14, 2 of the missing code.
    HandModel m({{{3, 3}, {3, 2}}, {{3, 3}, {3, 2}}, {{3, 4}, {3, 2}}, {{4, 4}, {3, 2}}, {{1, 1}, {3, 2}}}, 1);
    // The rows of codeval are loci from 0 and the columns are codes less one, so code 3 of the
    // first locus sits at [0][2]. A genotype {3, 4} there prints as 12/14.
    m.data.codeval.data[0][2] = 12;
    m.data.codeval.data[0][3] = 14;
    m.data.codeval.data[1][2] = 7;
    m.par.verbose1 = true;
    m.par.tag = "v";
    Output out(m.par, m.lp);

    CaptureStreams cap;
    out.data(m.par, m.data);
    // Missing copies count in the divisor: 5 + 3 + 2 = 10 copies give 0.5, 0.3 and 0.2. Code 2 is
    // not counted as a copy, so the second locus has 5 copies and its allele 7 gets 5/5 = 1.
    EXPECT_EQ(cap.stdout_text(),
              "\nX:v: Genotypic configuration information"
              "\nG:v: 1 N=1   12/12 7/-1 "
              "\nG:v: 2 N=1   12/12 7/-1 "
              "\nG:v: 3 N=1   12/14 7/-1 "
              "\nG:v: 4 N=1   14/14 7/-1 "
              "\nG:v: 5 N=1   -9/-9 7/-1 "
              "\n\nX:v: Allele frequency information"
              "\nA:v: 1\tP(-9)= 2(0.2000)\tP(12)= 5(0.5000)\tP(14)= 3(0.3000)\t"
              // One copy per individual at the second locus (no second allele).
              "\nA:v: 2\tP(-9)= 0(0.0000)\tP(7)= 5(1.0000)\t"
              "\n");

    // With HAPLOID every genotype shows the XCHR value after the slash.
    m.par.haploid = true;
    // Drops the first report, so the search below can match only what the second call writes.
    cap.clear();
    out.data(m.par, m.data);
    // The third individual is heterozygous, 12/14, so the replaced second allele is plain to see.
    EXPECT_NE(cap.stdout_text().find("\nG:v: 3 N=1   12/-1 7/-1 "), std::string::npos);
}

TEST(OutputEstimates, WholeSection)
{
    // Four individuals, two classes, two loci; the fit's results set by hand.
    HandModel m({{{3, 4}, {3, 3}}, {{3, 3}, {1, 1}}, {{4, 4}, {3, 3}}, {{3, 4}, {3, 3}}}, 2);
    m.par.tag = "t";
    m.par.fix2class = true;
    // One value for each way of showing the class: 0 prints the estimated class from indclass, 2
    // prints the fixed class in brackets, -1 prints [.], and -2 prints no class field, so the
    // posteriors follow the name directly.
    m.data.fix2class = {0, 2, -1, -2};
    m.lp.indclass = {1, 2, 1, 2};
    m.lp.npar = 3;
    Output out(m.par, m.lp);
    // The report shows -2 times this value: 8.5. AIC adds twice the number of parameters: 8.5 + 2
    // * 3 = 14.5.
    out.bestLL = -4.25;
    out.iterations = 7;
    out.prior[1] = 0.25;
    out.prior[2] = 0.75;
    const double post[2][4] = {{0.9, 0.2, 0.6, 0.125}, {0.1, 0.8, 0.4, 0.875}};
    // Posterior rows are classes counted from 0, but its columns are individuals counted from 1,
    // unlike prior, whose classes start at 1. Mixing up the two bases would shift the h(k|R)
    // columns.
    for (int k = 0; k < 2; ++k)
        for (int u = 1; u <= 4; ++u) out.posterior.data[k][u] = post[k][u - 1];
    // Indexed by locus, class and allele code, all from 1. Code 3 is printed through codeval as
    // A=30 and code 4 as A=40.
    out.freq[1][1][3] = 0.5;
    out.freq[1][1][4] = 0.5;
    out.freq[1][2][3] = 0.625;
    out.freq[1][2][4] = 0.375;
    // Code 3 is the only observed allele at the second locus, so each class gets a single p()
    // field there; the missing genotype of i2 adds none.
    out.freq[2][1][3] = 1.0;
    out.freq[2][2][3] = 1.0;

    CaptureStreams cap;
    out.estimates(m.par, m.lp, m.data);
    EXPECT_EQ(cap.stdout_text(),
              "\n\nX:t: Fit statistics"
              "\nK:t:\tML\t8.5000\t"
              "\nK:t:\tN(P)\t3\t"
              "\nK:t:\tAIC\t14.5000\t"
              "\nK:t:\titer\t7\t"
              "\n\nX:t: Prior latent class probabilities P(C)"
              "\nP:t:\t1\t0.2500"
              "\nP:t:\t2\t0.7500"
              "\n"
              "\nX:t: Posterior class probabilities P(C|R)"
              "\nX:t:\tID\tEst(k)\th(1|R)\th(2|R)"
              "\nI:t:\ti1\t1\t0.9000\t0.1000"
              "\nI:t:\ti2\t[2]\t0.2000\t0.8000"
              "\nI:t:\ti3\t[.]\t0.6000\t0.4000"
              "\nI:t:\ti4\t0.1250\t0.8750"
              "\n\nX:t: Class-specific allele frequencies P(R|C)"
              "\nM:t:\tl=1\tj=1\tp(A=30|j)= 0.5000\tp(A=40|j)= 0.5000"
              "\nM:t:\tl=1\tj=2\tp(A=30|j)= 0.6250\tp(A=40|j)= 0.3750"
              "\n"
              "\nM:t:\tl=2\tj=1\tp(A=30|j)= 1.0000"
              "\nM:t:\tl=2\tj=2\tp(A=30|j)= 1.0000"
              "\n"
              "\n");

    // Without FIX2CLASS every individual shows its class plainly.
    m.par.fix2class = false;
    // data.fix2class still holds -1 and -2 for i3 and i4, so the plain classes below show that the
    // switch alone decides whether those values are used.
    cap.clear();
    out.estimates(m.par, m.lp, m.data);
    EXPECT_NE(cap.stdout_text().find("\nI:t:\ti3\t1\t0.6000"), std::string::npos);
    EXPECT_NE(cap.stdout_text().find("\nI:t:\ti4\t2\t0.1250"), std::string::npos);
}

TEST(OutputEstimates, LocusWithoutObservedCodeHasBareLines)
{
    // With nothing but missing genotypes there is no allele to list, yet each class must still get
    // its line, ending right after the class number.
    HandModel m({{{1, 1}}, {{1, 1}}}, 2);
    Output out(m.par, m.lp);
    CaptureStreams cap;
    out.estimates(m.par, m.lp, m.data);
    EXPECT_NE(cap.stdout_text().find("\nM::\tl=1\tj=1\nM::\tl=1\tj=2\n"), std::string::npos);
}

TEST(OutputMinimal, OneLine)
{
    HandModel m({{{3, 4}}}, 1);
    m.par.tag = "T1";
    m.lp.npar = 42;
    Output out(m.par, m.lp);
    // Gives -2 * -1172.83945 = 2345.6789 and, with 42 parameters, an AIC of 2345.6789 + 84 =
    // 2429.6789. The line has no leading line break, unlike the lines of the full report.
    out.bestLL = -1172.83945;
    CaptureStreams cap;
    out.minimal(m.par, m.lp);
    EXPECT_EQ(cap.stdout_text(), "T1\t2345.6789\t42\t2429.6789\n");
}

TEST(OutputConstruction, SizedFromTheModelAndCleared)
{
    HandModel m({{{3, 4}, {3, 3}}, {{3, 3}, {3, 3}}, {{4, 4}, {3, 3}}}, 3);
    Output out(m.par, m.lp);
    EXPECT_EQ(out.prior.getCol(), 3);
    EXPECT_EQ(out.posterior.getRow(), 3);
    EXPECT_EQ(out.posterior.getCol(), 3);
    EXPECT_EQ(out.bestLL, 0.0);
    EXPECT_EQ(out.iterations, 0);
    // The frequency table is used from index 1 up to and including par.allele. It has to start at
    // zero, as must bestLL and iterations, since an Output can be printed before a fit has filled
    // it, as the bare-lines test does.
    for (int l = 1; l <= 2; ++l)
        for (int k = 1; k <= 3; ++k)
            for (int a = 1; a <= m.par.allele; ++a) EXPECT_EQ(out.freq[l][k][a], 0.0);
}

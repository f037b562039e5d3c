// Whole runs of zelka on the fixtures in data/e2e. The expected reports in
// data/e2e/expected were produced by data/e2e/reference.py, an independent
// model of the analysis in plain unit-major loops; the figures checked
// below by closed forms and by recomputation from the report's own lines
// were worked out separately (see each test).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fatal_stop.h"
#include "lcg.h"
#include "run_program.h"

namespace {

const std::string dir = std::string(TEST_DATA_DIR) + "/e2e";
const std::string example_dir = std::string(TEST_DATA_DIR) + "/../../../examples/zelka";

RunResult run_fixture(const std::string& name)
{
    return run_program({ZELKA_PATH}, read_file(dir + "/" + name + ".par"), dir);
}

// The tab-separated fields of every line that starts with PREFIX.
std::vector<std::vector<std::string>> lines_of(const std::string& text, const std::string& prefix)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) != 0) continue;
        std::vector<std::string> fields;
        std::istringstream f(line);
        std::string field;
        while (std::getline(f, field, '\t')) fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

// The progress marks of a run of n repeats.
std::string marks(int n)
{
    std::string s;
    for (int rep = 1; rep <= n; ++rep) s += rep % 5 == 0 ? "|" : "-";
    return s + "*\n";
}

}  // namespace

TEST(EndToEnd, WholeReports)
{
    struct Case {
        const char* name;  // NAME.par, and the report expected/NAME.out
        int repeats;       // 0: no progress marks
        const char* covers;
        // Instead of NAME.par, the bundled example with this TOL.
        const char* example_tol = nullptr;
    };
    const Case cases[] = {
        {"basic", 3, "every section option: VERBOSE1 ENTROPY LOCINFO CSLOCINFO"},
        {"verbose2", 2, "VERBOSE2"},
        {"verbose3", 2, "VERBOSE3"},
        {"verbose23", 2, "VERBOSE2 with VERBOSE3"},
        {"min", 0, "MIN with every section option"},
        {"group", 4, "GROUP, HEADER, PHENO"},
        {"fixed", 3, "FIX2CLASS with classes 1, 2, 0, -1, -2"},
        {"haploid", 3, "HAPLOID"},
        {"hwd", 3, "HWD"},
        {"admix_pairs", 3, "A1CLASS and A2CLASS with male X genotypes"},
        {"admix_auto", 2, "A1AUTO with A1LEVEL, STRUCTURE"},
        {"wide", 2, "nine classes and six sources (the estimation's kernels for any width)"},
        {"distance", 0, "DISTANCE"},
        {"distance_classes", 0, "DISTANCE ignoring class and verbosity keywords"},
        // Fits whose log-likelihood cycles at rounding, with changes above
        // these TOLs, end once it cycles. Checked: the example's report is
        // the one a TOL of 1.8e-15 gives (as small as ends without the
        // cycle rule), and the one the reference model gives at 1e-10, but
        // for the iterations of the best repeat (1149, 727): that repeat
        // creeps up by rounding steps until a change of exactly 0 at
        // iteration 1217, while others cycle. The distances are those of
        // TOL 1e-15, and of the reference model at 1e-10.
        {"example_tol", 10, "a TOL below the rounding of the log-likelihood", "1e-20"},
        {"distance_rounding", 0, "DISTANCE at a TOL below the rounding of the log-likelihood"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.covers);
        const RunResult r =
            c.example_tol ? run_program({ZELKA_PATH},
                                        read_file(example_dir + "/example.par") + "TOL " + c.example_tol + "\n",
                                        example_dir)
                          : run_fixture(c.name);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, read_file(dir + "/expected/" + c.name + ".out"));
        EXPECT_EQ(r.err, c.repeats > 0 ? marks(c.repeats) : "");
    }
}

TEST(EndToEnd, FatalStops)
{
    struct Case {
        const char* name;
        bool alone;  // the error line is all of standard output
        const char* message;
        const char* err;
        const char* covers;
    };
    const Case cases[] = {
        {"distance_group", true, "Cannot group genoptyes in DISTANCE mode.", "", "GROUP in a distance run"},
        // Individual b's one copy of allele 2 at locus 1: once the A2CLASS
        // class, which gives the two-copy genotypes the term 1, has drawn
        // the posteriors, class 1 takes no share of any allele, every
        // frequency becomes 0 and L = 0.
        {"fail_a2", false,
         "The E-M fit failed: no repeat reached a finite log-likelihood; the genotype of individual b at "
         "locus 1 has probability 0 in every class (the A2CLASS classes give every two-copy genotype the term 1 "
         "and take no share of the alleles, so they can draw every posterior away from the classes that do).",
         "---*\n", "CLASS 1 A2CLASS 1 1 on male X data: every repeat ends in -inf, then nan"},
        // Individual i3 is fixed in class 3 of a model of two classes, so no
        // class takes a share of its allele 40, which nobody else carries.
        {"fail_fixed", false,
         "The E-M fit failed: no repeat reached a finite log-likelihood; the genotype of individual i3 at "
         "locus 1 has probability 0 in every class.",
         "--*\n", "FIX2CLASS beyond CLASS: every repeat ends in -inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.covers);
        const RunResult r = run_fixture(c.name);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        const std::string line = error_line(c.message);
        if (c.alone) {
            EXPECT_EQ(r.out, line);
        } else {
            // After the trace lines, on a line of its own; no estimates.
            ASSERT_GE(r.out.size(), line.size() + 1);
            EXPECT_EQ(r.out.substr(r.out.size() - line.size() - 1), "\n" + line);
            for (const char* section : {"\nK:", "\nP:", "\nI:", "\nM:", "\nD:"})
                EXPECT_EQ(r.out.find(section), std::string::npos) << section;
        }
    }
}

TEST(EndToEnd, SameOutputOnOneAndFourThreads)
{
    // The fixtures, and data sets large enough for every way of sharing
    // the work, with 5% missing genotypes: 300 individuals at 40 loci for
    // many repeats (side by side, the last ones helped by the idle threads)
    // and a distance run (fits side by side); 1,100 at 160 for one repeat
    // (the iteration split over parts of loci and of units on four
    // threads); and many classes on the 300.
    const std::string tmp = make_temp_dir();
    const auto write_data = [&](const char* name, int individuals, int loci) {
        Lcg rng(31);
        std::string text;
        for (int i = 0; i < individuals; ++i) {
            text += "x" + std::to_string(i + 1);
            for (int l = 0; l < loci; ++l) {
                const bool missing = rng.next() < 0.05;
                for (int a = 0; a < 2; ++a) {
                    const double u = rng.next();
                    const int allele = 1 + static_cast<int>(8 * u * (i % 3 == 0 ? u : 1.0));
                    text += missing ? " -9" : " " + std::to_string(allele);
                }
            }
            text += "\n";
        }
        write_file(tmp + "/" + name, text);
    };
    write_data("big.raw", 300, 40);
    write_data("long.raw", 1100, 160);
    const std::string big = "Thread test\nDATAFILE big.raw ALLELE 10 CLASS 3 TAG t ";
    struct Run {
        std::string dir;
        std::string par;
    };
    std::vector<Run> runs = {{tmp, "Thread test\nDATAFILE long.raw ALLELE 10 CLASS 3 TAG t REPEAT 1 VERBOSE3\n"},
                             {tmp, big + "REPEAT 12 VERBOSE2 ENTROPY LOCINFO CSLOCINFO\n"},
                             {tmp, big + "DISTANCE\n"},
                             {tmp, big + "REPEAT 5 MIN\n"},
                             // Many classes: one share per class and code, the
                             // missing genotypes counted through the outer
                             // product; admixed classes of few sources, the
                             // shares of the mix cells that are not 0 and
                             // the missing genotypes counted one by one.
                             {tmp, "Thread test\nDATAFILE big.raw ALLELE 10 CLASS 12 TAG t REPEAT 3 VERBOSE2\n"},
                             {tmp, "Thread test\nDATAFILE big.raw ALLELE 10 CLASS 2 A1AUTO 2 A1LEVEL 12 TAG t "
                                   "REPEAT 3 VERBOSE2\n"},
                             // More repeats than are let ahead of the first
                             // one not yet written (64 per thread).
                             {dir, "Window\nDATAFILE basic.raw ALLELE 6 CLASS 2 REPEAT 300 VERBOSE2 TAG w\n"}};
    for (const char* name : {"basic", "verbose2", "verbose3", "verbose23", "min", "group", "fixed", "haploid", "hwd",
                             "admix_pairs", "admix_auto", "wide", "distance", "distance_classes", "distance_group",
                             "distance_rounding", "many", "fail_a2"})
        runs.push_back({dir, read_file(dir + "/" + name + ".par")});

    for (const Run& run : runs) {
        SCOPED_TRACE(run.par.substr(0, run.par.find('\n', run.par.find('\n') + 1)));
        RunResult r[2];
        for (int t = 0; t < 2; ++t) {
            setenv("OMP_NUM_THREADS", t == 0 ? "1" : "4", 1);
            r[t] = run_program({ZELKA_PATH}, run.par, run.dir);
        }
        unsetenv("OMP_NUM_THREADS");
        EXPECT_EQ(r[0].status, r[1].status);
        EXPECT_EQ(r[0].out, r[1].out);
        EXPECT_EQ(r[0].err, r[1].err);
        EXPECT_NE(r[0].out, "");
    }
}

TEST(EndToEnd, DistancesMatchTheClosedForm)
{
    // With one individual alone in class 2, the fit's estimates are the
    // sample frequencies of that individual and of the others, and the
    // priors 1/5 and 4/5; the log-likelihood then follows in closed form
    // (computed separately, over observed genotypes; the E-M reaches it
    // within its tolerance):
    //   single class: -14.8465277; D(i): 1.0541, -0.1097, 3.6887, 0.0910, 0.1031
    const RunResult r = run_fixture("distance");
    const auto rows = lines_of(r.out, "D:d:\ts");
    const std::map<std::string, double> expected = {
        {"s1", 1.0541}, {"s2", -0.1097}, {"s3", 3.6887}, {"s4", 0.0910}, {"s5", 0.1031}};
    ASSERT_EQ(rows.size(), expected.size());
    for (const auto& row : rows) EXPECT_NEAR(std::stod(row[2]), expected.at(row[1]), 2e-4) << row[1];
}

TEST(EndToEnd, SingleClassLogLikelihoodAndNoSummarySections)
{
    // One class on the distance fixture: -2 x -14.8465277 = 29.6931 in
    // closed form. With one class the entropy, locus-variation and distance
    // sections are left out although asked for.
    const std::string par = "One class\nDATAFILE distance.raw REPEAT 2 ENTROPY LOCINFO CSLOCINFO TAG one\n";
    const RunResult r = run_program({ZELKA_PATH}, par, dir);
    EXPECT_EQ(r.status, 0);
    const auto ml = lines_of(r.out, "K:one:\tML");
    ASSERT_EQ(ml.size(), 1u);
    EXPECT_NEAR(std::stod(ml[0][2]), 29.6931, 1e-3);
    EXPECT_NE(r.out.find("\nP:one:\t1\t1.0000"), std::string::npos);
    EXPECT_EQ(r.out.find("\nX:one: Assignment entropy"), std::string::npos);
    EXPECT_EQ(r.out.find("\nD:"), std::string::npos);
    // The report ends with the frequencies section and its closing newline.
    const std::string tail = r.out.substr(r.out.rfind("\nM:one:"));
    EXPECT_EQ(tail.find('\n', 1), tail.size() - 2);
    EXPECT_EQ(tail.substr(tail.size() - 2), "\n\n");
}

TEST(EndToEnd, SummaryFiguresFollowFromTheReportsOwnLines)
{
    const RunResult r = run_fixture("basic");

    // Entropy from the printed posteriors (4 decimals).
    const auto post = lines_of(r.out, "I:b:");
    const auto ent = lines_of(r.out, "E:b:");
    ASSERT_EQ(post.size(), 12u);
    ASSERT_EQ(ent.size(), 12u);
    for (std::size_t i = 0; i < post.size(); ++i) {
        double e = 0.0;
        for (int k = 3; k <= 4; ++k) {
            const double p = std::stod(post[i][k]);
            if (p > 0) e -= p * std::log(p) / std::log(2.0);
        }
        EXPECT_NEAR(std::stod(ent[i][2]), e, 2e-3) << post[i][1];
    }

    // The priors are the mean posteriors.
    const auto prior = lines_of(r.out, "P:b:");
    for (int k = 0; k < 2; ++k) {
        double mean = 0.0;
        for (const auto& row : post) mean += std::stod(row[3 + k]) / 12;
        EXPECT_NEAR(std::stod(prior[k][2]), mean, 1e-3);
    }

    // Nei's distance from the printed class frequencies.
    const auto freq = lines_of(r.out, "M:b:");
    double j12 = 0, j11 = 0, j22 = 0;
    for (std::size_t row = 0; row < freq.size(); row += 2)
        for (std::size_t a = 3; a < freq[row].size(); ++a) {
            const auto value = [](const std::string& f) { return std::stod(f.substr(f.find("= ") + 2)); };
            const double p1 = value(freq[row][a]);
            const double p2 = value(freq[row + 1][a]);
            j12 += p1 * p2;
            j11 += p1 * p1;
            j22 += p2 * p2;
        }
    const auto nei = lines_of(r.out, "D:b:\t1");
    ASSERT_EQ(nei.size(), 1u);
    EXPECT_NEAR(std::stod(nei[0][3]), -std::log(j12 / std::sqrt(j11 * j22)), 1e-3);
}

TEST(EndToEnd, ThreeThousandLoci)
{
    // Every unit likelihood is near e^-2400, far below the smallest double.
    // The two populations are found, each individual with certainty; both
    // repeats reach the same log-likelihood, and the first one (4
    // iterations) is kept over the equal second one (5 iterations).
    const RunResult r = run_fixture("many");
    EXPECT_EQ(r.status, 0);
    std::string kept;
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("K:", 0) == 0 || line.rfind("P:", 0) == 0 || line.rfind("I:", 0) == 0 ||
            line.rfind("E:", 0) == 0 || line.rfind("D:", 0) == 0)
            kept += line + "\n";
    EXPECT_EQ(kept, read_file(dir + "/expected/many.lines"));

    const auto ml = lines_of(r.out, "K:n:\tML");
    ASSERT_EQ(ml.size(), 1u);
    EXPECT_TRUE(std::isfinite(std::stod(ml[0][2])));
    const auto iter = lines_of(r.out, "K:n:\titer");
    EXPECT_EQ(iter[0][2], "4");
    const auto post = lines_of(r.out, "I:n:");
    ASSERT_EQ(post.size(), 16u);
    for (const auto& row : post) {
        EXPECT_EQ(row[2], post[row[1][0] == 'a' ? 0 : 8][2]) << row[1];
        EXPECT_NEAR(std::stod(row[3]) + std::stod(row[4]), 1.0, 1e-4);
    }
    EXPECT_NE(post[0][2], post[8][2]);
}

TEST(EndToEnd, LocusWithoutAnObservedAllele)
{
    // Locus 1 is missing in every individual, locus 2 reads 1/2, 2/2, 1/1.
    // N(P) by hand: K - 1 = 1 prior, and per source 0 free frequencies at
    // locus 1 and 2 - 1 = 1 at locus 2: 1 + 2 x 1 = 3. Locus 1 tells no
    // class apart: its locus variation is 0, class-specific too.
    const std::string work = make_temp_dir();
    write_file(work + "/gap.raw", "a -9 -9 1 2\nb -9 -9 2 2\nc -9 -9 1 1\n");
    const RunResult r =
        run_program({ZELKA_PATH}, "Gap\nDATAFILE gap.raw CLASS 2 REPEAT 2 LOCINFO CSLOCINFO TAG g\n", work);
    EXPECT_EQ(r.status, 0);
    const auto npar = lines_of(r.out, "K:g:\tN(P)");
    ASSERT_EQ(npar.size(), 1u);
    EXPECT_EQ(npar[0][2], "3");
    const auto ml = lines_of(r.out, "K:g:\tML");
    const auto aic = lines_of(r.out, "K:g:\tAIC");
    ASSERT_EQ(ml.size(), 1u);
    ASSERT_EQ(aic.size(), 1u);
    EXPECT_NEAR(std::stod(aic[0][2]), std::stod(ml[0][2]) + 2 * 3, 1e-4);
    const auto variation = lines_of(r.out, "L:g:\t1\t");
    ASSERT_EQ(variation.size(), 1u);
    EXPECT_EQ(variation[0][2], "0.0000");
    const auto specific = lines_of(r.out, "S:g:\t1\t");
    ASSERT_EQ(specific.size(), 1u);
    EXPECT_EQ(specific[0], (std::vector<std::string>{"S:g:", "1", "0.0000", "0.0000"}));
}

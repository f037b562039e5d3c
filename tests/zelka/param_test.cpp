/*
 * Feeds parameter text to the reader through RunObjects and checks what lands in the parameters,
 * the class model, the random generator and the format of standard output. The first line of a
 * text is the title; keywords and their arguments follow as words. Accepted input runs through a
 * table of texts with a check for each, and input that must stop the run goes through a second
 * table with the expected message. Each text gets fresh run objects, but the generator and
 * std::cout are shared by the whole process.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <functional>
#include <string>

#include "crandom.h"
#include "fatal_stop.h"
#include "setup_helpers.h"

namespace {

TEST(ParamReader, EmptyInputKeepsEveryDefault)
{
    RunObjects run;
    // Not even a title line is given, so the reader must cope with a stream that ends at once and
    // still do its closing work: seeding the generator and setting the number format.
    run.read("");
    const Param& p = run.par;
    EXPECT_EQ(p.title, "");
    EXPECT_EQ(p.tag, "");
    EXPECT_EQ(p.datafile, "data.raw");
    for (bool flag : {p.header, p.haploid, p.structure, p.fix2class, p.group, p.entropy, p.locinfo, p.cslocinfo,
                      p.verbose1, p.verbose2, p.verbose3, p.min, p.debug, p.distance, p.male_x, p.hwd})
        EXPECT_FALSE(flag);
    EXPECT_EQ(p.pheno, 0);
    EXPECT_EQ(p.allele, 5);
    EXPECT_EQ(p.missing, -9);
    EXPECT_EQ(p.xchr, -1);
    EXPECT_EQ(p.a1level, 1);
    EXPECT_EQ(p.seed, 12345678);
    EXPECT_EQ(p.repeat, 10);
    EXPECT_EQ(p.tol, 0.0001);
    EXPECT_EQ(run.lp.npure, 1);
    EXPECT_FALSE(run.lp.class_given);
    EXPECT_EQ(run.lp.na1pair + run.lp.na2pair, 0);

    // Seeded with the default seed.
    EXPECT_EQ(static_cast<long long>(std::floor(CRandom::rand() * 1e11)), 76598930394LL);

    // The report's number format is set on standard output.
    EXPECT_EQ(std::cout.flags() & std::ios::floatfield, std::ios::fixed);
    EXPECT_TRUE(std::cout.flags() & std::ios::showpoint);
    EXPECT_EQ(std::cout.precision(), 4);
}

// One text to read and the check to run on the result. The check gets the objects as const, so it
// can look at them but not alter them.
struct ReadCase {
    const char* name;
    const char* text;
    std::function<void(const RunObjects&)> check;
};

TEST(ParamReader, Keywords)
{
    const ReadCase cases[] = {
        {"every switch", "t\nSTRUCTURE HEADER HAPLOID HWD ENTROPY LOCINFO CSLOCINFO FIX2CLASS MIN "
                         "VERBOSE2 VERBOSE1 VERBOSE3 DEBUG DISTANCE\n",
         [](const RunObjects& r) {
             const Param& p = r.par;
             for (bool flag : {p.structure, p.header, p.haploid, p.hwd, p.entropy, p.locinfo, p.cslocinfo,
                               p.fix2class, p.min, p.verbose2, p.verbose1, p.verbose3, p.debug, p.distance})
                 EXPECT_TRUE(flag);
             // GROUP is absent from the text because it cannot stand with FIX2CLASS; it is covered
             // by the next case. HAPLOID and the other switches must leave male_x alone.
             EXPECT_FALSE(p.group);
             EXPECT_FALSE(p.male_x);
         }},
        {"every argument", "My run\nRAND -5 DATAFILE geno.txt TAG run1 PHENO 2 REPEAT 3 TOL 0.5 XCHR -2\n"
                           "MISSING 0 CLASS 4 A1LEVEL 3 ALLELE 12 GROUP",
         [](const RunObjects& r) {
             const Param& p = r.par;
             EXPECT_EQ(p.title, "My run");
             // Negative seeds are accepted, unlike negative values of PHENO or REPEAT.
             EXPECT_EQ(p.seed, -5);
             EXPECT_EQ(p.datafile, "geno.txt");
             EXPECT_EQ(p.tag, "run1");
             EXPECT_EQ(p.pheno, 2);
             EXPECT_EQ(p.repeat, 3);
             EXPECT_EQ(p.tol, 0.5);
             EXPECT_EQ(p.xchr, -2);
             EXPECT_EQ(p.missing, 0);
             EXPECT_EQ(r.lp.npure, 4);
             EXPECT_TRUE(r.lp.class_given);
             EXPECT_EQ(p.a1level, 3);
             EXPECT_EQ(p.allele, 12);
             EXPECT_TRUE(p.group);
         }},
        {"class pairs", "t\nCLASS 3 A1CLASS 1 2 A1CLASS 2 3 A2CLASS 1 2 A2CLASS 2 3",
         [](const RunObjects& r) {
             // CLASS has to come before A1CLASS, or the reader stops; A2CLASS has no such rule.
             // Pairs are stored from index 0 in the order given, while the class numbers in them
             // count from 1.
             EXPECT_EQ(r.lp.npure, 3);
             EXPECT_TRUE(r.lp.a1class_given);
             // ASSERT leaves the check at once when the count is wrong, so slots that were not
             // filled are not compared.
             ASSERT_EQ(r.lp.na1pair, 2);
             EXPECT_EQ(r.lp.a1first[0], 1);
             EXPECT_EQ(r.lp.a1second[0], 2);
             EXPECT_EQ(r.lp.a1first[1], 2);
             EXPECT_EQ(r.lp.a1second[1], 3);
             ASSERT_EQ(r.lp.na2pair, 2);
             EXPECT_EQ(r.lp.a2first[1], 2);
             EXPECT_EQ(r.lp.a2second[1], 3);
         }},
        {"a1auto", "t\nCLASS 2 A1AUTO 3 A1LEVEL 2",
         [](const RunObjects& r) {
             EXPECT_EQ(r.lp.nauto, 3);
             EXPECT_TRUE(r.lp.a1auto_given);
             // A1AUTO must not raise the flag of A1CLASS, because the two keywords exclude each
             // other.
             EXPECT_FALSE(r.lp.a1class_given);
         }},
        {"later value wins", "t\nREPEAT 3 TAG a REPEAT 4 TAG b",
         [](const RunObjects& r) {
             EXPECT_EQ(r.par.repeat, 4);
             EXPECT_EQ(r.par.tag, "b");
         }},
        {"argument is never a keyword", "t\nTAG RAND 5",
         [](const RunObjects& r) {
             // RAND is used up as the argument of TAG, so it sets no seed, and the 5 left over is
             // skipped as an unknown word.
             EXPECT_EQ(r.par.tag, "RAND");
             EXPECT_EQ(r.par.seed, 12345678);
         }},
        {"argument is never a comment mark", "t\nTAG # REPEAT 5 DATAFILE CLASS",
         [](const RunObjects& r) {
             EXPECT_EQ(r.par.tag, "#");
             // Had the mark opened a comment, REPEAT 5 would have been swallowed and the default
             // of 10 kept.
             EXPECT_EQ(r.par.repeat, 5);
             EXPECT_EQ(r.par.datafile, "CLASS");
             EXPECT_FALSE(r.lp.class_given);
         }},
        {"comment", "t\n# REPEAT 5 #", [](const RunObjects& r) { EXPECT_EQ(r.par.repeat, 10); }},
        {"mark must be a word of its own", "t\n#note REPEAT 5 # x #REPEAT 6 # TAG y",
         [](const RunObjects& r) {
             // The word #note opens no comment, so REPEAT 5 counts. The lone mark before x does
             // open one, and #REPEAT does not close it; if it did, the last mark would open
             // another and TAG y would be lost.
             EXPECT_EQ(r.par.repeat, 5);
             EXPECT_EQ(r.par.tag, "y");
         }},
        {"open comment runs to the end", "t\n# REPEAT 5", [](const RunObjects& r) { EXPECT_EQ(r.par.repeat, 10); }},
        {"lower case is no keyword", "t\nclass 3 repeat 2",
         [](const RunObjects& r) {
             // Unknown words and the numbers after them are skipped without a message, so a
             // keyword in the wrong case leaves its default in place.
             EXPECT_EQ(r.lp.npure, 1);
             EXPECT_FALSE(r.lp.class_given);
             EXPECT_EQ(r.par.repeat, 10);
         }},
        {"title is never parsed", "CLASS 3 REPEAT 2\n",
         [](const RunObjects& r) {
             EXPECT_EQ(r.par.title, "CLASS 3 REPEAT 2");
             EXPECT_FALSE(r.lp.class_given);
             EXPECT_EQ(r.par.repeat, 10);
         }},
        {"number then rest of word", "t\nREPEAT 7x", [](const RunObjects& r) { EXPECT_EQ(r.par.repeat, 7); }},
        {"rest of word is the next word", "t\nREPEAT 7CLASS 4",
         [](const RunObjects& r) {
             // Reading the number ends at the first character that cannot belong to it, and the
             // rest is read as a word of its own: 7CLASS gives 7 and then the keyword CLASS.
             EXPECT_EQ(r.par.repeat, 7);
             EXPECT_EQ(r.lp.npure, 4);
         }},
        {"stream-style numbers", "t\nREPEAT +5 PHENO -0 TOL 1e-6 MISSING 0x10",
         [](const RunObjects& r) {
             EXPECT_EQ(r.par.repeat, 5);
             EXPECT_EQ(r.par.pheno, 0);
             EXPECT_EQ(r.par.tol, 1e-6);
             // There is no hexadecimal form: 0x10 is read as 0, and the x10 left over is skipped
             // as an unknown word.
             EXPECT_EQ(r.par.missing, 0);
         }},
        {"decimal forms", "t\nTOL .25", [](const RunObjects& r) { EXPECT_EQ(r.par.tol, 0.25); }},
        {"exponent letter without digits", "t\nTOL 2eTAG", [](const RunObjects& r) {
             // An exponent letter without digits does not spoil the number before it. Without any
             // digit before the letter, as in -.e5, the value is bad and stops the run.
             EXPECT_EQ(r.par.tol, 2.0);
             EXPECT_EQ(r.par.tag, "");
         }},
        {"CR LF line ends", "My title\r\nREPEAT 3\r\nTAG run1\r\n",
         [](const RunObjects& r) {
             // The carriage return has to be cut from the end of the title, which is taken as a
             // whole line; between words it acts as white space.
             EXPECT_EQ(r.par.title, "My title");
             EXPECT_EQ(r.par.repeat, 3);
             EXPECT_EQ(r.par.tag, "run1");
         }},
        {"missing argument at the end", "t\nTAG x REPEAT", [](const RunObjects& r) {
             // A keyword that ends the input without its argument is dropped quietly and the
             // earlier value stays. Only an argument that is present but unreadable or out of
             // range is fatal.
             EXPECT_EQ(r.par.repeat, 10);
             EXPECT_EQ(r.par.tag, "x");
         }},
        {"missing word at the end", "t\nTAG x TAG\n  ", [](const RunObjects& r) { EXPECT_EQ(r.par.tag, "x"); }},
        {"missing class count at the end", "t\nCLASS", [](const RunObjects& r) {
             EXPECT_EQ(r.lp.npure, 1);
             // The flag may be raised only once a number has been read; otherwise a bare CLASS
             // would count as a given class count.
             EXPECT_FALSE(r.lp.class_given);
         }},
        {"half a pair at the end", "t\nA2CLASS 1 2 A2CLASS 3", [](const RunObjects& r) { EXPECT_EQ(r.lp.na2pair, 1); }},
        {"missing tolerance at the end", "t\nTOL", [](const RunObjects& r) { EXPECT_EQ(r.par.tol, 0.0001); }},
    };
    for (const auto& c : cases) {
        // The checks are lambdas run from one loop, so this puts the name of the case into a
        // failure message.
        SCOPED_TRACE(c.name);
        RunObjects run;
        run.read(c.text);
        c.check(run);
    }
}

TEST(ParamReader, NineteenPairsOfEachKindFit)
{
    std::string text = "t\nCLASS 3";
    // 19 is the largest number accepted, and a twentieth pair is fatal below. Filling both kinds
    // in turn shows that each has its own count; index 18 is the last slot used.
    for (int i = 0; i < 19; ++i) text += " A1CLASS 1 2 A2CLASS 2 3";
    RunObjects run;
    run.read(text);
    EXPECT_EQ(run.lp.na1pair, 19);
    EXPECT_EQ(run.lp.na2pair, 19);
    EXPECT_EQ(run.lp.a2first[18], 2);
}

TEST(ParamReader, ClockSeedLeavesSeedZero)
{
    RunObjects run;
    // RAND 0 seeds from the clock, whose second is not known exactly. Taking the time on both
    // sides of the read bounds it, and the draw must come before the loop reseeds the generator.
    const std::time_t before = std::time(nullptr);
    run.read("t\nRAND 0");
    const double drawn = CRandom::rand();
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(run.par.seed, 0);
    bool found = false;
    for (std::time_t t = before; t <= after; ++t) {
        CRandom::srand(static_cast<unsigned long>(t));
        // Comparing doubles exactly is right here, since the same seed must reproduce the same
        // first draw.
        found = found || CRandom::rand() == drawn;
    }
    EXPECT_TRUE(found);
}

// googletest runs suites whose names end in DeathTest ahead of the others.
TEST(ParamReaderDeathTest, ConflictsAndBadValues)
{
    // n copies of a pair keyword with its two numbers.
    const auto pairs = [](const std::string& keyword, int n) {
        std::string s;
        // The leading space lets the copies be joined straight onto a keyword or a line break.
        // Twenty copies are one more than fits.
        for (int i = 0; i < n; ++i) s += " " + keyword + " 1 2";
        return s;
    };
    // The conflict texts are shared because the message must be the same whichever of the two
    // keywords comes first.
    const std::string a1 = "Sorry -- cannot use A1CLASS and A1AUTO together...";
    const std::string group = "Cannot GROUP genotypes and FIX2CLASS simultaneously.";
    const struct {
        // Numbers too large for their type count as bad values, such as 3000000000 for ALLELE.
        // -2147483648 still fits, so PHENO rejects it only for being negative. MISSING -1 alone is
        // a conflict, because it meets the default XCHR of -1.
        std::string text;
        std::string message;
    } cases[] = {
        {"t\nA1CLASS 1 2 CLASS 3", "Must specify pure classes before using A1CLASS."},
        {"t\nCLASS 2 A1AUTO 1 A1CLASS 1 2", a1},
        {"t\nCLASS 2 A1CLASS 1 2 A1AUTO 1", a1},
        {"t\nGROUP FIX2CLASS", group},
        {"t\nFIX2CLASS REPEAT 2 GROUP", group},
        {"t\nREPEAT abc", "Bad value 'abc' for REPEAT"},
        {"t\nRAND 99999999999", "Bad value '99999999999' for RAND"},
        {"t\nTOL x", "Bad value 'x' for TOL"},
        {"t\nTOL 1e999", "Bad value '1e999' for TOL"},
        {"t\nTOL -.e5", "Bad value '-.e5' for TOL"},
        {"t\nREPEAT CLASS 3", "Bad value 'CLASS' for REPEAT"},
        {"t\nCLASS +", "Bad value '+' for CLASS"},
        {"t\nPHENO --1", "Bad value '--1' for PHENO"},
        {"t\nALLELE 3000000000", "Bad value '3000000000' for ALLELE"},
        {"t\nCLASS 2 A1CLASS 1 two", "Bad value 'two' for A1CLASS"},
        {"t\nA2CLASS x 1", "Bad value 'x' for A2CLASS"},
        {"t\nA1AUTO #", "Bad value '#' for A1AUTO"},
        {"t\nREPEAT 0", "REPEAT must be at least 1"},
        {"t\nREPEAT -3", "REPEAT must be at least 1"},
        {"t\nTOL 0", "TOL must be greater than 0"},
        {"t\nTOL -1e-4", "TOL must be greater than 0"},
        {"t\nCLASS 2" + pairs("A1CLASS", 20), "Too many A1CLASS pairs: at most 19 can be given"},
        {"t\n" + pairs("A2CLASS", 20), "Too many A2CLASS pairs: at most 19 can be given"},
        {"t\nPHENO -1", "PHENO must not be negative (PHENO -1)"},
        {"t\nPHENO -2147483648", "PHENO must not be negative (PHENO -2147483648)"},
        {"t\nMISSING -1", "MISSING and XCHR must differ (both -1)"},
        {"t\nXCHR 0 MISSING 0", "MISSING and XCHR must differ (both 0)"},
        {"t\nDATAFILE /", "Data file / is a directory"},
        {"t\nDATAFILE " + std::string(TEST_DATA_DIR), "Data file " + std::string(TEST_DATA_DIR) + " is a directory"},
    };
    // The objects are made and read inside the lambda, so the stop happens under the control of
    // stops_fatally. The text is printed on failure because these cases have no names.
    for (const auto& c : cases) EXPECT_TRUE(stops_fatally([&] { RunObjects().read(c.text); }, c.message)) << c.text;
}

}  // namespace

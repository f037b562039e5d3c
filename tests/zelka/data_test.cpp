/*
 * Checks how a genotype file becomes the data set: counting, reading, coding the alleles, grouping
 * individuals into units, and the fatal messages for bad input. The tests take a fixture or write
 * a file of their own, hand parameter text to a RunObjects, and compare its Data with hand-worked
 * rows or with a plain recomputation. Mostly set_up does the whole chain; where something must go
 * wrong between the count and the load, the steps are called singly in the order read,
 * get_loci_ind, get_class, get_storage, load. The last tests use a file big enough to be split
 * between threads and demand the same result, or the same message, from one thread and from four.
 * Matrix rows count from 0, while units and the individuals and loci in messages count from 1.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "em_work.h"
#include "fatal_stop.h"
#include "run_program.h"
#include "set_up_parts.h"
#include "setup_helpers.h"
#include "token_reader.h"

namespace {

using Rows = std::vector<std::vector<int>>;

Rows rows(const IntMatrix& m, int count)
{
    // Takes whole rows, unused columns included, so count must not exceed the rows the matrix has.
    // The tests therefore check nind with ASSERT_EQ before relying on it where the count is in
    // doubt.
    Rows out;
    for (int i = 0; i < count; ++i) out.emplace_back(m.data[static_cast<size_t>(i)].begin(), m.data[static_cast<size_t>(i)].end());
    return out;
}

// Codes 1 .. ncode of every locus.
Rows used_codes(const IntMatrix& m, const std::vector<int>& ncode)
{
    // Rows may be wider than the codes in use, so each is cut to its locus's ncode; code c sits at
    // index c - 1.
    Rows out;
    for (size_t l = 0; l < ncode.size(); ++l)
        out.emplace_back(m.data[l].begin(), m.data[l].begin() + ncode[l]);
    return out;
}

std::string params(const std::string& file, const std::string& keywords)
{
    return "t\nDATAFILE " + setup_fixture(file) + " " + keywords;
}

TEST(GenotypeData, CodesInOrderOfFirstAppearance)
{
    // Hand-coded: locus 1 reads 7 before 3; locus 2 has missing halves;
    // locus 3 has the XCHR value first and second.
    RunObjects run;
    run.set_up(params("coding.raw", "HEADER"));
    const Data& d = run.data;
    ASSERT_EQ(d.nind, 4);
    ASSERT_EQ(d.nloci, 3);
    EXPECT_EQ(d.id, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_TRUE(run.par.male_x);

    // A pair with one missing half is stored as missing in both halves, and the XCHR value ends up
    // in allele2 whichever place it had in the file, which is why -1 shows only in the second
    // matrix.
    EXPECT_EQ(rows(d.allele1, 4), (Rows{{7, -9, 1}, {3, -9, 5}, {7, 12, 5}, {7, -9, 5}}));
    EXPECT_EQ(rows(d.allele2, 4), (Rows{{3, -9, 1}, {7, -9, -1}, {7, 4, -1}, {3, -9, -1}}));
    // Code 1 is the missing value, code 2 the XCHR value, and observed values follow from 3. At
    // locus 1 the value 7 gets code 3 and the value 3 gets code 4. The lower observed code goes
    // first, so b's alleles 3, 7 become 3, 4 and not 4, 3; the XCHR code stays second, as in 4, 2.
    EXPECT_EQ(rows(d.code1, 4), (Rows{{3, 1, 3}, {3, 1, 4}, {3, 3, 4}, {3, 1, 4}}));
    EXPECT_EQ(rows(d.code2, 4), (Rows{{4, 1, 3}, {4, 1, 2}, {3, 4, 2}, {4, 1, 2}}));
    // The two reserved codes count even where no allele uses them: locus 1 has two observed values
    // and no missing one, and still 4 codes.
    EXPECT_EQ(d.ncode, (std::vector<int>{4, 4, 4}));
    EXPECT_EQ(used_codes(d.codeval, d.ncode), (Rows{{-9, -1, 7, 3}, {-9, -1, 12, 4}, {-9, -1, 1, 5}}));
    // These are allele copies, not individuals, so each locus adds up to 2 x 4 = 8. At locus 1 the
    // value 7 occurs five times and the value 3 three times.
    EXPECT_EQ(used_codes(d.codecount, d.ncode), (Rows{{0, 0, 5, 3}, {6, 0, 1, 1}, {0, 3, 2, 3}}));

    // Without GROUP every individual is its own unit.
    EXPECT_EQ(d.nunit, 4);
    EXPECT_EQ(d.unit, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<int>(d.weight.begin(), d.weight.end()), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(rows(d.ucode1, 4), rows(d.code1, 4));
    EXPECT_EQ(rows(d.ucode2, 4), rows(d.code2, 4));
    EXPECT_EQ(d.unitclass, (std::vector<int>{0, 0, 0, 0}));
}

TEST(GenotypeData, GroupMergesEqualCodedGenotypes)
{
    // d reads 3 7, -9 8 and 5 -1: coded like b, though written differently.
    RunObjects run;
    run.set_up(params("coding.raw", "HEADER GROUP"));
    const Data& d = run.data;
    EXPECT_EQ(d.nunit, 3);
    // Grouping compares codes, not alleles: at locus 1 b holds 3, 7 and d holds 7, 3, and both are
    // coded 3, 4. Units are numbered in the order of their first member, so d goes back to unit 2
    // and c keeps unit 3.
    EXPECT_EQ(d.unit, (std::vector<int>{1, 2, 3, 2}));
    EXPECT_EQ(std::vector<int>(d.weight.begin(), d.weight.begin() + 3), (std::vector<int>{1, 2, 1}));
    // The matrix keeps one row per individual; only the first nunit rows hold units, and the row
    // left over by the merge stays 0.
    EXPECT_EQ(rows(d.ucode1, 4), (Rows{{3, 1, 3}, {3, 1, 4}, {3, 3, 4}, {0, 0, 0}}));
    EXPECT_EQ(rows(d.ucode2, 4), (Rows{{4, 1, 3}, {4, 1, 2}, {3, 4, 2}, {0, 0, 0}}));
    EXPECT_EQ(d.unitclass, (std::vector<int>{0, 0, 0}));
}

TEST(GenotypeData, StructureLayoutWithFixedClassAndPhenotype)
{
    RunObjects run;
    run.set_up(params("structure.raw", "STRUCTURE FIX2CLASS PHENO 1"));
    const Data& d = run.data;
    ASSERT_EQ(d.nind, 2);
    ASSERT_EQ(d.nloci, 2);
    EXPECT_EQ(d.id, (std::vector<std::string>{"s1b", "s2b"}));  // the second line's ID
    EXPECT_EQ(d.fix2class, (std::vector<int>{2, -1}));
    // An individual takes two lines here: the first gives allele1 and the second allele2, so the 1
    // and the 3 of locus 1 come from different lines.
    EXPECT_EQ(rows(d.allele1, 2), (Rows{{1, -9}, {-9, -9}}));
    EXPECT_EQ(rows(d.allele2, 2), (Rows{{3, -9}, {-9, -9}}));
    EXPECT_EQ(rows(d.code1, 2), (Rows{{3, 1}, {1, 1}}));
    EXPECT_EQ(rows(d.code2, 2), (Rows{{4, 1}, {1, 1}}));
    EXPECT_EQ(d.unitclass, (std::vector<int>{2, -1}));
    EXPECT_FALSE(run.par.male_x);
}

TEST(GenotypeData, FixedClassValues)
{
    RunObjects run;
    run.set_up(params("fixed.raw", "FIX2CLASS"));
    const Data& d = run.data;
    ASSERT_EQ(d.nloci, 1);
    // A fixed class of -1 takes the individual's alleles out of the data, as the allfixedout.raw
    // case further down also shows. A class of -3 does not: the fourth individual still brings in
    // a new value, code 5.
    EXPECT_EQ(rows(d.code1, 4), (Rows{{3}, {1}, {4}, {5}}));  // b is missing whole
    EXPECT_EQ(d.unitclass, (std::vector<int>{0, -1, 2, -3}));
}

TEST(GenotypeData, HaploidCopiesTheAllele)
{
    const struct {
        const char* keywords;
        int nunit;
        std::vector<int> unit;
    } cases[] = {{"HAPLOID", 3, {1, 2, 3}}, {"HAPLOID GROUP", 2, {1, 2, 2}}, {"STRUCTURE HAPLOID GROUP", 2, {1, 2, 2}}};
    // Without GROUP the equal second and third individuals stay separate units; with it they
    // merge. Adding STRUCTURE must change nothing, because haploid data have one line per
    // individual in either layout.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keywords);
        RunObjects run;
        run.set_up(params("haploid.raw", c.keywords));
        const Data& d = run.data;
        ASSERT_EQ(d.nloci, 2);
        EXPECT_EQ(rows(d.allele2, 3), rows(d.allele1, 3));
        EXPECT_EQ(rows(d.code1, 3), (Rows{{3, 1}, {3, 3}, {3, 3}}));
        EXPECT_EQ(rows(d.code2, 3), rows(d.code1, 3));
        // Each individual adds 2 to the count of its code.
        EXPECT_EQ(used_codes(d.codecount, d.ncode), (Rows{{0, 0, 6}, {2, 0, 4}}));
        EXPECT_EQ(d.nunit, c.nunit);
        EXPECT_EQ(d.unit, c.unit);
    }
}

TEST(GenotypeData, HwdJoinsTheTwoValues)
{
    RunObjects run;
    run.set_up(params("hwd.raw", "HWD"));
    const Data& d = run.data;
    // HWD turns each genotype into a single joined value, so the set-up switches the run to
    // haploid by itself.
    EXPECT_TRUE(run.par.haploid);
    // (12, 3) and (3, 12) both read 312; 123456 and 7 join beyond five digits.
    EXPECT_EQ(rows(d.allele1, 3), (Rows{{312, -9}, {312, 44}, {7123456, -9}}));
    // The second allele of a joined genotype is filled with the XCHR value, while a missing
    // genotype keeps -9 in both places. That filler is what gives code 2 in code2 below.
    EXPECT_EQ(rows(d.allele2, 3), (Rows{{-1, -9}, {-1, -1}, {-1, -9}}));
    EXPECT_EQ(rows(d.code1, 3), (Rows{{3, 1}, {3, 3}, {4, 1}}));
    EXPECT_EQ(rows(d.code2, 3), (Rows{{2, 1}, {2, 2}, {2, 1}}));
    // The filler is counted like an allele: locus 1 has three of them beside two copies of 312 and
    // one of 7123456. At locus 2 the two missing genotypes add 2 x 2 = 4 to code 1.
    EXPECT_EQ(used_codes(d.codecount, d.ncode), (Rows{{0, 3, 2, 1}, {4, 1, 1}}));
}

TEST(GenotypeData, AlleleCountLimit)
{
    // Four observed values need ALLELE 6: two reserved codes and four more.
    RunObjects run;
    run.set_up(params("four_values.raw", "ALLELE 6"));
    EXPECT_EQ(run.data.ncode, (std::vector<int>{6}));
    EXPECT_TRUE(stops_fatally([] { RunObjects().set_up(params("four_values.raw", "")); },
                              "Need to specify higher ALLELE count"));

    // Around the 8 codes the coding compares at once, and far beyond: with
    // ALLELE a, homozygous individuals of the values a + 100, a + 99, ...,
    // 103 (a - 2 of them) give these the codes 3 .. a in that order, two
    // copies each; one value more is one too many.
    const std::string dir = make_temp_dir();
    for (int a : {7, 8, 9, 10, 40}) {
        // For ALLELE 7 the values are 107, 106, 105, 104 and 103, which take the codes 3 to 7.
        // They fall while the codes rise, so a coding that sorted the values would be caught.
        SCOPED_TRACE("ALLELE " + std::to_string(a));
        std::string text;
        for (int v = a + 100; v >= 103; --v) {
            const std::string value = std::to_string(v);
            text += "i" + value + " " + value + " " + value + "\n";
        }
        write_file(dir + "/values.raw", text);
        // The added line repeats 103, which already has a code, and brings in 102 as the only new
        // value, so exactly one code is lacking.
        write_file(dir + "/more.raw", text + "x 102 103\n");
        RunObjects coded;
        coded.set_up("t\nDATAFILE " + dir + "/values.raw ALLELE " + std::to_string(a));
        std::vector<int> values{-9, -1};
        std::vector<int> counts{0, 0};
        for (int v = a + 100; v >= 103; --v) {
            values.push_back(v);
            counts.push_back(2);
        }
        EXPECT_EQ(used_codes(coded.data.codeval, coded.data.ncode), (Rows{values}));
        EXPECT_EQ(used_codes(coded.data.codecount, coded.data.ncode), (Rows{counts}));
        EXPECT_TRUE(stops_fatally(
            [&] { RunObjects().set_up("t\nDATAFILE " + dir + "/more.raw ALLELE " + std::to_string(a)); },
            "Need to specify higher ALLELE count"));
    }
}

TEST(GenotypeData, OddAlleleFieldIsPassedOver)
{
    // Lines of an ID and three allele fields give one locus; the third
    // field of each line is not read as the next individual's ID.
    RunObjects run;
    run.set_up(params("odd_fields.raw", "ALLELE 6"));
    EXPECT_EQ(run.data.nloci, 1);
    EXPECT_EQ(run.data.id, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(rows(run.data.allele1, 2), (Rows{{1}, {4}}));
    EXPECT_EQ(rows(run.data.allele2, 2), (Rows{{2}, {5}}));
}

TEST(GenotypeData, HeaderLineAndLineEnds)
{
    // Each record is read from the line (two lines with STRUCTURE) that the
    // count saw: lines end at LF, CR LF or a lone CR, blanks, tabs and
    // commas split fields, and the fields beyond a record are passed over.
    const std::string dir = make_temp_dir();
    const std::string names(100000, 'n');
    // Each text describes the same two individuals, i1 with alleles 1, 2 and i2 with 3, 4, so one
    // set of expectations serves them all. In the STRUCTURE cases the first line of each pair
    // carries the ID x, which must not be the one kept, and an unpaired last line must not count
    // as an individual.
    const struct {
        const char* name;
        std::string text;
        const char* keywords;
    } cases[] = {
        {"long header", names + " b c\ni1 1 2\ni2 3 4\n", "HEADER"},
        {"blank lines before the header", "\n  \t\r\nid a b\r\n\r\ni1 1 2\r\ni2 3 4", "HEADER"},
        {"CR LF", "i1\t1\t2\r\ni2 3 4\r\n", ""},
        {"CR only", "i1 1 2\ri2 3 4\r", ""},
        {"CR only with a header and blank lines", "id a b\r\r  \ri1 1 2\r\ri2 3 4", "HEADER"},
        {"commas", "i1,1,2\ni2 ,3, 4,\n", ""},
        {"a comma after the ID and an odd allele field", "i1,1 2 9\ni2 3,4 9\n", ""},
        {"STRUCTURE across every line end", "x 1\r\ni1 2\r\rx 3\n\ni2 4", "STRUCTURE"},
        {"STRUCTURE with an unpaired last line", "x 1\ri1 2\rx 3\ri2 4\rodd 9\r", "STRUCTURE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(dir + "/g.raw", c.text);
        RunObjects run;
        // The four alleles 1 to 4 at one locus need 4 + 2 = 6 codes.
        run.set_up("t\nALLELE 6 DATAFILE " + dir + "/g.raw " + c.keywords);
        EXPECT_EQ(run.data.id, (std::vector<std::string>{"i1", "i2"}));
        EXPECT_EQ(rows(run.data.allele1, 2), (Rows{{1}, {3}}));
        EXPECT_EQ(rows(run.data.allele2, 2), (Rows{{2}, {4}}));
    }
}

TEST(GenotypeData, LargeFileAcrossTheReadBuffer)
{
    // Fields cross the reader's buffer boundaries, and one ID is as long
    // as the longest field taken, the whole buffer.
    const std::string dir = make_temp_dir();
    const int n = 3000;
    const int loci = 60;
    const std::string long_id(TokenReader::max_field_length, 'L');
    std::string text;
    for (int i = 1; i <= n; ++i) {
        text += i == 1500 ? long_id : "ind" + std::to_string(i);
        // The first allele changes with both individual and locus and the second with the locus,
        // so a field lost or doubled at a buffer boundary shows up as a wrong value. A locus meets
        // nine first alleles and one second allele, 12 codes with the reserved two, which fits
        // ALLELE 20.
        for (int l = 1; l <= loci; ++l) text += " " + std::to_string((i * 7 + l) % 9 + 100) + " " + std::to_string(l % 4 + 200);
        text += "\n";
    }
    write_file(dir + "/big.raw", text);
    RunObjects run;
    run.set_up("t\nALLELE 20 DATAFILE " + dir + "/big.raw");
    const Data& d = run.data;
    ASSERT_EQ(d.nind, n);
    ASSERT_EQ(d.nloci, loci);
    for (int i = 1; i <= n; ++i) {
        // ASSERT stops at the first mismatch; one shifted field could otherwise report most of the
        // 360,000 alleles.
        ASSERT_EQ(d.id[static_cast<size_t>(i - 1)], i == 1500 ? long_id : "ind" + std::to_string(i));
        for (int l = 1; l <= loci; ++l) {
            ASSERT_EQ(d.allele1.data[static_cast<size_t>(i - 1)][static_cast<size_t>(l - 1)], (i * 7 + l) % 9 + 100);
            ASSERT_EQ(d.allele2.data[static_cast<size_t>(i - 1)][static_cast<size_t>(l - 1)], l % 4 + 200);
        }
    }
}

TEST(GenotypeData, GroupAgreesWithPairwiseComparison)
{
    // Many repeated genotypes: units, their numbering and weights as a
    // plain comparison of every individual with every earlier unit finds.
    const std::string dir = make_temp_dir();
    std::string text;
    unsigned state = 12345;
    const int n = 800;
    const int loci = 6;
    for (int i = 1; i <= n; ++i) {
        text += "i" + std::to_string(i);
        for (int l = 0; l < 2 * loci; ++l) {
            // A fixed start and the defined wrap-around of unsigned arithmetic give the same file
            // on every run. The upper bits are used because the low bits of such a generator
            // repeat after short periods.
            state = state * 1103515245u + 12345u;
            const unsigned r = (state >> 16) % 10;
            // One allele in ten or so is missing and the rest are 1 or 2. That leaves four
            // distinguishable genotypes per locus (missing, 1 1, 1 2, 2 2), few enough over six
            // loci for repeats among 800 individuals.
            text += " " + std::to_string(r == 0 ? -9 : static_cast<int>(r % 2 + 1));
        }
        text += "\n";
    }
    write_file(dir + "/many.raw", text);
    RunObjects run;
    run.set_up("t\nGROUP DATAFILE " + dir + "/many.raw");
    const Data& d = run.data;

    // first[u] is the individual that opened unit u + 1, and found is a unit number from 1, with 0
    // meaning that no earlier unit matched.
    std::vector<int> unit_of(n), weight, first;
    for (int i = 0; i < n; ++i) {
        int found = 0;
        for (size_t u = 0; u < first.size() && found == 0; ++u)
            if (d.code1.data[static_cast<size_t>(first[u])] == d.code1.data[static_cast<size_t>(i)] &&
                d.code2.data[static_cast<size_t>(first[u])] == d.code2.data[static_cast<size_t>(i)])
                found = static_cast<int>(u) + 1;
        if (found == 0) {
            first.push_back(i);
            weight.push_back(0);
            found = static_cast<int>(first.size());
        }
        ++weight[static_cast<size_t>(found - 1)];
        unit_of[static_cast<size_t>(i)] = found;
    }
    // Without a repeated genotype the comparisons below would hold even if nothing were ever
    // merged.
    ASSERT_LT(first.size(), static_cast<size_t>(n));
    EXPECT_EQ(d.nunit, static_cast<int>(first.size()));
    EXPECT_EQ(d.unit, unit_of);
    EXPECT_EQ(std::vector<int>(d.weight.begin(), d.weight.begin() + d.nunit), weight);
    for (size_t u = 0; u < first.size(); ++u) EXPECT_EQ(d.ucode1.data[u], d.code1.data[static_cast<size_t>(first[u])]);
}

TEST(GenotypeDataDeathTest, BadFieldsAndShortFiles)
{
    const std::string dir = make_temp_dir();
    // A joined value puts the smaller allele first and must stay unique: 1, 123 and 11, 23 both
    // give 1123, and 234, 1 is reported as (1, 234) because it is joined in that order. It must
    // also fit an int, which 9999999999 does not, and differ from the MISSING and XCHR values, so
    // 2, 1 is refused under MISSING 12.
    const struct {
        const char* name;
        const char* text;
        const char* keywords;
        std::string message;
    } cases[] = {
        {"na.raw", "a 1 2\nb NA 2\n", "", ": individual 2: 'NA' is not a whole integer (allele at locus 1)"},
        {"trail.raw", "a 1 2 3 4\nb 1 2 3 12x\n", "", ": individual 2: '12x' is not a whole integer (allele at locus 2)"},
        {"class.raw", "a one 1 2\n", "FIX2CLASS", ": individual 1: 'one' is not a whole integer (fixed class)"},
        {"range.raw", "a 1 99999999999\n", "", ": individual 1: '99999999999' is not a whole integer (allele at locus 1)"},
        {"real.raw", "a 1.0 2\n", "", ": individual 1: '1.0' is not a whole integer (allele at locus 1)"},
        {"formfeed.raw", "a 1\f2 3\nb 4 5\n", "", ": individual 1: '1\f2' is not a whole integer (allele at locus 1)"},
        {"hwdx.raw", "a 1 2 3 -1\n", "HWD", "Cannot use HWD option w/ male X chr data"},
        {"hwdbig.raw", "a 1 2\nb 99999 99999\n", "HWD",
         "HWD cannot join alleles 99999 and 99999 of individual 2 at locus 1 into one integer"},
        {"hwdneg.raw", "a -5 -3\n", "HWD", "HWD cannot join alleles -5 and -3 of individual 1 at locus 1 into one integer"},
        {"hwdclash.raw", "a 5 5 1 123\nb 5 5 11 23\n", "HWD",
         "HWD joins the pairs (1, 123) of individual 1 and (11, 23) of individual 2 at locus 2 into the same value 1123"},
        {"hwdclash2.raw", "a 1 2\nb 12 34\nc -9 5\nd 234 1\n", "HWD",
         "HWD joins the pairs (12, 34) of individual 2 and (1, 234) of individual 4 at locus 1 into the same value 1234"},
        {"hwdmiss.raw", "a 3 4\nb 2 1\n", "HWD MISSING 12",
         "HWD joins alleles 2 and 1 of individual 2 (b) at locus 1 into 12, the MISSING value"},
        {"hwdxchr.raw", "a 3 4\n", "HWD XCHR 34", "HWD joins alleles 3 and 4 of individual 1 (a) at locus 1 into 34, the XCHR value"},
        {"allmissing.raw", "a -9 -9 -9 1\nb -9 -9 5 -9\n", "", " holds no observed allele at any of its 2 loci"},
        {"allfixedout.raw", "a -1 1 2\nb -1 3 4\n", "FIX2CLASS", " holds no observed allele at any of its 1 loci"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir + "/" + c.name;
        write_file(file, c.text);
        // rfind with position 0 tests for a prefix. Messages that begin with ": " or " holds" come
        // after the file's name, which is known only once the temporary directory exists; the
        // others are complete as written.
        const bool names_file = c.message.rfind(": ", 0) == 0 || c.message.rfind(" holds", 0) == 0;
        const std::string message = names_file ? "Data file " + file + c.message : c.message;
        EXPECT_TRUE(stops_fatally([&] { RunObjects().set_up("t\nDATAFILE " + file + " " + c.keywords); }, message));
    }
}

TEST(GenotypeDataDeathTest, FileEndsBeforeTheCountedIndividuals)
{
    // The count said three individuals; the file holds two.
    auto read_three = [] {
        RunObjects run;
        run.read(params("four_values.raw", ""));
        run.par.get_loci_ind(run.lp, run.data);
        // The count is raised in both objects, and before get_storage, so that there is room for
        // three individuals and load itself has to notice the end of the file.
        run.par.nind = run.data.nind = 3;
        run.par.get_class(run.lp);
        run.par.get_storage(run.lp, run.data);
        run.data.load(run.par);
    };
    EXPECT_TRUE(stops_fatally(read_three, "Data file " + setup_fixture("four_values.raw") +
                                              " ends before the record of individual 3 is complete"));

    // A file changed between the count and the reading.
    const std::string file = make_temp_dir() + "/changed.raw";
    const struct {
        const char* name;
        const char* after;  // nullptr: removed
        std::string message;
    } changes[] = {
        {"removed", nullptr, "Cannot open data file " + file},
        {"a line shortened", "a 1 2\nb 3\n",
         "Data file " + file + ": line 2 ends before the record of individual 2 is complete"},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        auto read_changed = [&] {
            // Each case writes the full file again, since the case before may have removed or
            // shortened it; the count must first see two whole individuals.
            write_file(file, "a 1 2\nb 3 4\n");
            RunObjects run;
            run.read("t\nDATAFILE " + file);
            run.par.get_loci_ind(run.lp, run.data);
            run.par.get_class(run.lp);
            run.par.get_storage(run.lp, run.data);
            // The change comes after the count and the storage but before load, which opens the
            // file a second time and can no longer trust the earlier count.
            if (c.after)
                write_file(file, c.after);
            else
                std::remove(file.c_str());
            run.data.load(run.par);
        };
        EXPECT_TRUE(stops_fatally(read_changed, c.message));
    }
}

}  // namespace

namespace {

// A genotype file of 1,200 individuals x 1,000 loci with a header line,
// big enough that the set-up splits its reading and coding over two
// stretches of 600 individuals: missing and XCHR values, a value first
// met in the second stretch (both alleles of individuals 801 .. 850 at
// locus 11), and the
// last 300 individuals repeating the first 300. `edit` changes the text of
// an allele field: individual i (from 1), field k of its alleles (from 0).
std::string split_set_up_file(const std::string& dir, const std::string& name,
                              const std::vector<std::tuple<int, int, std::string>>& edits = {})
{
    const int n = 1200;
    const int loci = 1000;
    std::vector<std::vector<std::string>> rows;
    unsigned state = 99;
    for (int i = 1; i <= n; ++i) {
        std::vector<std::string> row;
        for (int k = 0; k < 2 * loci; ++k) {
            state = state * 1103515245u + 12345u;
            // Of 100 values, 3 give a missing allele, 1 the XCHR value and 96 one of the alleles
            // 1, 2 and 3.
            const unsigned r = (state >> 8) % 100;
            row.push_back(r < 3 ? "-9" : r < 4 ? "-1" : std::to_string(1 + static_cast<int>(r % 3)));
        }
        // Fields 20 and 21 are the two alleles of locus 11 (20 / 2 + 1). Individual 801 is the
        // first to carry the value 4.
        if (i > 800 && i <= 850) row[20] = row[21] = "4";
        // Individual 901 takes rows[0] and individual 1200 rows[299]. Individuals 801 to 850 are
        // not among those copied, so the value 4 stays at 50 individuals.
        if (i > 900) row = rows[static_cast<std::size_t>(i - 901)];
        rows.push_back(row);
    }
    // The edits come after the copying, so a changed field stays with the one individual named.
    for (const auto& [i, k, text] : edits) rows[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(k)] = text;
    std::string text = "id";
    for (int k = 0; k < 2 * loci; ++k) text += " a" + std::to_string(k);
    text += "\n";
    for (int i = 1; i <= n; ++i) {
        text += "ind" + std::to_string(i);
        for (const std::string& a : rows[static_cast<std::size_t>(i - 1)]) text += " " + a;
        text += "\n";
    }
    write_file(dir + "/" + name, text);
    return dir + "/" + name;
}

// Every member of the data set that the set-up fills, and the E-M's codes.
struct SetUpResult {
    // The matrices are kept at full size, rows and columns not in use included, so a split set-up
    // must leave the same contents there too.
    Rows allele1, allele2, code1, code2, ucode1, ucode2, codeval, codecount;
    std::vector<int> ncode, ncopies, weight, unit, unitclass;
    std::vector<std::string> id;
    int nunit = 0;
    bool male_x = false;
    std::vector<std::uint16_t> codes;
    std::vector<int> nmissing;
    std::vector<double> startcount;
    bool operator==(const SetUpResult& o) const
    {
        // The doubles of startcount are compared exactly, without tolerance: splitting the work
        // may not change even the last bit.
        return allele1 == o.allele1 && allele2 == o.allele2 && code1 == o.code1 && code2 == o.code2 &&
               ucode1 == o.ucode1 && ucode2 == o.ucode2 && codeval == o.codeval && codecount == o.codecount &&
               ncode == o.ncode && ncopies == o.ncopies && weight == o.weight && unit == o.unit &&
               unitclass == o.unitclass && id == o.id && nunit == o.nunit && male_x == o.male_x && codes == o.codes &&
               nmissing == o.nmissing && startcount == o.startcount;
    }
};

SetUpResult set_up_on(int threads, const std::string& parameters)
{
    // The thread count is a setting of the calling thread that outlives this function, so it is
    // put back for the tests that follow.
    const int before = omp_get_max_threads();
    omp_set_num_threads(threads);
    RunObjects run;
    run.set_up(parameters);
    // Built before the old thread count returns, so the E-M's codes are made under the setting
    // being tested as well.
    const EmCodes em(run.par, run.data);
    omp_set_num_threads(before);
    const Data& d = run.data;
    SetUpResult r;
    r.allele1 = rows(d.allele1, d.nind);
    r.allele2 = rows(d.allele2, d.nind);
    r.code1 = rows(d.code1, d.nind);
    r.code2 = rows(d.code2, d.nind);
    r.ucode1 = rows(d.ucode1, d.nind);
    r.ucode2 = rows(d.ucode2, d.nind);
    // The code tables have one row per locus, not per individual, hence nloci here.
    r.codeval = rows(d.codeval, d.nloci);
    r.codecount = rows(d.codecount, d.nloci);
    r.ncode = d.ncode;
    r.ncopies = d.ncopies;
    r.weight = d.weight;
    r.unit = d.unit;
    r.unitclass = d.unitclass;
    r.id = d.id;
    r.nunit = d.nunit;
    r.male_x = run.par.male_x;
    r.codes = em.codes;
    r.nmissing = em.nmissing;
    r.startcount = em.startcount;
    return r;
}

}  // namespace

TEST(GenotypeData, SplitSetUpGivesWhatOneThreadGives)
{
    const std::string dir = make_temp_dir();
    const std::string file = split_set_up_file(dir, "split.raw");
    const int before = omp_get_max_threads();
    omp_set_num_threads(4);
    const int parts = set_up_parts(1200.0 * 1000);
    omp_set_num_threads(before);
    // If the file no longer reached the size at which the set-up splits, both runs would take the
    // same path and the comparison below would prove nothing.
    ASSERT_EQ(parts, 2);
    for (const char* keywords : {"HEADER ALLELE 6", "HEADER ALLELE 6 GROUP"}) {
        SCOPED_TRACE(keywords);
        const std::string parameters = "t\nDATAFILE " + file + " " + keywords;
        const SetUpResult one = set_up_on(1, parameters);
        EXPECT_TRUE(set_up_on(4, parameters) == one);
        // Hand-checked figures: the value 4 is the last code of locus 11,
        // read in 2 x 50 copies, and GROUP finds the 300 repeated records.
        EXPECT_EQ(one.codeval[10][one.ncode[10] - 1], 4);
        EXPECT_EQ(one.codecount[10][one.ncode[10] - 1], 100);
        EXPECT_TRUE(one.male_x);
        // The 300 copied records join the units of individuals 1 to 300, which leaves 1200 - 300 =
        // 900.
        EXPECT_EQ(one.nunit, std::string(keywords).find("GROUP") == std::string::npos ? 1200 : 900);
    }
}

TEST(GenotypeDataDeathTest, SplitSetUpStopsAtTheFirstFailure)
{
    // Failures in both stretches: the one met first reading front to back
    // is the one reported; a value beyond ALLELE met only in the second
    // stretch stops the run as it would on one thread.
    const std::string dir = make_temp_dir();
    // Field 7 of individual 500 is the second allele of locus 4 (7 / 2 + 1), in the first stretch
    // of 600; individual 650 lies in the second. On several threads the later failure may be met
    // sooner in time, and the message must still name individual 500.
    const std::string bad = split_set_up_file(dir, "bad.raw", {{500, 7, "x"}, {650, 3, "NA"}});
    // Three values and the two reserved codes fill ALLELE 5 exactly, so the value 4 at locus 11 is
    // the one too many. It appears only from individual 801 on, so the first stretch by itself
    // gives no cause to stop.
    const std::string plain = split_set_up_file(dir, "plain.raw");
    const struct {
        std::string parameters;
        std::string message;
    } cases[] = {
        {"t\nHEADER ALLELE 6 DATAFILE " + bad,
         "Data file " + bad + ": individual 500: 'x' is not a whole integer (allele at locus 4)"},
        {"t\nHEADER ALLELE 5 DATAFILE " + plain, "Need to specify higher ALLELE count"},
    };
    for (const auto& c : cases)
        for (int threads : {1, 4}) {
            SCOPED_TRACE(c.parameters + " on " + std::to_string(threads) + " threads");
            EXPECT_TRUE(stops_fatally(
                [&] {
                    omp_set_num_threads(threads);
                    RunObjects().set_up(c.parameters);
                },
                c.message));
        }
}

/*
 * Checks the set-up steps that turn keywords and a genotype file into a sized model. A case builds
 * a fresh RunObjects, feeds it a first line and keywords with read, and then calls the steps in
 * the order they depend on one another: get_loci_ind counts loci and individuals, get_class counts
 * classes and sources, get_storage sizes the arrays from the counts, and make_admix fills the
 * mixing matrix. Tests stop at the step they are about. Refused input has to end with a given
 * message, checked through helpers that capture the stop or by running the whole program.
 */
#include <gtest/gtest.h>

#include <omp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "fatal_stop.h"
#include "memory_budget.h"
#include "run_program.h"
#include "setup_helpers.h"

namespace {

// A genotype file of `lines` lines of `fields` fields each.
std::string table_file(const std::string& dir, int lines, int fields, const std::string& eol = "\n")
{
    std::string text;
    for (int r = 1; r <= lines; ++r) {
        for (int f = 1; f <= fields; ++f) text += (f > 1 ? " " : "") + std::to_string(r * 100 + f);
        text += eol;
    }
    // The name carries both counts, so a case can spell it in an expected message, and files of
    // different shape do not overwrite one another.
    const std::string path = dir + "/table_" + std::to_string(lines) + "_" + std::to_string(fields) + ".raw";
    write_file(path, text);
    return path;
}

TEST(LociAndIndividuals, CountedForEveryLayout)
{
    const std::string dir = make_temp_dir();
    // After the identifier, FIX2CLASS takes one field and PHENO n takes n. The rest is divided by
    // two alleles per locus, or by one with HAPLOID or STRUCTURE. PHENO 2 FIX2CLASS on 10 fields
    // leaves 10 - 1 - 1 - 2 = 6, so 3 loci. STRUCTURE without HAPLOID spreads an individual over
    // two lines, so 20 lines are 10 individuals, and HEADER takes one line off first.
    const struct {
        const char* keywords;
        int lines;
        int fields;
        int loci;
        int individuals;
    } cases[] = {
        {"", 10, 7, 3, 10},
        {"HEADER", 11, 7, 3, 10},
        {"", 1, 8, 3, 1},  // 7 allele fields: the remainder is dropped
        {"PHENO 2 FIX2CLASS", 4, 10, 3, 4},
        {"HEADER PHENO 1 FIX2CLASS", 5, 9, 3, 4},
        {"HAPLOID", 6, 4, 3, 6},
        {"HAPLOID FIX2CLASS", 6, 4, 2, 6},
        {"HAPLOID HEADER PHENO 1", 6, 4, 2, 5},
        {"STRUCTURE PHENO 1", 20, 5, 3, 10},
        {"STRUCTURE PHENO 1 HEADER", 21, 5, 3, 10},
        {"STRUCTURE FIX2CLASS", 7, 5, 3, 3},  // an unpaired last line
        {"STRUCTURE HAPLOID", 5, 4, 3, 5},
        {"STRUCTURE HAPLOID HEADER FIX2CLASS", 5, 4, 2, 4},
    };
    for (const auto& c : cases) {
        const std::string file = table_file(dir, c.lines, c.fields);
        SCOPED_TRACE(std::string(c.keywords) + " on " + file);
        RunObjects run;
        run.read("t\nDATAFILE " + file + " ALLELE 7 A1LEVEL 3 " + c.keywords);
        run.par.get_loci_ind(run.lp, run.data);
        EXPECT_EQ(run.par.nloci, c.loci);
        EXPECT_EQ(run.data.nloci, c.loci);
        EXPECT_EQ(run.lp.nloci, c.loci);
        EXPECT_EQ(run.par.nind, c.individuals);
        EXPECT_EQ(run.data.nind, c.individuals);
        EXPECT_EQ(run.par.nfield, c.fields);
        EXPECT_EQ(run.lp.nallele, 7);
        EXPECT_EQ(run.lp.level, 3);
    }
}

TEST(LociAndIndividuals, LineEndsSeparatorsAndBlankLines)
{
    // Lines end at LF, CR LF or a lone CR; blanks, tabs and commas split
    // fields; lines without a field do not count. A form feed or a vertical
    // tab belongs to its field like a letter.
    const std::string dir = make_temp_dir();
    // Separators in a row count as one: b,5,6,,7,8, has five fields and no empty one. In the form
    // feed case each line has 4 fields, 3 of them alleles, and so 1 locus. HEADER drops the first
    // line that has fields, not the blank ones before it.
    const struct {
        const char* name;
        const char* text;
        const char* keywords;
        int individuals;
        int loci;
    } cases[] = {
        {"blank lines, commas and CR LF", "\n  \nid a b\r\n\r\n x, 1 ,2\t\n\ny 3 4", "HEADER", 2, 1},
        {"CR only", "a 1 2\rb 3 4\rc 5 6\r", "", 3, 1},
        {"CR, CR LF and LF", "a 1 2\r\r\n\n\rb 3 4\r\nc 5 6", "", 3, 1},
        {"commas only", "a,1,2,3,4\nb,5,6,,7,8,\n", "", 2, 2},
        {"form feed and vertical tab", "a 1\f2 3 4\nb\v 5 6 7\n", "", 2, 1},
        {"STRUCTURE with CR only", "s 1 2\rs 3 4\r\rt 5 6\rt 7 8\r", "STRUCTURE", 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(dir + "/g.raw", c.text);
        RunObjects run;
        run.read(std::string("t\nDATAFILE ") + dir + "/g.raw " + c.keywords);
        run.par.get_loci_ind(run.lp, run.data);
        EXPECT_EQ(run.par.nind, c.individuals);
        EXPECT_EQ(run.par.nloci, c.loci);
    }
}

TEST(LociAndIndividualsDeathTest, UnequalLinesWholeOutput)
{
    // An "\nERROR\n" line at the line end of every non-empty line whose
    // field count differs from the one before it (none for a last line
    // without a line end), then the fatal line; nothing else.
    const std::string dir = make_temp_dir();
    const std::string file = dir + "/u.raw";
    // Each line is compared with its predecessor and not with the first line: counts 3 3 2 3
    // differ twice, at the third line and again at the fourth. The header takes part as well, so
    // counts 2 3 3 give one ERROR.
    const struct {
        const char* name;
        const char* text;
        const char* keywords;
        std::string errors;
    } cases[] = {
        {"3 3 2 3 fields", "a 1 2\nb 3 4\nc 5\nd 6 7\n", "", "\nERROR\n\nERROR\n"},
        {"last line without its line end", "a 1 2\nb 3 4\nc 5", "", ""},
        {"last line with its line end", "a 1 2\nc 5\n", "", "\nERROR\n"},
        {"blank lines between", "a 1 2\n\n  \nb 3\n\nc 4\n", "", "\nERROR\n"},
        {"CR and CR LF line ends", "a 1 2\rb 3\r\nc 4 5\r", "", "\nERROR\n\nERROR\n"},
        {"header line of another count", "id x\na 1 2\nb 3 4\n", "HEADER", "\nERROR\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(file, c.text);
        EXPECT_TRUE(stops_with(
            [&] {
                RunObjects run;
                run.read(std::string("t\nDATAFILE ") + file + " " + c.keywords);
                run.par.get_loci_ind(run.lp, run.data);
            },
            c.errors + error_line(file + " contains unequal lines.")));
    }
}

TEST(LociAndIndividuals, ZelkaRefusesWhatIsNoGenotypeFile)
{
    // Devices and pipes (read twice, and /dev/zero would never end) and
    // regular files with NUL characters (a sparse file of 1 GiB, read no
    // further than its first byte) end in a fatal error, not a hang.
    const std::string dir = make_temp_dir();
    const std::string sparse = dir + "/zeros.raw";
    write_file(sparse, "");
    // Growing the empty file with truncate writes no data; the added bytes read as NUL.
    ASSERT_EQ(truncate(sparse.c_str(), 1L << 30), 0);
    const std::string fifo = dir + "/pipe.raw";
    // Nobody writes to this pipe, so a plain open for reading would wait without end; the file's
    // type has to be checked before that.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string file;
        std::string message;
    } cases[] = {
        {"/dev/zero", "Data file /dev/zero is not a regular file"},
        {fifo, "Data file " + fifo + " is not a regular file"},
        {sparse, "Data file " + sparse + ": line 1 holds a NUL character (it is not a text file)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const RunResult r = run_program({ZELKA_PATH}, "t\nDATAFILE " + c.file + "\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, error_line(c.message));
    }
}

TEST(LociAndIndividualsDeathTest, FilesThatGiveNoData)
{
    const std::string dir = make_temp_dir();
    write_file(dir + "/empty.raw", "");
    write_file(dir + "/blank.raw", " \n\t\n");
    write_file(dir + "/names.raw", "id a b\n");
    write_file(dir + "/short.raw", "a 1\nb 2\n");
    write_file(dir + "/unequal.raw", "a 1 2\nb 3\nc 4 5\n");
    write_file(dir + "/nul.raw", std::string("a 1 2\r\n\rb 3\0 4\n", 15));
    write_file(dir + "/long.raw", "a 1 2\nb 1 " + std::string((1 << 20) + 1, '7') + "\n");
    const std::string missing = dir + "/nothing_here.raw";
    // No individual is left when the only line is the header, or with STRUCTURE when one line is
    // half of a pair. No locus is left when the fields run out: 2 fields less the identifier make
    // one allele where two are needed, and PHENO 3 on 4 fields leaves none.
    const struct {
        std::string keywords;
        std::string message;
    } cases[] = {
        {"DATAFILE " + missing, "Cannot open data file " + missing},
        {"DATAFILE " + dir + "/empty.raw", "Data file " + dir + "/empty.raw holds no individual (non-empty lines: 0)"},
        {"DATAFILE " + dir + "/blank.raw", "Data file " + dir + "/blank.raw holds no individual (non-empty lines: 0)"},
        {"HEADER DATAFILE " + dir + "/names.raw",
         "Data file " + dir + "/names.raw holds no individual (non-empty lines: 1)"},
        {"STRUCTURE DATAFILE " + table_file(dir, 1, 4),
         "Data file " + dir + "/table_1_4.raw holds no individual (non-empty lines: 1)"},
        {"DATAFILE " + dir + "/short.raw", "Data file " + dir + "/short.raw holds no locus (fields per line: 2)"},
        {"HAPLOID FIX2CLASS DATAFILE " + dir + "/short.raw",
         "Data file " + dir + "/short.raw holds no locus (fields per line: 2)"},
        {"PHENO 3 DATAFILE " + table_file(dir, 2, 4),
         "Data file " + dir + "/table_2_4.raw holds no locus (fields per line: 4)"},
        {"DATAFILE " + dir + "/unequal.raw", "\nERROR\n\nERROR\nError detected! : " + dir + "/unequal.raw contains unequal lines."},
        {"DATAFILE " + dir + "/nul.raw", "Data file " + dir + "/nul.raw: line 3 holds a NUL character (it is not a text file)"},
        {"DATAFILE " + dir + "/long.raw",
         "Data file " + dir + "/long.raw: line 2 holds a field longer than 1048576 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keywords);
        // The table reader's ERROR lines come before its fatal line.
        const bool table_reader_message = c.message.rfind("\nERROR", 0) == 0;
        // The row for unequal lines already spells its whole output except the last line feed; the
        // other messages get their prefix from error_line.
        const std::string out = table_reader_message ? c.message + "\n" : error_line(c.message);
        const auto count = [&] {
            RunObjects run;
            run.read("t\n" + c.keywords);
            run.par.get_loci_ind(run.lp, run.data);
        };
        EXPECT_TRUE(stops_with(count, out));
    }
}

// The expected outcome of one set of class keywords. nadmix1 counts the automatic classes and the
// A1CLASS pairs, but not the A2CLASS pairs.
struct MixCase {
    const char* keywords;
    int classes;
    int sources;
    float nadmix1;
    std::vector<std::vector<double>> rows;  // K rows of P proportions
};

TEST(MixingMatrix, ExamplesOfEveryKind)
{
    // Rows run from the pure classes over those of A1AUTO or A1CLASS to the A2CLASS pairs. CLASS 2
    // A1AUTO 2 A1LEVEL 2 has 2 + 2 sources, and a level of 2 splits over the extra two as (2,0),
    // (1,1) and (0,2), so 3 classes join the 2 pure ones, with shares of these numbers divided by
    // 2. Leaving out A1LEVEL acts as level 1, and leaving out CLASS as one class.
    const MixCase cases[] = {
        {"CLASS 3", 3, 3, 0, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"CLASS 3 A1CLASS 1 2 A1CLASS 2 3 A2CLASS 1 3", 6, 3, 2,
         {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5, 0.5, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}}},
        {"CLASS 2 A1AUTO 2 A1LEVEL 2", 5, 4, 3,
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0.5, 0.5}, {0, 0, 0, 1}}},
        {"CLASS 2 A1AUTO 2 A2CLASS 1 2", 5, 4, 2,
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {0.5, 0.5, 0, 0}}},
        {"CLASS 2 A1AUTO 0", 2, 2, 0, {{1, 0}, {0, 1}}},
        {"CLASS 0 A1AUTO 2 A1LEVEL 2", 3, 2, 3, {{1, 0}, {0.5, 0.5}, {0, 1}}},
        {"CLASS 1 A1AUTO 3 A1LEVEL 2", 7, 4, 6,
         {{1, 0, 0, 0},
          {0, 1, 0, 0},
          {0, 0.5, 0.5, 0},
          {0, 0, 1, 0},
          {0, 0.5, 0, 0.5},
          {0, 0, 0.5, 0.5},
          {0, 0, 0, 1}}},
        {"CLASS 0 A1AUTO 1 A1LEVEL 4", 1, 1, 1, {{1}}},
        {"CLASS 2 A1CLASS 2 2", 3, 2, 1, {{1, 0}, {0, 1}, {0, 0.5}}},  // equal pair: one entry
        {"A1AUTO 2 A1LEVEL 3 A2CLASS 1 3 A2CLASS 2 2", 7, 3, 4,
         {{1, 0, 0},
          {0, 1, 0},
          {0, 2.0 / 3, 1.0 / 3},
          {0, 1.0 / 3, 2.0 / 3},
          {0, 0, 1},
          {0.5, 0, 0.5},
          {0, 0.5, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keywords);
        RunObjects run;
        run.read(std::string("t\n") + c.keywords);
        // get_class must come first because get_storage sizes mix from its counts, and make_admix
        // then fills the sized matrix. No genotype file is needed for that, so get_loci_ind is not
        // called.
        run.par.get_class(run.lp);
        run.par.get_storage(run.lp, run.data);
        run.lp.make_admix();
        EXPECT_EQ(run.lp.nclass, c.classes);
        EXPECT_EQ(run.lp.nsource, c.sources);
        EXPECT_EQ(run.lp.nadmix1, c.nadmix1);
        ASSERT_EQ(run.lp.mix.getRow(), c.classes);
        ASSERT_EQ(run.lp.mix.getCol(), c.sources);
        // In the matrix's data, rows are counted from 0 and columns from 1; the expected table
        // counts both from 0.
        for (int k = 1; k <= c.classes; ++k)
            for (int m = 1; m <= c.sources; ++m)
                EXPECT_DOUBLE_EQ(run.lp.mix.data[k - 1][m], c.rows[k - 1][m - 1]) << "row " << k << " column " << m;
    }
}

// The automatic classes are every split of the level among the extra
// sources, in the order of a full odometer walk (first wheel fastest) over
// all (level + 1)^a positions, here walked the long way round.
TEST(MixingMatrix, AutomaticClassesFollowTheOdometer)
{
    // The count is the binomial coefficient C(a + level - 1, level): 4 sources at level 3 give
    // C(6, 3) = 20.
    const struct {
        int sources;
        int level;
        float count;
    } cases[] = {{4, 3, 20}, {3, 4, 15}, {5, 2, 15}, {1, 3, 1}, {2, 1, 2}, {6, 3, 56}};
    for (const auto& c : cases) {
        SCOPED_TRACE("A1AUTO " + std::to_string(c.sources) + " A1LEVEL " + std::to_string(c.level));
        RunObjects run;
        run.read("t\nCLASS 1 A1AUTO " + std::to_string(c.sources) + " A1LEVEL " + std::to_string(c.level));
        run.par.get_class(run.lp);
        run.par.get_storage(run.lp, run.data);
        run.lp.make_admix();
        EXPECT_EQ(run.lp.nadmix1, c.count);

        std::vector<int> wheel(static_cast<size_t>(c.sources), 0);
        // Row 1 is the pure class of CLASS 1, so the automatic classes start at row 2.
        int row = 2;
        for (bool done = false; !done;) {
            int sum = 0;
            for (int v : wheel) sum += v;
            // Only positions that share out the level in full are classes. With 3 sources at level
            // 4, 15 of the 5^3 = 125 positions qualify.
            if (sum == c.level) {
                ASSERT_LE(row, run.lp.nclass);
                for (int m = 1; m <= c.sources; ++m)
                    EXPECT_DOUBLE_EQ(run.lp.mix.data[row - 1][1 + m], static_cast<double>(wheel[m - 1]) / c.level);
                EXPECT_EQ(run.lp.mix.data[row - 1][1], 0.0);
                ++row;
            }
            // done stays true only when every wheel has rolled over to 0. Two wheels at level 1
            // pass 00, 10, 01 and 11 and then stop.
            done = true;
            for (auto& v : wheel) {
                if (++v <= c.level) {
                    done = false;
                    break;
                }
                v = 0;
            }
        }
        // row has moved one past the last match, so this fails if the model has more classes than
        // the walk found.
        EXPECT_EQ(row - 1, run.lp.nclass);
    }
}

TEST(ClassCounts, AdmixCountIsTheBinomialCoefficient)
{
    // Without extra sources there is no automatic class, whatever the level. The last row gives
    // 2^24 = 16777216 classes, up to which a float holds each whole number exactly, so equality
    // can be tested.
    const struct {
        int sources;
        int level;
        float count;
    } cases[] = {{4, 3, 20}, {10, 5, 2002}, {20, 2, 210}, {0, 3, 0}, {1, 1000000, 1}, {33, 3, 6545},
                 {2, 16777215, 16777216}};
    for (const auto& c : cases) {
        RunObjects run;
        run.read("t\nA1AUTO " + std::to_string(c.sources) + " A1LEVEL " + std::to_string(c.level));
        run.par.get_class(run.lp);
        EXPECT_EQ(run.lp.nadmix1, c.count) << c.sources << " " << c.level;
        // The 1 is the pure class that is there when CLASS is not given.
        EXPECT_EQ(run.lp.nclass, 1 + static_cast<int>(c.count));
    }
}

TEST(ClassCountsDeathTest, LimitsOfTheClassDefinitions)
{
    // Sources are numbered from 1 to CLASS plus A1AUTO, so with CLASS 1 A1AUTO 2 number 4 is
    // outside. A1AUTO 30 A1LEVEL 10 would give C(39, 10) = 635745396 classes. The last row has
    // 2147483647 pure classes and one pair, one more than a 32-bit int can hold.
    const struct {
        const char* keywords;
        const char* message;
    } cases[] = {
        {"CLASS -1", "CLASS must not be negative"},
        {"CLASS 0", "CLASS 0 leaves the model without a class (A1AUTO of at least 1 is needed)"},
        {"CLASS 0 A1AUTO 0", "CLASS 0 leaves the model without a class (A1AUTO of at least 1 is needed)"},
        {"A1AUTO -2", "A1AUTO must not be negative"},
        {"A1AUTO 2 A1LEVEL 0", "A1LEVEL must be at least 1 with A1AUTO"},
        {"CLASS 2 A1CLASS 1 3", "A1CLASS source 3 is outside 1..2"},
        {"CLASS 2 A1CLASS 0 1", "A1CLASS source 0 is outside 1..2"},
        {"CLASS 2 A2CLASS 1 -1", "A2CLASS source -1 is outside 1..2"},
        {"CLASS 0 A2CLASS 1 1", "A2CLASS source 1 is outside 1..0"},
        {"CLASS 1 A1AUTO 2 A2CLASS 1 4", "A2CLASS source 4 is outside 1..3"},
        {"ALLELE 1", "ALLELE must be at least 2"},
        {"ALLELE 65537", "ALLELE must be at most 65536"},
        {"A1AUTO 30 A1LEVEL 10", "A1AUTO 30 with A1LEVEL 10 gives too many admixed classes"},
        // 2^24 + 1 and 2^31 splits: beyond the limit, though a count held in
        // single precision stops at 2^24.
        {"A1AUTO 2 A1LEVEL 16777216", "A1AUTO 2 with A1LEVEL 16777216 gives too many admixed classes"},
        {"A1AUTO 2 A1LEVEL 2147483647", "A1AUTO 2 with A1LEVEL 2147483647 gives too many admixed classes"},
        {"CLASS 2147483647 A2CLASS 1 1", "CLASS 2147483647 gives too many classes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keywords);
        // The closure ends with get_class, so these limits have to be enforced before get_storage
        // could size anything.
        const auto count = [&] {
            RunObjects run;
            run.read(std::string("t\n") + c.keywords);
            run.par.get_class(run.lp);
        };
        EXPECT_TRUE(stops_fatally(count, c.message));
    }
}

TEST(StorageDeathTest, RequestsBeyondPhysicalMemoryAreRefusedBeforeSizing)
{
    // The largest part of each, worked out by hand, on one thread (each
    // thread has its own scratch arrays). A pure
    // model's E-M keeps one share coefficient per class and code and only
    // the mix cells that are not 0, so its largest part is the model's
    // mixing matrix, K x (P + 1) doubles; the automatic admixed classes of
    // two sources all share both, so the missing genotypes' outer product
    // of the posteriors takes K x K doubles for each of the 8 loci of a
    // block.
    const std::string dir = make_temp_dir();
    const std::string file = table_file(dir, 3, 5);  // 3 individuals, 2 loci
    // The second case's part takes about 3.2e19 bytes, more than a 64-bit unsigned integer holds
    // (about 1.8e19), so a size computed in such integers would wrap and look smaller. Units are
    // powers of ten: the third case's 2^54 bytes are about 1.8e16, written 18.0 PB.
    const struct {
        const char* keywords;
        const char* subject;
        const char* part;
        const char* largest;
    } cases[] = {
        // 1e5 x (1e5 + 1) x 8 bytes
        {"CLASS 100000", "CLASS 100000 with 100000 classes and 100000 sources", "mixing matrix", "80.0 GB"},
        // 2e9 x (2e9 + 1) x 8 bytes
        {"CLASS 2000000000", "CLASS 2000000000 with 2000000000 classes and 2000000000 sources", "mixing matrix",
         "32.0 EB"},
        // C(16777216, 16777215) = 2^24 admixed classes: 8 x 2^48 x 8 bytes
        {"CLASS 0 A1AUTO 2 A1LEVEL 16777215", "CLASS 0 with 16777216 classes and 2 sources",
         "E-M's other scratch arrays", "18.0 PB"},
    };
    const std::string available = byte_text(physical_memory_bytes());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keywords);
        const StopResult r = run_to_stop([&] {
            omp_set_num_threads(1);
            RunObjects run;
            run.read("t\nDATAFILE " + file + " " + c.keywords);
            run.par.get_loci_ind(run.lp, run.data);
            run.par.get_class(run.lp);
            run.par.get_storage(run.lp, run.data);
        });
        // The whole line, the total and the largest part's dimensions left open.
        const std::regex line(literal(std::string("Error detected! : Not enough memory for ") + c.subject +
                                      ", 3 individuals, 2 loci and ALLELE 5: ") +
                              ".* of storage needed, more than the " + literal(available) +
                              " of physical memory; the largest part is the " + c.part + " .*, " +
                              literal(c.largest) + "\n");
        // regex_match has to cover the whole output, and a dot does not match a line feed, so the
        // error is a single line with nothing around it.
        EXPECT_TRUE(std::regex_match(r.out, line)) << r.out;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 1);
    }
}

TEST(Storage, EveryArrayTakesItsShape)
{
    const std::string dir = make_temp_dir();
    const std::string file = table_file(dir, 3, 5);  // 3 individuals, 2 loci
    RunObjects run;
    // CLASS 2 with A1AUTO 2 and no A1LEVEL gives 2 pure and 2 automatic classes over 4 sources.
    // The other extents, 3 individuals, 2 loci and 6 codes, differ from one another, so swapped
    // ones would show.
    run.read("t\nDATAFILE " + file + " CLASS 2 A1AUTO 2 ALLELE 6 PHENO 0");
    run.par.get_loci_ind(run.lp, run.data);
    run.par.get_class(run.lp);
    run.par.get_storage(run.lp, run.data);
    const Data& d = run.data;
    const LCAParam& lp = run.lp;
    ASSERT_EQ(lp.nclass, 4);
    ASSERT_EQ(lp.nsource, 4);

    for (const IntMatrix* m : {&d.allele1, &d.allele2, &d.code1, &d.code2, &d.ucode1, &d.ucode2}) {
        EXPECT_EQ(m->nrow, 3);
        EXPECT_EQ(m->ncol, 2);
        ASSERT_EQ(m->data.size(), 3u);
        for (const auto& row : m->data) EXPECT_EQ(row, IntArray({0, 0}));
    }
    for (const IntMatrix* m : {&d.codeval, &d.codecount}) {
        EXPECT_EQ(m->nrow, 2);
        EXPECT_EQ(m->ncol, 6);
    }
    for (size_t n : {d.id.size(), d.unit.size(), d.fix2class.size(), d.weight.size(), lp.indclass.size()})
        EXPECT_EQ(n, 3u);
    EXPECT_EQ(d.ncode.size(), 2u);
    // get_storage leaves unitclass without elements, so the code that sets up the units has to
    // size it before use.
    EXPECT_TRUE(d.unitclass.empty());
    // With PHENO 0 the matrix keeps a row per individual but has no columns.
    EXPECT_EQ(d.pheno.getRow(), 3);
    EXPECT_EQ(d.pheno.getCol(), 0);

    EXPECT_EQ(lp.mix.getRow(), 4);
    EXPECT_EQ(lp.mix.getCol(), 4);
    EXPECT_EQ(lp.post.getRow(), 4);
    EXPECT_EQ(lp.post.getCol(), 3);
    EXPECT_EQ(lp.denom.getRow(), 2);
    EXPECT_EQ(lp.denom.getCol(), 4);
    const struct {
        const CTensor* t;
        int rows;
    } tensors[] = {{&lp.classfreq, 4}, {&lp.sourcefreq, 4}, {&lp.numer, 4}};
    for (const auto& t : tensors) {
        EXPECT_EQ(t.t->getDep(), 2);
        EXPECT_EQ(t.t->getRow(), t.rows);
        EXPECT_EQ(t.t->getCol(), 6);
    }
    EXPECT_EQ(lp.share.getCol(), 6);
    EXPECT_EQ(lp.prior.getCol(), 4);
    EXPECT_EQ(lp.cweight.getCol(), 4);
    EXPECT_EQ(lp.unitlik.getCol(), 3);
}

}  // namespace

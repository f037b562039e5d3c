/*
 * Runs the built program as a process of its own, with parameters on standard input and data files
 * in a temporary directory, and checks both output streams and the exit status. Usage text goes to
 * standard error with status 0, while fatal errors go to standard output with status 1. The tests
 * move from arguments through refused set-ups to runs that finish.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"
#include "version.h"

namespace {

// The version comes from version.h, so a new version needs no change here.
const std::string usage_text = std::string("\n") + "Program   : zelka " + zelka_version +
                               ", latent class analysis of population structure \n"
                               "Authors   : zelka developers \n"
                               "Usage     : zelka < {parameter file} > {output file} \n"
                               "More info : README.md of the zelka project \n";

TEST(Driver, AnyArgumentWritesTheUsageText)
{
    const std::string dir = make_temp_dir();
    // Standard input would fail the run if it were read: its data file is missing.
    const std::string parameters = "t\nDATAFILE missing.raw\n";
    // Even an empty argument counts, and a file name is not taken as input.
    const std::vector<std::vector<std::string>> argument_lists = {{"x"}, {""}, {"-h", "more"}, {"data.raw"}};
    for (const auto& arguments : argument_lists) {
        std::vector<std::string> argv = {ZELKA_PATH};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const RunResult r = run_program(argv, parameters, dir);
        EXPECT_EQ(r.err, usage_text);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 0);
    }
}

TEST(Driver, FatalSetUpErrorsComeAlone)
{
    const std::string dir = make_temp_dir();
    // The -1 makes this male X data, which the HWD case below relies on.
    write_file(dir + "/x.raw", "a 1 -1\nb 2 2\n");
    write_file(dir + "/unequal.raw", "a 1 2\nb 3\n");
    write_file(dir + "/gaps.raw", "a -9 -9\nb -9 -9\n");
    write_file(dir + "/joins.raw", "a 1 123\nb 11 23\n");
    // OUT is the whole of standard output, so no part of a report may come before the error. With
    // empty parameters the program looks for data.raw, which this directory lacks.
    const struct {
        const char* parameters;
        const char* out;
    } cases[] = {
        {"", "Error detected! : Cannot open data file data.raw\n"},
        {"t\nREPEAT abc DATAFILE x.raw", "Error detected! : Bad value 'abc' for REPEAT\n"},
        {"t\nDATAFILE x.raw CLASS -1", "Error detected! : CLASS must not be negative\n"},
        {"t\nDATAFILE unequal.raw", "\nERROR\nError detected! : unequal.raw contains unequal lines.\n"},
        {"t\nDATAFILE x.raw HWD", "Error detected! : Cannot use HWD option w/ male X chr data\n"},
        {"t\nDATAFILE x.raw PHENO -2147483648", "Error detected! : PHENO must not be negative (PHENO -2147483648)\n"},
        {"t\nDATAFILE x.raw MISSING -1", "Error detected! : MISSING and XCHR must differ (both -1)\n"},
        {"t\nDATAFILE .", "Error detected! : Data file . is a directory\n"},
        {"t\nDATAFILE gaps.raw", "Error detected! : Data file gaps.raw holds no observed allele at any of its 1 loci\n"},
        {"t\nDATAFILE joins.raw HWD",
         "Error detected! : HWD joins the pairs (1, 123) of individual 1 and (11, 23) of individual 2 at locus 1 "
         "into the same value 1123\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameters);
        const RunResult r = run_program({ZELKA_PATH}, c.parameters, dir);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 1);
    }
}

TEST(Driver, OversizedRequestsAreRefusedBeforeTheReport)
{
    const std::string dir = make_temp_dir();
    write_file(dir + "/x.raw", "a 1 2\nb 2 2\n");
    for (const char* request : {"CLASS 100000", "CLASS 2000000000", "CLASS 0 A1AUTO 2 A1LEVEL 16777215"}) {
        SCOPED_TRACE(request);
        const RunResult r = run_program({ZELKA_PATH}, std::string("t\nDATAFILE x.raw ") + request, dir);
        EXPECT_EQ(r.status, 1);
        // Only the start of the message is compared, as the rest depends on the request.
        EXPECT_EQ(r.out.rfind("Error detected! : Not enough memory for CLASS ", 0), 0u) << r.out;
        // The first newline is also the last character, so the error is a single line with no
        // report around it.
        EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

TEST(Driver, SetUpHandsOverToTheRun)
{
    // The same male X data is refused only when HWD asks for the recoding.
    const std::string dir = make_temp_dir();
    write_file(dir + "/x.raw", "a 1 -1\nb 2 2\nc 1 2\n");
    // One run estimates classes and the other computes distances, so both ways on from the set-up
    // are taken.
    for (const char* parameters : {"t\nDATAFILE x.raw MIN REPEAT 2 TAG s", "t\nDATAFILE x.raw REPEAT 1 DISTANCE"}) {
        SCOPED_TRACE(parameters);
        const RunResult r = run_program({ZELKA_PATH}, parameters, dir);
        EXPECT_EQ(r.status, 0);
        // Errors are written to standard output, so the report itself is searched for one.
        EXPECT_EQ(r.out.find("Error detected!"), std::string::npos);
        EXPECT_FALSE(r.out.empty());
    }
}

}  // namespace

// tobrin on a machine that refuses it something. An allocation that fails
// ends the run with the memory error after what of the report was written
// (or, when it is standard output's own buffer that could not be made, with
// that error on standard error), exit 1. A report that cannot be written
// is a failure on a full disk (one line on standard error, exit 1), and
// none when the reader has gone away (nothing on standard error, exit 0).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "run_program.h"

namespace {

const std::string input = read_file(std::string(EXAMPLES_DIR) + "/solutions.txt");

bool starts_with(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

}  // namespace

TEST(Refused, EachAllocationThatFails)
{
    const std::string preload = FAIL_NEW_PATH;
    if (preload.empty()) GTEST_SKIP() << "no preloaded library in a sanitizer build";
    const RunResult whole = run_program({TOBRIN_PATH}, input);
    ASSERT_EQ(whole.status, 0);

    const std::string count_file = make_temp_dir() + "/count";
    ChildSettings counting;
    counting.env = {"LD_PRELOAD=" + preload, "FAIL_NEW_COUNT=" + count_file};
    run_program({TOBRIN_PATH}, input, "", counting);
    const long count = std::atol(read_file(count_file).c_str());
    ASSERT_GT(count, 0);

    const std::string memory = "Not enough memory: an allocation failed (the input asks for more storage than is free)";
    const std::string line = "Error detected! : " + memory + "\n";
    for (long n = 1; n <= count; ++n) {
        ChildSettings failing;
        failing.env = {"LD_PRELOAD=" + preload, "FAIL_NEW_AT=" + std::to_string(n)};
        const RunResult r = run_program({TOBRIN_PATH}, input, "", failing);
        const bool in_report = r.err.empty() && r.out.size() >= line.size() &&
                               r.out.compare(r.out.size() - line.size(), line.size(), line) == 0 &&
                               starts_with(whole.out, r.out.substr(0, r.out.size() - line.size()));
        const bool on_stderr =
            r.out.empty() &&
            r.err == "Error detected! : " + memory + " (the report could not be written to standard output)\n";
        EXPECT_TRUE(r.status == 1 && (in_report || on_stderr))
            << "request " << n << ": status " << r.status << ", stdout " << ::testing::PrintToString(r.out)
            << ", stderr " << ::testing::PrintToString(r.err);
    }
}

TEST(Refused, ReportThatCannotBeWritten)
{
    ChildSettings full;
    full.stdout_file = "/dev/full";
    const RunResult on_full = run_program({TOBRIN_PATH}, input, "", full);
    EXPECT_EQ(on_full.status, 1);
    EXPECT_EQ(on_full.err,
              "Error detected! : The report could not be written to standard output: No space left on device\n");

    ChildSettings gone;
    gone.stdout_reader_gone = true;
    const RunResult on_gone = run_program({TOBRIN_PATH}, input, "", gone);
    EXPECT_EQ(on_gone.status, 0);
    EXPECT_EQ(on_gone.err, "");
}

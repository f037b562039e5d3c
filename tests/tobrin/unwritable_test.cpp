// tobrin's report on a standard output that cannot take it: a full disk
// is a failure (one line on standard error, exit 1), a reader that has
// gone away is not (nothing on standard error, exit 0).

#include <gtest/gtest.h>

#include "run_program.h"

TEST(Unwritable, FullDiskAndReaderGone)
{
    const std::string input = read_file(std::string(EXAMPLES_DIR) + "/solutions.txt");
    ASSERT_FALSE(input.empty());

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

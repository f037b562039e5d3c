#include <gtest/gtest.h>

#include "run_program.h"

// error() writes one line on standard output after what was already there,
// nothing on standard error, and ends the process with status 1.
TEST(Error, WritesOneLineAndExitsOne)
{
    const RunResult r = run_program({LIBRARY_PROBE, "error", "word"}, "");
    EXPECT_EQ(r.out, "beforeError detected! : word\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);
}

TEST(Error, EmptyMessageKeepsTheSeparator)
{
    const RunResult r = run_program({LIBRARY_PROBE, "error", ""}, "");
    EXPECT_EQ(r.out, "beforeError detected! : \n");
    EXPECT_EQ(r.status, 1);
}

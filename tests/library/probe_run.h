#pragma once
// Runs a case of the library probe and checks that it ended the process
// with the expected standard output and exit status 1.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"

// The line error() writes for a message.
inline std::string error_line(const std::string& message)
{
    return "Error detected! : " + message + "\n";
}

inline void expect_probe_stop(const std::vector<std::string>& probe_args, const std::string& out)
{
    std::vector<std::string> argv{LIBRARY_PROBE};
    argv.insert(argv.end(), probe_args.begin(), probe_args.end());
    const RunResult r = run_program(argv, "");
    EXPECT_EQ(r.out, out) << probe_args[0];
    EXPECT_EQ(r.err, "") << probe_args[0];
    EXPECT_EQ(r.status, 1) << probe_args[0];
}

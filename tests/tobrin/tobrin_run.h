#pragma once
// Runs the built comparison program on the given standard input.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "run_program.h"

inline RunResult run_tobrin(const std::string& input)
{
    return run_program({TOBRIN_PATH}, input);
}

// The report from the title of the Rand matrix to its end: both coefficient
// matrices.
inline std::string coefficient_matrices(const std::string& report)
{
    const auto start = report.find("\nRAND coefficients\n");
    return start == std::string::npos ? std::string() : report.substr(start);
}

// One row of a table of runs: the test's name, the standard input and the
// expected text (the whole report, or the fatal message).
struct TobrinCase {
    const char* name;
    std::string input;
    std::string expected;
};

// Names the case in test listings instead of dumping its bytes.
inline void PrintTo(const TobrinCase& c, std::ostream* os)
{
    *os << c.name;
}

inline std::string case_name(const testing::TestParamInfo<TobrinCase>& info)
{
    return info.param.name;
}

#pragma once
// Reads the committed reference tables of the distribution tests and
// compares computed values with them.
//
// A table is a text file: '#' starts a comment line; every other non-empty
// line is a case name followed by numbers separated by blanks (the routine's
// arguments, then its expected results, as the table's header comment says).
// "nan", "inf" and "-inf" are numbers too.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

struct ReferenceRow {
    std::string name;
    std::vector<double> values;
    int line = 0;  // line number in the table, for messages
};

// Every row of the table file `name` in the reference folder; a missing or
// unreadable file fails the calling test.
inline std::vector<ReferenceRow> load_reference(const std::string& name)
{
    std::vector<ReferenceRow> rows;
    const std::string path = std::string(REFERENCE_DIR) + "/" + name;
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        std::istringstream fields(text);
        ReferenceRow row;
        if (!(fields >> row.name) || row.name[0] == '#')
            continue;
        std::string token;
        while (fields >> token)
            row.values.push_back(std::strtod(token.c_str(), nullptr));
        row.line = line;
        rows.push_back(row);
    }
    return rows;
}

// The rows of one case name (for tables that hold several routines).
inline std::vector<ReferenceRow> rows_named(const std::vector<ReferenceRow>& rows,
                                            const std::string& name)
{
    std::vector<ReferenceRow> out;
    for (const ReferenceRow& r : rows)
        if (r.name == name)
            out.push_back(r);
    return out;
}

// Relative error of `actual` against `expected`; absolute error when the
// expected value is 0. Equal infinities and two NaNs count as 0.
inline double relative_error(double actual, double expected)
{
    if (std::isnan(expected) || std::isnan(actual))
        return std::isnan(expected) && std::isnan(actual) ? 0.0 : INFINITY;
    if (actual == expected)
        return 0.0;
    if (expected == 0.0)
        return std::fabs(actual);
    return std::fabs((actual - expected) / expected);
}

// EXPECT that `actual` matches `expected` within relative tolerance `tol`,
// naming the row on failure.
#define EXPECT_REL_NEAR(actual, expected, tol, row)                                  \
    EXPECT_LE(relative_error((actual), (expected)), (tol))                            \
        << std::setprecision(17) << (row).name << " (reference line " << (row).line << "): got " << (actual)   \
        << ", expected " << (expected)

// The routines take their arguments by pointer; these call them with values.
inline double call1(double (*f)(double*), double x)
{
    return f(&x);
}

inline double call2(double (*f)(double*, double*), double x, double y)
{
    return f(&x, &y);
}

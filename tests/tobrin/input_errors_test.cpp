// Input that cannot be read as whole records stops with one message on
// standard output, before any line of the report, and exit status 1.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tobrin_run.h"

namespace {

// The expected text of each case is the message behind "Error detected! : ".
const std::vector<TobrinCase> error_cases = {
    {"empty", "", "No solutions in input."},
    {"white_space_only", " \r\n\t\n  \n", "No solutions in input."},
    {"only_a_name", "A\n", "Record 1 has no label."},
    {"last_name_without_label", "A 1\nA 2\nA\n", "Record 3 has no label."},
    {"word_label", "A x\n", "Record 1 has label \"x\", which is not a whole 32-bit integer."},
    {"trailing_letters", "A 1\nA 12x\n", "Record 2 has label \"12x\", which is not a whole 32-bit integer."},
    {"too_large", "A 99999999999\n",
     "Record 1 has label \"99999999999\", which is not a whole 32-bit integer."},
    {"just_above_int", "A 1 A 2147483648",
     "Record 2 has label \"2147483648\", which is not a whole 32-bit integer."},
    {"just_below_int", "A -2147483649", "Record 1 has label \"-2147483649\", which is not a whole 32-bit integer."},
    {"decimal", "A 1 A 1.5", "Record 2 has label \"1.5\", which is not a whole 32-bit integer."},
    {"sign_alone", "A +", "Record 1 has label \"+\", which is not a whole 32-bit integer."},
    {"two_signs", "A --1", "Record 1 has label \"--1\", which is not a whole 32-bit integer."},
    {"hexadecimal", "A 0x10", "Record 1 has label \"0x10\", which is not a whole 32-bit integer."},
    // Individuals are matched by position, so solutions must be equally long.
    {"shorter_solution", "A 1 A 2 A 3 B 5 B 6",
     "Solution 2 (\"B\") does not have as many records as solution 1 (\"A\"): 2 instead of 3."},
    {"longer_later_solution", "A 1 A 2 B 1 B 2 C 1 C 2 C 3",
     "Solution 3 (\"C\") does not have as many records as solution 1 (\"A\"): 3 instead of 2."},
};

class InputError : public testing::TestWithParam<TobrinCase> {};

TEST_P(InputError, StopsWithMessageBeforeTheReport)
{
    const RunResult r = run_tobrin(GetParam().input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Error detected! : " + GetParam().expected + "\n");
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(Tobrin, InputError, testing::ValuesIn(error_cases), case_name);

TEST(InputError, TableBeyondPhysicalMemoryIsRefusedBeforeTheReport)
{
    // Two solutions of 200,000 individuals, each in a class of its own: a
    // dense table of 200,000 x 200,000 four-byte cells, 160.0 GB.
    const int n = 200000;
    if (sysconf(_SC_PHYS_PAGES) > 160e9 / sysconf(_SC_PAGE_SIZE)) GTEST_SKIP() << "the table would fit";
    std::string input;
    for (const char* name : {"A", "B"})
        for (int i = 1; i <= n; ++i) input += std::string(name) + " " + std::to_string(i) + "\n";
    const RunResult r = run_tobrin(input);
    EXPECT_EQ(r.status, 1);
    const std::string opening = "Error detected! : Not enough memory for the contingency table of solutions \"A\" "
                                "and \"B\" (200000 x 200000 classes): 160.0 GB of storage needed, more than the ";
    EXPECT_EQ(r.out.rfind(opening, 0), 0u) << r.out;
    EXPECT_NE(r.out.find("; the largest part is the table's cells, 160.0 GB\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1);
    EXPECT_EQ(r.err, "");
}

}  // namespace

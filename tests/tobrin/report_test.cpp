// Whole reports of small inputs, each worked out by hand from the pair counts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tobrin_run.h"

namespace {

// A = (1, 1, 2) and B = (1, 1, 2): one identical pair of partitions.
const std::string twin_report =
    "TOBRIN : Compare ZELKA solutions \n"
    "\n2 solutions and 3 individuals.\n"
    "\tSolution \"A\" has 2 classes.\n"
    "\tSolution \"B\" has 2 classes.\n"
    "\nB\t1\t2\t"
    "\nA\t-------\t-------\t"
    "\n1 |\t2\t0"
    "\n2 |\t0\t1"
    "\n"
    "\nRAND coefficients\n\tA\tB\t\n\t-------\t-------\t"
    "\nA |\t1.0000\t1.0000"
    "\nB |\t1.0000\t1.0000\n"
    "\nRAND (adj) coefficients\n\tA\tB\t\n\t-------\t-------\t"
    "\nA |\t1.0000\t1.0000"
    "\nB |\t1.0000\t1.0000\n";

const std::vector<TobrinCase> report_cases = {
    {"one_record_per_line", "A 1\nA 1\nA 2\nB 1\nB 1\nB 2\n", twin_report},
    {"all_on_one_line", "A 1 A 1 A 2 B 1 B 1 B 2", twin_report},
    {"tabs_and_odd_line_breaks", "A\t1 A\n1\n\nA 2 B\t\t1\nB 1 B\n2", twin_report},
    {"crlf_line_ends", "A 1\r\nA 1\r\nA 2\r\nB 1\r\nB 1\r\nB 2\r\n", twin_report},
    {"blank_lines_and_spaces_around", "\n\n  \r\nA 1\nA 1\nA 2\nB 1\nB 1\nB 2\n\n \t \n  ", twin_report},

    // Crossed halves: every cell 1; 2 of 6 pairs agree (Rand 1/3), and
    // the adjusted coefficient is (0 - 2*2/6) / (2 - 2*2/6) = -0.5.
    {"crossed_halves", "A 1 A 1 A 2 A 2 B 1 B 2 B 1 B 2",
     "TOBRIN : Compare ZELKA solutions \n"
     "\n2 solutions and 4 individuals.\n"
     "\tSolution \"A\" has 2 classes.\n"
     "\tSolution \"B\" has 2 classes.\n"
     "\nB\t1\t2\t"
     "\nA\t-------\t-------\t"
     "\n1 |\t1\t1"
     "\n2 |\t1\t1"
     "\n"
     "\nRAND coefficients\n\tA\tB\t\n\t-------\t-------\t"
     "\nA |\t1.0000\t0.3333"
     "\nB |\t0.3333\t1.0000\n"
     "\nRAND (adj) coefficients\n\tA\tB\t\n\t-------\t-------\t"
     "\nA |\t1.0000\t-0.5000"
     "\nB |\t-0.5000\t1.0000\n"},

    // A = (7, 3, 7, 9, 3): classes 7, 3, 9 in order of first appearance.
    // B = (-3, -3, 0, 0, 0), C = (1, 1, 1, 1, 1). 10 pairs.
    // A,B: S1 = 0, S2 = 2, S3 = 4: Rand (10 - 2 - 4) / 10 = 0.4,
    //      adjusted (0 - 0.8) / (3 - 0.8) = -0.3636.
    // A,C: S1 = 2, S2 = 2, S3 = 10: Rand 2/10, adjusted (2 - 2) / (6 - 2) = 0.
    // B,C: S1 = 4, S2 = 4, S3 = 10: Rand 4/10, adjusted 0.
    // C alone: one class, so its adjusted coefficient is 0 / 0.
    {"three_solutions_negative_labels",
     "A 7 A 3 A 7 A 9 A 3\nB -3 B -3 B 0 B 0 B 0\nC 1 C 1 C 1 C 1 C 1\n",
     "TOBRIN : Compare ZELKA solutions \n"
     "\n3 solutions and 5 individuals.\n"
     "\tSolution \"A\" has 3 classes.\n"
     "\tSolution \"B\" has 2 classes.\n"
     "\tSolution \"C\" has 1 classes.\n"
     "\nB\t-3\t0\t"
     "\nA\t-------\t-------\t"
     "\n7 |\t1\t1"
     "\n3 |\t1\t1"
     "\n9 |\t0\t1"
     "\n"
     "\nC\t1\t"
     "\nA\t-------\t"
     "\n7 |\t2"
     "\n3 |\t2"
     "\n9 |\t1"
     "\n"
     "\nC\t1\t"
     "\nB\t-------\t"
     "\n-3 |\t2"
     "\n0 |\t3"
     "\n"
     "\nRAND coefficients\n\tA\tB\tC\t\n\t-------\t-------\t-------\t"
     "\nA |\t1.0000\t0.4000\t0.2000"
     "\nB |\t0.4000\t1.0000\t0.4000"
     "\nC |\t0.2000\t0.4000\t1.0000\n"
     "\nRAND (adj) coefficients\n\tA\tB\tC\t\n\t-------\t-------\t-------\t"
     "\nA |\t1.0000\t-0.3636\t0.0000"
     "\nB |\t-0.3636\t1.0000\t0.0000"
     "\nC |\t0.0000\t0.0000\tnan\n"},

    // One solution: no table, 1 x 1 matrices.
    {"single_solution", "A 7\nA 3\nA 7\nA 9\nA 3\n",
     "TOBRIN : Compare ZELKA solutions \n"
     "\n1 solutions and 5 individuals.\n"
     "\tSolution \"A\" has 3 classes.\n"
     "\nRAND coefficients\n\tA\t\n\t-------\t"
     "\nA |\t1.0000\n"
     "\nRAND (adj) coefficients\n\tA\t\n\t-------\t"
     "\nA |\t1.0000\n"},

    // A name that comes back opens a further solution: A = (1, 2),
    // B = (1, 1), A = (2, 2). One pair: the singletons against one class
    // agree on none (Rand 0, adjusted 0); two one-class solutions agree on
    // it, but their adjusted coefficient is 0 / 0, as is every diagonal
    // element here.
    {"returning_name", "A 1 A 2 B 1 B 1 A 2 A 2",
     "TOBRIN : Compare ZELKA solutions \n"
     "\n3 solutions and 2 individuals.\n"
     "\tSolution \"A\" has 2 classes.\n"
     "\tSolution \"B\" has 1 classes.\n"
     "\tSolution \"A\" has 1 classes.\n"
     "\nB\t1\t"
     "\nA\t-------\t"
     "\n1 |\t1"
     "\n2 |\t1"
     "\n"
     "\nA\t2\t"
     "\nA\t-------\t"
     "\n1 |\t1"
     "\n2 |\t1"
     "\n"
     "\nA\t2\t"
     "\nB\t-------\t"
     "\n1 |\t2"
     "\n"
     "\nRAND coefficients\n\tA\tB\tA\t\n\t-------\t-------\t-------\t"
     "\nA |\t1.0000\t0.0000\t0.0000"
     "\nB |\t0.0000\t1.0000\t1.0000"
     "\nA |\t0.0000\t1.0000\t1.0000\n"
     "\nRAND (adj) coefficients\n\tA\tB\tA\t\n\t-------\t-------\t-------\t"
     "\nA |\tnan\t0.0000\t0.0000"
     "\nB |\t0.0000\tnan\tnan"
     "\nA |\t0.0000\tnan\tnan\n"},

    // A single individual has no pairs: every coefficient is 0 / 0.
    {"single_individual", "A 1 B 2",
     "TOBRIN : Compare ZELKA solutions \n"
     "\n2 solutions and 1 individuals.\n"
     "\tSolution \"A\" has 1 classes.\n"
     "\tSolution \"B\" has 1 classes.\n"
     "\nB\t2\t"
     "\nA\t-------\t"
     "\n1 |\t1"
     "\n"
     "\nRAND coefficients\n\tA\tB\t\n\t-------\t-------\t"
     "\nA |\tnan\tnan"
     "\nB |\tnan\tnan\n"
     "\nRAND (adj) coefficients\n\tA\tB\t\n\t-------\t-------\t"
     "\nA |\tnan\tnan"
     "\nB |\tnan\tnan\n"},

    // Labels at the ends of the int range, with a plus sign and leading
    // zeros; names are case-sensitive. Four singletons against one class.
    {"label_range_and_signs", "x 2147483647 x -2147483648 x +5 x 007 X 0 X -0 X +0 X 00",
     "TOBRIN : Compare ZELKA solutions \n"
     "\n2 solutions and 4 individuals.\n"
     "\tSolution \"x\" has 4 classes.\n"
     "\tSolution \"X\" has 1 classes.\n"
     "\nX\t0\t"
     "\nx\t-------\t"
     "\n2147483647 |\t1"
     "\n-2147483648 |\t1"
     "\n5 |\t1"
     "\n7 |\t1"
     "\n"
     "\nRAND coefficients\n\tx\tX\t\n\t-------\t-------\t"
     "\nx |\t1.0000\t0.0000"
     "\nX |\t0.0000\t1.0000\n"
     "\nRAND (adj) coefficients\n\tx\tX\t\n\t-------\t-------\t"
     "\nx |\tnan\t0.0000"
     "\nX |\t0.0000\tnan\n"},
};

class Report : public testing::TestWithParam<TobrinCase> {};

TEST_P(Report, WholeOutputMatches)
{
    const RunResult r = run_tobrin(GetParam().input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Tobrin, Report, testing::ValuesIn(report_cases), case_name);

}  // namespace

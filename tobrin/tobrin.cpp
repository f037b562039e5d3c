// tobrin: compares class solutions of the same individuals. Reads records of
// a solution name and a class label on standard input and writes, for every
// pair of solutions, their contingency table, then the matrices of Rand and
// adjusted Rand coefficients, on standard output.

#include <iostream>
#include <vector>

#include "cmatrix.h"
#include "comparison.h"
#include "records.h"
#include "report.h"
#include "solutions.h"

int main()
{
    std::ios::sync_with_stdio(false);

    const Records records = read_records(std::cin);
    const SolutionRuns runs = delimit_solutions(records);
    const int nsol = static_cast<int>(runs.names.size());

    write_opening(std::cout, nsol, runs.individuals);

    std::vector<Solution> solutions;
    solutions.reserve(static_cast<std::size_t>(nsol));
    for (int s = 1; s <= nsol; ++s) {
        solutions.push_back(classify(records, runs, s));
        write_class_line(std::cout, solutions.back());
    }

    // Both coefficients are symmetric in the two solutions (the table of
    // (j, i) is the transpose of that of (i, j)), so each pair is counted
    // once. A solution against itself needs only its class sizes.
    CMatrix rand_matrix(nsol, nsol);
    CMatrix adjusted_matrix(nsol, nsol);
    auto set_both = [&](int i, int j, const PairCounts& counts) {
        const double r = rand_coefficient(counts);
        const double a = adjusted_rand(counts);
        rand_matrix.data[static_cast<std::size_t>(i - 1)][j] = r;
        rand_matrix.data[static_cast<std::size_t>(j - 1)][i] = r;
        adjusted_matrix.data[static_cast<std::size_t>(i - 1)][j] = a;
        adjusted_matrix.data[static_cast<std::size_t>(j - 1)][i] = a;
    };
    for (int i = 1; i <= nsol; ++i) {
        const Solution& si = solutions[static_cast<std::size_t>(i - 1)];
        set_both(i, i, self_pair_counts(si));
        for (int j = i + 1; j <= nsol; ++j) {
            const Solution& sj = solutions[static_cast<std::size_t>(j - 1)];
            const IntMatrix table = contingency_table(si, sj);
            write_table(std::cout, si, sj, table);
            set_both(i, j, pair_counts(table));
        }
    }

    write_coefficients(std::cout, "RAND coefficients", solutions, rand_matrix);
    write_coefficients(std::cout, "RAND (adj) coefficients", solutions, adjusted_matrix);
    return 0;
}

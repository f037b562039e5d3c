// tobrin: compares class solutions of the same individuals. Reads records of
// a solution name and a class label on standard input and writes, for every
// pair of solutions, their contingency table, then the matrices of Rand and
// adjusted Rand coefficients, on standard output.

#include <cstddef>
#include <iostream>
#include <string>
#include <vector>

#include "cmatrix.h"
#include "comparison.h"
#include "error.h"
#include "memory_budget.h"
#include "records.h"
#include "report.h"
#include "solutions.h"

namespace {

// Refuses a comparison whose largest contingency table would not fit in
// physical memory; the tables are made one pair at a time.
void check_table_storage(const std::vector<Solution>& solutions)
{
    double largest = 0.0;
    std::size_t row = 0;
    std::size_t col = 0;
    for (std::size_t i = 0; i < solutions.size(); ++i)
        for (std::size_t j = i + 1; j < solutions.size(); ++j) {
            const double cells =
                static_cast<double>(solutions[i].class_count()) * static_cast<double>(solutions[j].class_count());
            if (cells > largest) {
                largest = cells;
                row = i;
                col = j;
            }
        }
    if (largest == 0.0) return;
    const Solution& a = solutions[row];
    const Solution& b = solutions[col];
    MemoryBudget budget;
    // A row object of the table with its heap block header, and its cells.
    budget.add("the table's cells", largest, sizeof(int));
    budget.add("the table's rows", a.class_count(), 64.0);
    budget.check("the contingency table of solutions \"" + a.name + "\" and \"" + b.name + "\" (" +
                 std::to_string(a.class_count()) + " x " + std::to_string(b.class_count()) + " classes)");
}

void compare(std::istream& in, std::ostream& out)
{
    const Records records = read_records(in);
    const SolutionRuns runs = delimit_solutions(records);
    const int nsol = static_cast<int>(runs.names.size());

    std::vector<Solution> solutions;
    solutions.reserve(static_cast<std::size_t>(nsol));
    for (int s = 1; s <= nsol; ++s) solutions.push_back(classify(records, runs, s));
    check_table_storage(solutions);

    write_opening(out, nsol, runs.individuals);
    for (const Solution& s : solutions) write_class_line(out, s);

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
            write_table(out, si, sj, table);
            set_both(i, j, pair_counts(table));
        }
    }

    write_coefficients(out, "RAND coefficients", solutions, rand_matrix);
    write_coefficients(out, "RAND (adj) coefficients", solutions, adjusted_matrix);
}

}  // namespace

int main()
{
    stop_if_allocation_fails([] {
        // Streams of their own instead of the C library's, which is faster
        // for a long report (and allocates their buffers, hence in here).
        std::ios::sync_with_stdio(false);
        compare(std::cin, std::cout);
    });
    return output_status(0);
}

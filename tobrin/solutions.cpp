#include "solutions.h"

#include <unordered_map>

#include "error.h"

namespace {

std::string quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

}  // namespace

SolutionRuns delimit_solutions(const Records& records)
{
    SolutionRuns runs;
    std::vector<std::size_t> lengths;
    for (std::size_t r = 0; r < records.names.size(); ++r) {
        if (r == 0 || records.names[r] != records.names[r - 1]) {
            runs.names.push_back(records.names[r]);
            lengths.push_back(0);
        }
        ++lengths.back();
    }
    // Individuals are matched by position, so every solution must hold one
    // record per individual; otherwise the labels of different individuals
    // would be compared with each other.
    for (std::size_t s = 1; s < lengths.size(); ++s) {
        if (lengths[s] != lengths[0]) {
            error("Solution " + std::to_string(s + 1) + " (" + quoted(runs.names[s]) +
                  ") does not have as many records as solution 1 (" + quoted(runs.names[0]) +
                  "): " + std::to_string(lengths[s]) + " instead of " + std::to_string(lengths[0]) + ".");
        }
    }
    runs.individuals = static_cast<int>(lengths[0]);
    return runs;
}

Solution classify(const Records& records, const SolutionRuns& runs, int s)
{
    Solution solution;
    solution.name = runs.names[static_cast<std::size_t>(s - 1)];
    solution.member.resize(static_cast<std::size_t>(runs.individuals));
    const std::size_t first = static_cast<std::size_t>(s - 1) * static_cast<std::size_t>(runs.individuals);
    // The class of each label met so far, stored from 0.
    std::unordered_map<int, int> class_of;
    for (int n = 1; n <= runs.individuals; ++n) {
        const int label = records.labels[first + static_cast<std::size_t>(n - 1)];
        const auto [it, added] = class_of.emplace(label, solution.class_count());
        if (added) solution.labels.push_back(label);
        solution.member[static_cast<std::size_t>(n - 1)] = it->second;
    }
    return solution;
}

#pragma once
// Class solutions: the runs of consecutive records with one name, and the
// classes that each solution gives to the individuals.

#include <cstddef>
#include <string>
#include <vector>

#include "intmatrix.h"
#include "records.h"

// How the records split into solutions. Solution s (counted from 1) is
// records (s - 1) x individuals + 1 .. s x individuals.
struct SolutionRuns {
    std::vector<std::string> names;
    int individuals = 0;
};

// Every record whose name differs from the name of the record before it
// opens the next solution, so a name that comes back opens a further one.
// Individual n is the n-th record of every solution, so solutions of
// unequal length are a fatal error.
SolutionRuns delimit_solutions(const Records& records);

// One solution. Its classes are numbered from 1 in order of first
// appearance among the individuals.
struct Solution {
    std::string name;
    // Entry k - 1: the label of class k.
    IntArray labels;
    // Entry n - 1: the class of individual n, stored from 0 (k - 1).
    IntArray member;

    int class_count() const { return static_cast<int>(labels.size()); }
};

// Solution s of the runs, with its class list and the class of each of its
// individuals.
Solution classify(const Records& records, const SolutionRuns& runs, int s);

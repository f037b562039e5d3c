#pragma once
// Comparing two solutions of the same individuals: their contingency table,
// the pair counts drawn from it, and the Rand and adjusted Rand (Hubert and
// Arabie) coefficients.

#include <cstdint>

#include "intmatrix.h"
#include "solutions.h"

// Cell (a, b), counted from 1: the number of individuals in class a of the
// row solution and in class b of the column solution.
IntMatrix contingency_table(const Solution& rows, const Solution& cols);

// Counts of unordered pairs of individuals, exact in 64 bits.
struct PairCounts {
    std::uint64_t pairs = 0;          // all pairs: C(N, 2)
    std::uint64_t together_both = 0;  // in one class of both solutions: sum of C(cell, 2)
    std::uint64_t together_rows = 0;  // in one class of the row solution: sum of C(row sum, 2)
    std::uint64_t together_cols = 0;  // in one class of the column solution: sum of C(column sum, 2)
};

PairCounts pair_counts(const IntMatrix& table);
// The pair counts of a solution compared with itself, without its table.
PairCounts self_pair_counts(const Solution& s);

// The share of pairs on which both solutions agree (both together or both
// apart). Not a number when there are no pairs.
double rand_coefficient(const PairCounts& c);
// Not a number when both solutions put all individuals in one class, or
// both put each individual in a class of its own (no pairs included).
double adjusted_rand(const PairCounts& c);

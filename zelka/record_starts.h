#pragma once
// RecordStarts: where the count of the genotype data file found the
// records of some of its individuals, so that the load can read stretches
// of individuals side by side, each from the start of its first record.
// Of every `stride`-th record (0, stride, 2 x stride, ... counted from 0)
// the start is kept; the stride doubles whenever the list is full, so it
// stays short for any number of individuals.

#include <cstddef>
#include <vector>

#include "token_reader.h"

struct RecordStarts {
    // Kept starts at most, for a choice of stretches fine enough.
    static constexpr std::size_t capacity = 1024;

    TokenReader::Identity file;  // the file as it was counted
    std::vector<TokenReader::Position> starts;
    long long stride = 1;
    long long records = 0;  // records noted so far

    // Notes the start of the next record.
    void note(const TokenReader::Position& at)
    {
        if (records % stride == 0) {
            if (starts.size() == capacity) {
                // Every other start goes; the one at record 0 stays.
                for (std::size_t k = 0; 2 * k < starts.size(); ++k) starts[k] = starts[2 * k];
                starts.resize(capacity / 2);
                stride *= 2;
            }
            if (records % stride == 0) starts.push_back(at);
        }
        ++records;
    }
};

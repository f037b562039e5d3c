#pragma once
// A small deterministic generator for building test data sets.

#include <cstdint>

class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : state(seed) {}
    // A value in [0, 1).
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    }

private:
    std::uint32_t state;
};

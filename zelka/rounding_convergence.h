#pragma once
// The end of an E-M fit whose log-likelihood has converged to its own
// rounding. Once the estimates stop moving by more than the rounding of
// their doubles, the log-likelihood only wanders by a few units in the last
// place of its unit terms, often through the same few values in turn for
// ever: a TOL below those steps may never be met, and the TOL test alone
// would then never end the fit. Either of two signs ends it here.
//
// A cycle: the values since the anchor (below) have run twice through the
// same cycle of values, exactly. Values that come back so are taken for
// estimates that have come back to where they were; an iteration depends
// only on the estimates it starts from, so the fit repeats the same changes
// from then on, and a TOL test that none of them met never will. (A fit
// still moving by more than its rounding does not come back to earlier
// values.)
//
// A long stall, for cycles too long to wait for: at least STALL values
// since the anchor, all within |LL| x DBL_EPSILON of each other (one or two
// units in the last place of LL as a double, the precision of its terms).
// Every change among them is within that width, so a TOL at least as wide
// would have ended the fit at the first of them.
//
// The anchor is the value of iteration 1, 2, 4, 8, ..., ANCHOR_SPACING and
// then of every ANCHOR_SPACING-th iteration, which bounds the values kept:
// sooner or later it lies inside the cycle or the stall, with room for two
// rounds of any cycle of up to ANCHOR_SPACING / 2 values after it. The
// smallest period of the values since the anchor is kept up to date as each
// value comes (from the longest run at their start that is also a run at
// their end), at a constant cost per iteration on average.

#include <cstdint>
#include <vector>

class RoundingConvergence {
public:
    static const std::int64_t ANCHOR_SPACING = 65536;
    static const std::int64_t STALL = ANCHOR_SPACING / 2;

    // Takes the log-likelihood of the fit's next iteration (the first call
    // takes that of iteration 1); true when the fit has converged to its
    // rounding: a cycle or a long stall since the anchor.
    bool reached(long double LL);

private:
    std::int64_t iteration = 0;
    std::vector<long double> since;  // the values from the anchor on
    // border[i]: the length of the longest run at the start of since[0 .. i]
    // that is also a run at its end, shorter than i + 1.
    std::vector<std::int64_t> border;
    long double lowest = 0.0L;  // of the values since the anchor
    long double highest = 0.0L;
};

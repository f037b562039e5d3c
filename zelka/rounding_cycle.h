#pragma once
// The end of an E-M fit whose log-likelihood has converged to its own
// rounding. Once the estimates stop moving by more than the rounding of
// their doubles, an iteration can map them onto a few states in turn, and
// the log-likelihood then cycles through the same few values for ever: its
// changes, a few units in the last place of the unit terms, never fall
// within a TOL below them, so the TOL test alone would never end the fit.
//
// The rule here ends a fit whose log-likelihoods have run twice through the
// same cycle of values, exactly: values that come back so are taken for
// estimates that have come back to where they were. An iteration depends
// only on the estimates it starts from, so a fit in such a cycle repeats
// the same changes from then on, and a TOL test that none of them met
// never will: the rule does not end a fit that the TOL test would end
// later. (A fit still moving by more than its rounding does not come back
// to earlier values.)
//
// To find a cycle that starts after a long convergence, with any period up
// to ANCHOR_SPACING / 2, the values are compared from an anchor on: the
// anchor is the value of iteration 1, 2, 4, 8, ... (and then of every
// ANCHOR_SPACING-th iteration, which bounds the values kept), so that
// sooner or later it lies inside the cycle with room for two rounds after
// it. The smallest
// period of the values since the anchor is kept up to date as each value
// comes (from the longest run at their start that is also a run at their
// end), at a constant cost per iteration on average.

#include <cstdint>
#include <vector>

class RoundingCycle {
public:
    // The most values kept: cycles of up to half as many iterations are
    // found.
    static const std::int64_t ANCHOR_SPACING = 65536;

    // Takes the log-likelihood of the fit's next iteration (the first call
    // takes that of iteration 1); true when the values since the anchor
    // are two or more rounds of one cycle.
    bool repeats(long double LL);

private:
    std::int64_t iteration = 0;
    std::vector<long double> since;  // the values from the anchor on
    // border[i]: the length of the longest run at the start of since[0 .. i]
    // that is also a run at its end, shorter than i + 1.
    std::vector<std::int64_t> border;
};

#include "lcaparam.h"

#include <vector>

LCAParam::LCAParam() = default;

LCAParam::~LCAParam() = default;

void LCAParam::free_storage() {}

void LCAParam::make_admix()
{
    const int kp = npure;
    const int ka = static_cast<int>(nadmix1);

    // Pure classes take their own source whole; the admix1 rows get 0 in
    // the pure-source columns. The other cells keep what the sizing left.
    for (int k = 1; k <= nclass - na2pair; ++k)
        for (int m = 1; m <= kp; ++m) mix.data[k - 1][m] = k == m ? 1.0 : 0.0;

    // Automatic admix1 classes: every split of `level` parts among the nauto
    // extra sources, in the order of an odometer whose first wheel turns
    // fastest, from (level, 0, ..., 0) to (0, ..., 0, level). Each split is
    // made from the one before it directly, so the walk costs one step per
    // class, not one per odometer position.
    if (nauto > 0) {
        std::vector<int> split(static_cast<std::size_t>(nauto), 0);
        split[0] = level;
        for (int row = kp + 1;; ++row) {
            for (int c = 1; c <= nauto; ++c)
                mix.data[row - 1][kp + c] = static_cast<double>(split[c - 1]) / level;
            // The first non-zero part moves one unit up to the next wheel and
            // leaves the rest of itself on the first wheel.
            int first = 0;
            while (split[first] == 0) ++first;
            if (first == nauto - 1) break;
            const int part = split[first];
            split[first] = 0;
            split[first + 1] += 1;
            split[0] = part - 1;
        }
    }

    for (int c = 1; c <= na1pair; ++c) {
        mix.data[kp + c - 1][a1first[c - 1]] = 0.5;
        mix.data[kp + c - 1][a1second[c - 1]] = 0.5;
    }
    for (int c = 1; c <= na2pair; ++c) {
        mix.data[kp + ka + c - 1][a2first[c - 1]] = 0.5;
        mix.data[kp + ka + c - 1][a2second[c - 1]] = 0.5;
    }
}

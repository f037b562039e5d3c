#include "rounding_convergence.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

bool RoundingConvergence::reached(long double LL)
{
    ++iteration;
    const bool power_of_two = (iteration & (iteration - 1)) == 0;
    if ((iteration <= ANCHOR_SPACING && power_of_two) || iteration % ANCHOR_SPACING == 0) {
        since.clear();
        border.clear();
        lowest = highest = LL;
    }

    // The border of the values with LL added: the longest border of the
    // values so far that LL extends.
    std::int64_t k = 0;
    if (!since.empty()) {
        k = border.back();
        while (k > 0 && !(since[static_cast<std::size_t>(k)] == LL)) k = border[static_cast<std::size_t>(k - 1)];
        if (since[static_cast<std::size_t>(k)] == LL) ++k;
    }
    since.push_back(LL);
    border.push_back(k);

    // The values repeat with period n - k, and no shorter one.
    const std::int64_t n = static_cast<std::int64_t>(since.size());
    if (n >= 2 * (n - k)) return true;

    lowest = std::min(lowest, LL);
    highest = std::max(highest, LL);
    return n >= STALL && highest - lowest <= std::fabs(LL) * static_cast<long double>(DBL_EPSILON);
}

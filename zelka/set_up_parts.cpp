#include "set_up_parts.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "crew.h"

namespace {

// Below this many genotypes a part costs more to hand out than it saves.
const double CELLS_PER_PART = 1 << 20;

}  // namespace

int set_up_parts(double cells)
{
    const double parts = std::ceil(cells / CELLS_PER_PART);
    return static_cast<int>(std::max(1.0, std::min(parts, static_cast<double>(Crew::available_threads()))));
}

void run_parts(int parts, const std::function<void(int part)>& part)
{
    if (parts <= 0) return;
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(parts));
    // The crew runs part k on its member k, or on the calling thread when
    // that member's thread cannot be started.
    Crew crew(parts);
    crew.run(parts, [&](int k) {
        try {
            part(k);
        } catch (...) {
            failures[static_cast<std::size_t>(k)] = std::current_exception();
        }
    });
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

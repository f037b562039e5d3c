#include "set_up_parts.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <thread>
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
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(std::max(parts, 0)));
    auto run = [&](int k) {
        try {
            part(k);
        } catch (...) {
            failures[static_cast<std::size_t>(k)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    std::vector<int> left_over;
    threads.reserve(failures.size());
    for (int k = 1; k < parts; ++k) {
        try {
            threads.emplace_back(run, k);
        } catch (const std::exception&) {
            left_over.push_back(k);
        }
    }
    if (parts > 0) run(0);
    for (int k : left_over) run(k);
    for (std::thread& t : threads) t.join();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

#pragma once
// The storage a run is about to ask for, weighed against the machine's
// physical memory before anything large is allocated, so that an oversized
// request ends in a fatal error that names it instead of an abort (or a
// machine brought to a crawl) minutes later. Sizes are doubles: counts of
// any size multiply without overflow.

#include <unistd.h>

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "error.h"

// The machine's physical memory in bytes; 0 when it cannot be learned.
inline double physical_memory_bytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && page_size > 0 ? static_cast<double>(pages) * static_cast<double>(page_size) : 0.0;
}

// A byte count for a message, in decimal units: "512 bytes", "3.2 MB",
// "160.0 GB"; beyond the exabytes in powers of ten.
inline std::string byte_text(double bytes)
{
    static const char* const units[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
    char text[64];
    if (bytes < 1e3) {
        std::snprintf(text, sizeof text, "%.0f bytes", bytes);
        return text;
    }
    double scaled = bytes;
    for (const char* unit : units) {
        scaled /= 1e3;
        if (scaled < 999.95) {
            std::snprintf(text, sizeof text, "%.1f %s", scaled, unit);
            return text;
        }
    }
    std::snprintf(text, sizeof text, "%.3g bytes", bytes);
    return text;
}

// The parts of the storage of one run, each named for the message.
class MemoryBudget {
public:
    // `count` items of `size` bytes each for the named part.
    void add(std::string part, double count, double size) { parts_.emplace_back(std::move(part), count * size); }

    double total() const
    {
        double sum = 0.0;
        for (const auto& part : parts_) sum += part.second;
        return sum;
    }

    // A fatal error when the parts together exceed the physical memory:
    // names `subject` (what the sizes were worked out from), the total and
    // the largest part with its size.
    void check(const std::string& subject) const
    {
        const double available = physical_memory_bytes();
        const double needed = total();
        if (available <= 0.0 || !(needed > available)) return;
        const std::pair<std::string, double>* largest = &parts_.front();
        for (const auto& part : parts_)
            if (part.second > largest->second) largest = &part;
        error("Not enough memory for " + subject + ": " + byte_text(needed) + " of storage needed, more than the " +
              byte_text(available) + " of physical memory; the largest part is " + largest->first + ", " +
              byte_text(largest->second));
    }

private:
    std::vector<std::pair<std::string, double>> parts_;
};

// Runs a program's work so that an allocation that fails all the same
// (the checks above weigh physical memory, not what is free at the time)
// ends in the fatal-error routine instead of an abort, and a report that
// can no longer be written ends the program with the line that says so.
// The message is plain text, so that reporting the failure allocates
// nothing.
template <class Body>
void stop_if_allocation_fails(Body body)
{
    const char* const message =
        "Not enough memory: an allocation failed (the input asks for more storage than is free)";
    try {
        body();
    } catch (const std::bad_alloc&) {
        error(message);
    } catch (const std::length_error&) {
        error(message);
    } catch (const OutputFailure& failure) {
        stop_for_output(failure.err);
    }
}

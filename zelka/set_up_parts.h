#pragma once
// The set-up's work on large data split into parts that run on threads of
// their own: sizing the genotype tables (the first touch of fresh memory is
// the largest single cost of the set-up), reading and coding the genotypes
// of stretches of individuals, and building the E-M's codes. Each part
// writes storage of its own, so the result is the same on any number of
// threads.

#include <functional>

// The parts to split work over `cells` genotypes into: one per this many
// genotypes at most, and no more than the threads the E-M may use. Small
// data stays in one part, on the calling thread.
int set_up_parts(double cells);

// The first of `count` items that part `part` of `parts` takes, the parts
// being as equal as whole items allow; count for part == parts.
inline int part_start(int count, int part, int parts)
{
    return static_cast<int>(static_cast<long long>(count) * part / parts);
}

// Runs part(k) for k = 0 .. parts - 1, part 0 on the calling thread and the
// others on the members of a crew, and returns when all have ended. An
// exception thrown by a part is caught on its own thread; once all have
// ended, the one of the lowest-numbered part that threw is thrown again on
// the calling thread, so that a failure ends the run in the one fatal error
// it would give without threads. A thread that cannot be started leaves
// its part to the calling thread.
void run_parts(int parts, const std::function<void(int part)>& part);

#include "crew.h"

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "memory_budget.h"

namespace {

// How long an idle member watches the board for a new split before it goes
// to sleep: the steps of a running fit follow each other within tens of
// microseconds, while waking a sleeping thread takes about as long as a
// small step.
const std::chrono::microseconds SPIN_TIME(200);

thread_local int current_member = 0;

inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Waits for a short while, the i-th time in a row: mostly a pause, now and
// then a yield, so that a thread it waits for that has lost its core (on a
// machine with more threads than cores) gets it back sooner.
inline void wait_a_little(int i)
{
    if (i % 256 == 0)
        std::this_thread::yield();
    else
        relax();
}

}  // namespace

int Crew::available_threads()
{
    return std::max(1, omp_get_max_threads());
}

Crew::Crew(int size) : members(std::max(1, size)) {}

int Crew::member()
{
    return current_member;
}

void Crew::BoardLock::lock()
{
    for (int i = 1; held.exchange(true, std::memory_order_acquire);)
        while (held.load(std::memory_order_relaxed)) wait_a_little(i++);
}

void Crew::run(int nwork, const std::function<void(int worker)>& worker)
{
    nwork = std::max(0, std::min(nwork, members));
    running.store(nwork);
    auto member_body = [&](int m) {
        // An allocation that fails on a member's own thread ends the run as
        // it would on the main thread.
        stop_if_allocation_fails([&] {
            current_member = m;
            if (m < nwork) {
                worker(m);
                worker_done();
            }
            help(m);
        });
    };
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(members - 1));
    for (int m = 1; m < members; ++m) threads.emplace_back(member_body, m);
    const int outer = current_member;
    member_body(0);
    current_member = outer;
    for (std::thread& t : threads) t.join();
}

void Crew::worker_done()
{
    if (running.fetch_sub(1) != 1) return;
    std::lock_guard<std::mutex> lock(sleep_mutex);
    wake.notify_all();
}

void Crew::post(Job& job)
{
    board_lock.lock();
    board.push_back(&job);
    board_lock.unlock();
    // The count goes up after the split is on the board, so that a member
    // that sees it change finds the split; a member that is falling asleep
    // either sees the new count or is counted in sleeping (both sequentially
    // consistent), and is then woken.
    posts.fetch_add(1);
    if (sleeping.load() > 0) {
        std::lock_guard<std::mutex> lock(sleep_mutex);
        wake.notify_all();
    }
}

void Crew::withdraw(Job& job)
{
    // Off the board, so that no member joins it any more; then the parts
    // that helpers took are waited for (at most one part each).
    board_lock.lock();
    board.erase(std::find(board.begin(), board.end(), &job));
    board_lock.unlock();
    for (int i = 1; job.active.load(std::memory_order_acquire) > 0; ++i) wait_a_little(i);
}

Crew::Job* Crew::join()
{
    // The open split with the most parts left that still takes a helper.
    board_lock.lock();
    Job* best = nullptr;
    for (Job* job : board)
        if (job->helpers < job->most - 1 && job->left() > 0 && (!best || job->left() > best->left())) best = job;
    if (best) {
        ++best->helpers;
        best->active.fetch_add(1, std::memory_order_relaxed);
    }
    board_lock.unlock();
    return best;
}

bool Crew::wait_for_post(unsigned seen) const
{
    const auto until = std::chrono::steady_clock::now() + SPIN_TIME;
    for (int i = 1;; ++i) {
        if (posts.load(std::memory_order_relaxed) != seen || running.load(std::memory_order_relaxed) == 0) return true;
        if (i % 64 == 0 && std::chrono::steady_clock::now() > until) return false;
        relax();
    }
}

void Crew::sleep_until_post(unsigned seen)
{
    std::unique_lock<std::mutex> lock(sleep_mutex);
    sleeping.fetch_add(1);
    while (posts.load() == seen && running.load() > 0) wake.wait(lock);
    sleeping.fetch_sub(1);
}

void Crew::help(int me)
{
    idle.fetch_add(1, std::memory_order_relaxed);
    for (;;) {
        const unsigned seen = posts.load();
        if (Job* job = join()) {
            job->work(me);
            job->active.fetch_sub(1, std::memory_order_release);
            continue;
        }
        if (running.load() == 0) break;
        if (!wait_for_post(seen)) sleep_until_post(seen);
    }
    idle.fetch_sub(1, std::memory_order_relaxed);
}

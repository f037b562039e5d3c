#include "crew.h"

#include <malloc.h>
#include <omp.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <thread>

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

// The address space a member's thread takes: its stack, a guard page and
// its thread-local storage, rounded up.
const double THREAD_SPACE = static_cast<double>(Crew::MEMBER_STACK) + 65536.0;

// How many of `wanted` members may have a thread of their own. Without a
// limit on the address space (ulimit -v, or a batch queue's memory limit),
// all. Under one, every thread's stack counts against it, and so would a
// malloc arena of its own (glibc reserves 64 MB for each): the threads
// share the main arena instead, and they start only while half of the
// room left stays free for the rest of the run, which a run on fewer
// threads needs more than it needs the threads.
int members_with_room(int wanted)
{
    rlimit limit{};
    if (wanted < 2 || getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
#ifdef M_ARENA_MAX
    mallopt(M_ARENA_MAX, 1);
#endif
    unsigned long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    const double used = static_cast<double>(pages) * static_cast<double>(sysconf(_SC_PAGESIZE));
    const double room = static_cast<double>(limit.rlim_cur) - used;
    if (pages == 0 || room <= 0.0) return 1;
    return static_cast<int>(std::min<double>(wanted, 1.0 + 0.5 * room / THREAD_SPACE));
}

}  // namespace

int Crew::available_threads()
{
    return std::max(1, omp_get_max_threads());
}

Crew::Crew(int size) : members(std::max(1, size))
{
    // One open split per member at most, so that posting one never
    // allocates.
    board.reserve(static_cast<std::size_t>(members));
}

void Crew::limit(int size)
{
    members = std::max(1, std::min(size, members));
}

int Crew::member()
{
    return current_member;
}

void Crew::BoardLock::lock()
{
    for (int i = 1; held.exchange(true, std::memory_order_acquire);)
        while (held.load(std::memory_order_relaxed)) wait_a_little(i++);
}

// The thread of one member other than the caller, joined when the run's
// frame goes, whatever way it goes.
struct Crew::Thread {
    Crew* crew = nullptr;
    int member = 0;
    pthread_t id{};
    bool started = false;

    bool start(pthread_attr_t* attr)
    {
        started = pthread_create(&id, attr, &Crew::start_member, this) == 0;
        return started;
    }
    ~Thread()
    {
        if (started) pthread_join(id, nullptr);
    }
};

void* Crew::start_member(void* thread)
{
    const Thread& t = *static_cast<Thread*>(thread);
    t.crew->member_body(t.member);
    return nullptr;
}

void Crew::run(int nwork_, const std::function<void(int worker)>& worker)
{
    std::vector<Thread> threads(static_cast<std::size_t>(members - 1));
    nwork = std::max(0, nwork_);
    worker_of_run = &worker;
    failure = nullptr;
    running.store(nwork);
    next_orphan.store(nwork);

    const int outer = current_member;
    {
        // A thread that the system refuses to start (too many threads, or
        // no room for its stack) is left out, and so are the rest, as are
        // those for which there is no room: their workers are taken by
        // members whose own worker has returned.
        pthread_attr_t attr;
        const bool small_stack = pthread_attr_init(&attr) == 0;
        if (small_stack) pthread_attr_setstacksize(&attr, std::max<std::size_t>(MEMBER_STACK, PTHREAD_STACK_MIN));
        const int room = members_with_room(members);
        int started = 1;
        for (Thread& t : threads) {
            t.crew = this;
            t.member = started;
            if (started == room || !t.start(small_stack ? &attr : nullptr)) break;
            ++started;
        }
        if (small_stack) pthread_attr_destroy(&attr);
        if (started < nwork) next_orphan.store(started);
    }
    member_body(0);
    threads.clear();  // joins them
    current_member = outer;
    worker_of_run = nullptr;

    if (failure) {
        std::exception_ptr first = nullptr;
        std::swap(first, failure);
        std::rethrow_exception(first);
    }
}

void Crew::member_body(int m) noexcept
{
    current_member = m;
    if (m < nwork) run_worker(m);
    for (int w; (w = orphan()) >= 0;) run_worker(w);
    try {
        help(m);
    } catch (...) {
        // Nothing in help throws but what the standard library's locks
        // may; a member that stops helping only leaves more to the others.
        std::lock_guard<std::mutex> lock(failure_mutex);
        if (!failure) failure = std::current_exception();
    }
}

void Crew::run_worker(int w)
{
    try {
        (*worker_of_run)(w);
    } catch (...) {
        std::lock_guard<std::mutex> lock(failure_mutex);
        if (!failure) failure = std::current_exception();
    }
    worker_done();
}

int Crew::orphan()
{
    int w = next_orphan.load();
    while (w < nwork && !next_orphan.compare_exchange_weak(w, w + 1)) {
    }
    return w < nwork ? w : -1;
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
            // A part that throws here is kept in the job, which its owner
            // throws again once it has withdrawn it.
            job->work(me);
            job->active.fetch_sub(1, std::memory_order_release);
            continue;
        }
        if (running.load() == 0) break;
        if (!wait_for_post(seen)) sleep_until_post(seen);
    }
    idle.fetch_sub(1, std::memory_order_relaxed);
}

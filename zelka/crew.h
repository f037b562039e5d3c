#pragma once
// The threads of one stretch of E-M work: workers that each run a queue of
// fits (repeats, or the fits of a distance run), and idle members that help
// the fits still running with parts of their iterations.
//
// A member with no worker to run (or whose worker has returned) watches a
// board on which a running fit posts each split step of its iteration: a
// number of parts, any of which may run on any member. The fit itself takes
// parts too and waits only for parts already taken by others; it never runs
// another fit's parts, so a long fit is never held up by the others. Idle
// members spin for a short while between posts and then sleep, so that a
// machine shared with other work gets its cores back.
//
// Which member runs a part changes nothing in the results: each part
// writes values of its own, which its fit sums in a fixed order. Nor does
// the number of members that actually run: a member whose thread the
// system refuses to start is left out, and its worker runs on a member
// whose own worker has returned.
//
// A worker or a part that throws does not leave the crew: the first such
// exception is kept, the split it came from takes no more parts (those
// already taken end first), and run throws it on the calling thread once
// every member has stopped.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

class Crew {
public:
    // The threads the E-M may use: OpenMP's count, all the hardware threads
    // this process may run on, or as many as OMP_NUM_THREADS says.
    static int available_threads();

    // A crew of `size` members (at least 1): the thread that calls run and
    // size - 1 threads that run starts.
    explicit Crew(int size);

    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;

    int size() const { return members; }
    // Fewer members (at least 1), for a run whose extra members could not
    // get their storage.
    void limit(int size);

    // Runs worker(w) for w = 0 .. nwork - 1, worker w on member w when
    // that member's thread runs (member 0 is the calling thread), else on
    // a member whose own worker has returned; returns once every worker
    // has returned and every member has stopped. Members without a worker,
    // and those whose worker has returned, help the splits of the workers
    // still running. Throws the first exception that a worker or a part
    // threw, after all have stopped.
    void run(int nwork, const std::function<void(int worker)>& worker);

    // The bytes of stack each member's thread gets: the E-M's parts and
    // workers need little, and every thread's stack counts against a
    // limit on the process's address space.
    static constexpr std::size_t MEMBER_STACK = std::size_t(1) << 20;

    // The member the calling thread is during run (0 on any other thread).
    static int member();

    // Runs body(i, member) for i = 0 .. n - 1 on the calling member and on
    // up to most - 1 idle members, in any order, and returns when all have
    // run. With no member idle, or most < 2, all run on the caller in order.
    template <class Body>
    void split(int n, int most, Body& body)
    {
        const int me = member();
        if (n < 2 || most < 2 || idle.load(std::memory_order_relaxed) == 0) {
            for (int i = 0; i < n; ++i) body(i, me);
            return;
        }
        Job job;
        job.call = [](void* b, int i, int m) { (*static_cast<Body*>(b))(i, m); };
        job.body = &body;
        job.n = n;
        job.most = most;
        post(job);
        job.work(me);
        // Off the board and no helper in it before the job's frame goes.
        withdraw(job);
        if (job.failure) std::rethrow_exception(job.failure);
    }

private:
    // One posted split: its parts are taken one at a time, in order, by
    // whoever works on it.
    struct Job {
        void (*call)(void* body, int i, int member) = nullptr;
        void* body = nullptr;
        int n = 0;
        int most = 1;
        int helpers = 0;              // members that joined the owner (under the mutex)
        std::atomic<int> next{0};     // the next part to take
        std::atomic<int> active{0};   // helpers still working on it
        std::atomic<bool> failed{false};
        // What the first part that threw threw: written by that part's
        // member before it leaves the job, read by the owner after all
        // have left.
        std::exception_ptr failure;

        // Takes and runs parts until none is left; a part that throws
        // ends the taking of parts for every member.
        void work(int member) noexcept
        {
            try {
                for (int i; (i = next.fetch_add(1, std::memory_order_relaxed)) < n;) call(body, i, member);
            } catch (...) {
                if (!failed.exchange(true)) failure = std::current_exception();
                next.store(n, std::memory_order_relaxed);
            }
        }
        int left() const { return n - next.load(std::memory_order_relaxed); }
    };

    // A lock for the board, whose holders only scan or change a short
    // list: waiting for it spins, which costs less than a sleep and a wake.
    class BoardLock {
    public:
        void lock();
        void unlock() { held.store(false, std::memory_order_release); }

    private:
        std::atomic<bool> held{false};
    };

    struct Thread;
    static void* start_member(void* thread);
    void member_body(int m) noexcept;
    void run_worker(int w);
    int orphan();
    void post(Job& job);
    void withdraw(Job& job);
    void help(int me);
    void worker_done();
    Job* join();
    bool wait_for_post(unsigned seen) const;
    void sleep_until_post(unsigned seen);

    int members;
    BoardLock board_lock;
    std::vector<Job*> board;         // open splits (under board_lock); room for one per member
    // The run in progress: its workers, and the first worker that no
    // member has taken yet among those whose member's thread did not
    // start (nwork while the threads are being started).
    const std::function<void(int worker)>* worker_of_run = nullptr;
    int nwork = 0;
    std::atomic<int> next_orphan{0};
    std::atomic<int> running{0};     // workers that have not returned
    std::mutex failure_mutex;
    std::exception_ptr failure;      // the first exception of the run (under failure_mutex)
    std::atomic<int> idle{0};        // members helping instead of running a worker
    std::atomic<unsigned> posts{0};  // splits posted so far
    // Members asleep until the next post, or the end of the last worker.
    std::mutex sleep_mutex;
    std::condition_variable wake;
    std::atomic<int> sleeping{0};
};

// zelka on a machine that refuses it something: threads that cannot start,
// a tight limit on the address space, an allocation that fails, a report
// that cannot be written. Each run must end with the report that a run on
// one thread gives (exit 0), or with what of that report was written and
// the one line of the fatal error (exit 1): never an abort, a crash, a hang
// or a report that differs.
//
// The sweep over failed allocations is short here; ZT_FAULT_SWEEP=all
// makes every allocation fail in turn, on 8 and on 64 threads
// (scripts/fault_sweep.sh).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fatal_stop.h"
#include "run_program.h"

namespace {

const std::string dir = std::string(TEST_DATA_DIR) + "/e2e";
const std::string fail_new = FAIL_NEW_PATH;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers reserve terabytes of address space and replace operator
// new and pthread_create themselves.
const bool sanitized = true;
#else
const bool sanitized = false;
#endif

const std::string memory_error =
    error_line("Not enough memory: an allocation failed (the input asks for more storage than is free)");

const std::string unwritten = "Error detected! : The report could not be written to standard output";

struct Trial {
    const char* name;
    std::string par;
};

// A run of many repeats side by side with their trace lines, and a distance
// run, whose fits run side by side and write their lines as they end.
std::vector<Trial> runs()
{
    return {{"many repeats", "Many repeats\nDATAFILE basic.raw ALLELE 6 CLASS 2 REPEAT 40 VERBOSE2 TAG v\n"},
            {"distance", read_file(dir + "/distance.par")}};
}

RunResult run_on(const std::string& par, int threads, ChildSettings settings = {})
{
    settings.env.push_back("OMP_NUM_THREADS=" + std::to_string(threads));
    return run_program({ZELKA_PATH}, par, dir, settings);
}

bool starts_with(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

bool ends_with(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string tail(const std::string& text)
{
    return ::testing::PrintToString(text.size() > 300 ? text.substr(text.size() - 300) : text);
}

// The two ends allowed: the one-thread report, or a part of it (and of its
// progress marks) followed by the memory error.
::testing::AssertionResult ends_cleanly(const RunResult& r, const RunResult& one_thread)
{
    if (r.status == 0 && r.out == one_thread.out && r.err == one_thread.err) return ::testing::AssertionSuccess();
    if (r.status == 1 && ends_with(r.out, memory_error) &&
        starts_with(one_thread.out, r.out.substr(0, r.out.size() - memory_error.size())) &&
        starts_with(one_thread.err, r.err))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "status " << r.status << "\n  stdout ends " << tail(r.out)
                                         << "\n  stderr " << tail(r.err);
}

// The preloaded library, with its settings.
ChildSettings preloaded(const std::vector<std::string>& settings)
{
    ChildSettings child;
    child.env = settings;
    child.env.push_back("LD_PRELOAD=" + fail_new);
    return child;
}

// How many requests to operator new a run makes, counted by the preloaded
// library (on the threads that `on` names).
long requests_of(const std::string& par, int threads, const std::string& on)
{
    const std::string file = make_temp_dir() + "/count";
    run_on(par, threads, preloaded({"FAIL_NEW_ON=" + on, "FAIL_NEW_COUNT=" + file}));
    return std::atol(read_file(file).c_str());
}

}  // namespace

TEST(Refused, ThreadsThatCannotStart)
{
    if (fail_new.empty()) GTEST_SKIP() << "no preloaded library in a sanitizer build";
    for (const Trial& run : runs()) {
        const RunResult one = run_on(run.par, 1);
        ASSERT_EQ(one.status, 0) << run.name;
        for (const int started : {0, 1, 5}) {
            SCOPED_TRACE(std::string(run.name) + ", threads started: " + std::to_string(started));
            const RunResult r =
                run_on(run.par, 15, preloaded({"FAIL_THREADS_AFTER=" + std::to_string(started)}));
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, one.out);
            EXPECT_EQ(r.err, one.err);
        }
    }
}

TEST(Refused, TightAddressSpace)
{
    if (sanitized) GTEST_SKIP() << "the sanitizers need far more address space";
    for (const Trial& run : runs()) {
        const RunResult one = run_on(run.par, 1);
        for (const int megabytes : {10, 16, 24, 32, 48, 96}) {
            SCOPED_TRACE(std::string(run.name) + ", address space MB: " + std::to_string(megabytes));
            ChildSettings limit;
            limit.address_space = megabytes * 1000000ull;
            EXPECT_TRUE(ends_cleanly(run_on(run.par, 64, limit), one));
        }
    }
}

TEST(Refused, EachAllocationThatFails)
{
    if (fail_new.empty()) GTEST_SKIP() << "no preloaded library in a sanitizer build";
    const char* sweep = std::getenv("ZT_FAULT_SWEEP");
    const bool all = sweep && std::string(sweep) == "all";
    struct Sweep {
        const char* on;  // the threads whose requests count
        int threads;
        int samples;     // 0: every request in turn
    };
    const std::vector<Sweep> sweeps =
        all ? std::vector<Sweep>{{"all", 8, 0}, {"other", 8, 0}, {"all", 64, 0}, {"other", 64, 0}}
            : std::vector<Sweep>{{"other", 8, 0}, {"all", 8, 60}};
    for (const Trial& run : runs()) {
        const RunResult one = run_on(run.par, 1);
        for (const Sweep& s : sweeps) {
            const long count = requests_of(run.par, s.threads, s.on);
            ASSERT_GT(count, 0);
            const long step = s.samples > 0 ? std::max(1L, count / s.samples) : 1;
            for (long n = 1; n <= count; n += step) {
                const RunResult r = run_on(
                    run.par, s.threads, preloaded({"FAIL_NEW_ON=" + std::string(s.on), "FAIL_NEW_AT=" + std::to_string(n)}));
                EXPECT_TRUE(ends_cleanly(r, one))
                    << run.name << ", request " << n << " of " << count << " on " << s.on << " threads, "
                    << s.threads << " threads";
            }
        }
    }
}

TEST(Refused, ReportThatCannotBeWritten)
{
    // A full disk is the run's failure: one line on standard error (after
    // the progress marks written so far), exit 1; when what cannot be
    // written is a fatal error's line, the line names that error too. A
    // reader that has gone away is no failure: nothing on standard error,
    // exit 0.
    const std::string full = unwritten + ": No space left on device\n";
    struct Case {
        const char* name;
        std::string par;
        bool reader_gone;  // else /dev/full
        int status;
        std::string err;   // standard error ends with this; before it, progress marks and a line end
    };
    const std::vector<Case> cases = {
        {"minimal line", read_file(dir + "/min.par"), false, 1, full},
        {"many repeats", runs()[0].par, false, 1, full},
        {"distance", runs()[1].par, false, 1, full},
        {"fatal error", read_file(dir + "/distance_group.par"), false, 1,
         "Error detected! : Cannot group genoptyes in DISTANCE mode. (the report could not be written to standard "
         "output: No space left on device)\n"},
        {"minimal line, reader gone", read_file(dir + "/min.par"), true, 0, ""},
        {"many repeats, reader gone", runs()[0].par, true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult one = run_on(c.par, 1);
        ChildSettings settings;
        if (c.reader_gone) settings.stdout_reader_gone = true; else settings.stdout_file = "/dev/full";
        const RunResult r = run_on(c.par, 4, settings);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(ends_with(r.err, c.err)) << tail(r.err);
        // The error line starts a line of its own, after the marks written
        // before the failure (those of a run on one thread, cut short).
        std::string marks = r.err.substr(0, r.err.size() - c.err.size());
        if (!c.err.empty() && !marks.empty()) {
            EXPECT_EQ(marks.back(), '\n') << tail(r.err);
            marks.pop_back();
        }
        EXPECT_TRUE(starts_with(one.err, marks)) << tail(r.err);
    }
}

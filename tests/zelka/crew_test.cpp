#include "crew.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fatal_stop.h"

namespace {

// Every part of splits of n parts runs exactly once, on crews of size
// members with nwork workers: the crew works as it should.
void expect_every_part_once(Crew& crew, int nwork, int n)
{
    std::vector<std::vector<std::atomic<int>>> hits(static_cast<std::size_t>(nwork));
    for (auto& h : hits) h = std::vector<std::atomic<int>>(static_cast<std::size_t>(n));
    crew.run(nwork, [&](int w) {
        for (int round = 0; round < 20; ++round) {
            auto part = [&](int i, int) { ++hits[w][i]; };
            crew.split(n, crew.size(), part);
        }
    });
    for (int w = 0; w < nwork; ++w)
        for (int i = 0; i < n; ++i) EXPECT_EQ(hits[w][i].load(), 20) << w << " " << i;
}

// Waits until `flag` is set, for at most a few seconds.
void wait_for(const std::atomic<bool>& flag)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!flag.load() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
}

TEST(Crew, EachWorkerRunsOnceOnItsOwnMember)
{
    for (const int size : {1, 3, 6}) {
        for (int nwork = 0; nwork <= size; ++nwork) {
            Crew crew(size);
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(size));
            std::vector<int> member(static_cast<std::size_t>(size), -1);
            crew.run(nwork, [&](int w) {
                ++runs[w];
                member[w] = Crew::member();
            });
            for (int w = 0; w < size; ++w) {
                EXPECT_EQ(runs[w].load(), w < nwork ? 1 : 0) << size << " " << nwork << " " << w;
                if (w < nwork) {
                    EXPECT_EQ(member[w], w);
                }
            }
        }
    }
    EXPECT_EQ(Crew::member(), 0);
}

TEST(Crew, SplitsRunEveryPartOnceWhileOtherWorkersSplitToo)
{
    // Three workers on a crew of eight, so that five members help from the
    // start and the workers' own members join as each worker ends: every
    // part of every split runs exactly once, on a member of the crew, and
    // what the helpers wrote is there when the split returns.
    const int size = 8;
    const int nwork = 3;
    const int n = 257;
    Crew crew(size);
    std::vector<std::vector<int>> sums(nwork);
    std::atomic<bool> bad_member{false};
    crew.run(nwork, [&](int w) {
        std::vector<int> hits(n);
        for (int round = 0; round < 200 + 150 * w; ++round) {
            auto part = [&](int i, int m) {
                if (m < 0 || m >= size) bad_member = true;
                ++hits[i];
            };
            crew.split(n, size, part);
            for (int i = 0; i < n; ++i)
                if (hits[i] != round + 1) {
                    ADD_FAILURE() << "worker " << w << " round " << round << " part " << i << ": " << hits[i];
                    return;
                }
        }
        sums[w] = hits;
    });
    EXPECT_FALSE(bad_member.load());
    for (int w = 0; w < nwork; ++w) EXPECT_EQ(sums[w], std::vector<int>(n, 200 + 150 * w)) << w;
}

TEST(Crew, SplitRunsInOrderOnTheCallerWhenNoneMayHelp)
{
    // most = 1, and a crew of one member: the parts run in order on the
    // calling member.
    for (const int size : {1, 4}) {
        Crew crew(size);
        std::vector<int> order;
        std::vector<int> members;
        crew.run(1, [&](int) {
            auto part = [&](int i, int m) {
                order.push_back(i);
                members.push_back(m);
            };
            crew.split(5, size == 1 ? 4 : 1, part);
        });
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4})) << size;
        EXPECT_EQ(members, std::vector<int>(5, 0)) << size;
    }
}

TEST(Crew, PartThatThrowsIsThrownOnceByRunAndTheCrewGoesOn)
{
    // A part throws on the owner of its split, or on a member helping it:
    // the split takes no more parts and returns only when no helper is in
    // a part any more; the exception reaches run's caller once, after
    // every member has stopped; and the same crew then runs again.
    for (const bool on_owner : {true, false}) {
        SCOPED_TRACE(on_owner ? "on the owner" : "on a helper");
        Crew crew(4);
        const int n = 200;
        std::atomic<int> in_part{0};
        std::atomic<int> after_split{-1};
        std::atomic<bool> helper_in{false};
        int caught = 0;
        try {
            crew.run(1, [&](int) {
                auto part = [&](int i, int m) {
                    ++in_part;
                    if (m != 0) helper_in = true;
                    // The owner starts only once a helper has joined, and
                    // the helpers dwell in their parts, so that some are
                    // still in one when the failure comes.
                    if (m == 0 && i == 0) wait_for(helper_in);
                    const bool throws = on_owner ? m == 0 : m != 0;
                    if (throws) {
                        --in_part;
                        throw std::runtime_error("part " + std::to_string(i));
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                    --in_part;
                };
                // Splits that helpers may join need members that watch
                // the board: the first splits may come before they do.
                std::atomic<bool> joined{false};
                auto probe = [&](int, int m) {
                    if (m != 0) joined = true;
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                };
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!joined && std::chrono::steady_clock::now() < until) crew.split(8, 4, probe);
                try {
                    crew.split(n, 4, part);
                } catch (...) {
                    after_split = in_part.load();
                    throw;
                }
            });
        } catch (const std::runtime_error& e) {
            ++caught;
            EXPECT_EQ(std::string(e.what()).rfind("part ", 0), 0u);
        }
        EXPECT_EQ(caught, 1);
        EXPECT_TRUE(helper_in.load());
        EXPECT_EQ(after_split.load(), 0);
        expect_every_part_once(crew, 2, 64);
    }
}

TEST(Crew, WorkerThatThrowsLetsTheOthersEndFirst)
{
    Crew crew(4);
    std::atomic<int> ended{0};
    int caught = 0;
    try {
        crew.run(3, [&](int w) {
            if (w == 1) throw std::logic_error("worker 1");
            for (int round = 0; round < 50; ++round) {
                auto part = [&](int, int) { std::this_thread::sleep_for(std::chrono::microseconds(20)); };
                crew.split(8, 4, part);
            }
            ++ended;
        });
    } catch (const std::logic_error& e) {
        ++caught;
        EXPECT_STREQ(e.what(), "worker 1");
    }
    EXPECT_EQ(caught, 1);
    EXPECT_EQ(ended.load(), 2);
    expect_every_part_once(crew, 3, 64);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(Crew, RunsEveryWorkerOnTheThreadsItCanStart)
{
    // In a child whose address space has room for a few more thread
    // stacks only: a crew of 32 starts fewer members, and every one of 32
    // workers still runs once, with splits, on the members that run.
    const StopResult r = run_to_stop([] {
        unsigned long pages = 0;
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        if (!statm || std::fscanf(statm, "%lu", &pages) != 1) std::_Exit(2);
        std::fclose(statm);
        const rlim_t room = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + 8 * Crew::MEMBER_STACK;
        const rlimit limit{room, room};
        if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);

        const int size = 32;
        Crew crew(size);
        std::vector<std::atomic<int>> runs(size);
        std::vector<std::atomic<int>> parts(size);
        std::vector<int> member(size, -1);
        crew.run(size, [&](int w) {
            ++runs[w];
            member[w] = Crew::member();
            auto part = [&](int i, int) { ++parts[i]; };
            crew.split(size, size, part);
        });
        std::set<int> members(member.begin(), member.end());
        bool once = true;
        for (int w = 0; w < size; ++w) once = once && runs[w] == 1 && parts[w] == size;
        std::cout << "once " << once << ", members " << (members.size() < size && *members.begin() == 0) << "\n";
        std::cout.flush();
        std::_Exit(0);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "once 1, members 1\n");
}
#endif

}  // namespace

#include "crew.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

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

}  // namespace

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "error.h"
#include "fatal_stop.h"

// error() writes one line on standard output after what was already there,
// nothing on standard error, and ends the process with status 1.
TEST(Error, WritesOneLineAndExitsOne)
{
    EXPECT_TRUE(stops_with(
        [] {
            std::cout << "before";
            error("word");
        },
        "beforeError detected! : word\n"));
}

TEST(Error, EmptyMessageKeepsTheSeparator)
{
    EXPECT_TRUE(stops_with(
        [] {
            std::cout << "before";
            error("");
        },
        "beforeError detected! : \n"));
}

// Threads that call error() at once: one of them writes its line and ends
// the process, once; the others write nothing.
TEST(Error, OneLineFromManyThreads)
{
    const StopResult r = run_to_stop([] {
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&go, t] {
                while (!go.load()) std::this_thread::yield();
                error("thread " + std::to_string(t));
            });
        go = true;
        for (std::thread& t : threads) t.join();
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(std::regex_match(r.out, std::regex("Error detected! : thread [0-7]\n"))) << r.out;
}

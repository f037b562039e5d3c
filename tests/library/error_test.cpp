#include <gtest/gtest.h>

#include <iostream>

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

#pragma once
// Fatal stops under test: runs a piece of code in a forked child, with its
// standard output and standard error captured, and reports how the child
// ended. Routines that end the process (the fatal-error routine, the
// distribution library's stop) are tested this way, in the test's own
// process image, with both streams and the exit status checked exactly.

#include <gtest/gtest.h>

#include <functional>
#include <string>

struct StopResult {
    std::string out;
    std::string err;
    // The exit status; 128 + the signal number when killed by a signal;
    // `returned` when the code came back instead of ending the process.
    int status = -1;
    static constexpr int returned = 125;
};

// Runs `body` in a child process. Whatever the parent's streams hold is
// flushed first, so nothing is written twice. The child is a copy of a
// process that may have run OpenMP threads, which it does not have: a body
// must not start a parallel region (run the E-M's fatal paths as the whole
// program, through run_program).
StopResult run_to_stop(const std::function<void()>& body);

// The line the fatal-error routine writes for a message.
inline std::string error_line(const std::string& message)
{
    return "Error detected! : " + message + "\n";
}

// Success when `body` ends the process with status 1 after writing exactly
// `out` on standard output and `err` on standard error; otherwise a failure
// that names every part that differs. Use as
// EXPECT_TRUE(stops_with([&] { ... }, expected_out)).
::testing::AssertionResult stops_with(const std::function<void()>& body, const std::string& out,
                                      const std::string& err = "");

// The fatal-error routine's stop: its line for `message` and nothing else
// on standard output, nothing on standard error, status 1.
::testing::AssertionResult stops_fatally(const std::function<void()>& body, const std::string& message);

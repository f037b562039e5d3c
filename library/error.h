#pragma once
// The one fatal-error routine of the library and the analysis program, and
// the end of a program that has written its report on standard output.

#include <exception>
#include <ostream>
#include <string>

// Writes "Error detected! : <msg>" and a newline on standard output, flushes,
// and ends the program with exit status 1. Never returns. When the line
// cannot be written, standard error gets it instead, with the reason (as
// output_status below). Safe from any thread: the first caller writes its
// line and ends the program; a caller that comes later, on another thread,
// waits for that end and writes nothing.
[[noreturn]] void error(std::string msg);
// The same for a message that is already text: nothing is allocated, so
// that a failed allocation can still be reported.
[[noreturn]] void error(const char* msg);

// The exit status of a program that has written all of its report: flushes
// standard output and returns `status` when everything reached it. When
// something could not be written (a full disk, a closed descriptor), it
// writes one line on standard error that names the failure and returns 1.
// A pipe whose reader has gone away is no failure of the program's: its
// status stays as it is, and nothing is written.
int output_status(int status);

// What a write on standard output that failed is thrown as, with the
// errno of that write, where the failure is found while the work goes on
// (so that a long run does not go on writing into nothing).
class OutputFailure : public std::exception {
public:
    explicit OutputFailure(int err) : err(err) {}
    const char* what() const noexcept override { return "standard output could not be written"; }
    const int err;
};

// Says whether standard error holds an unfinished line (progress marks
// with no line end yet), so that a line the routines above write there
// starts on a line of its own.
void note_open_line_on_stderr(bool open);

// Throws OutputFailure when `os` could not take what was written to it.
void check_written(const std::ostream& os);

// Ends the program after an OutputFailure: the line of output_status for
// the write's errno and status 1 (status 0 when the pipe's reader has gone
// away). Never returns.
[[noreturn]] void stop_for_output(int err);

#include "error.h"

#include <poll.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

namespace {

// Whether a program is already on its way out through one of the routines
// below; only the first thread that gets here ends it.
std::atomic<bool> ending{false};
thread_local bool ending_here = false;

// Standard error holds progress marks with no line end yet.
std::atomic<bool> open_line_on_stderr{false};

void claim_the_end()
{
    if (!ending.exchange(true)) {
        ending_here = true;
        return;
    }
    // The same thread again (a failure while it was ending): it cannot end
    // the program a second time.
    if (ending_here) std::_Exit(1);
    // Another thread ends the program; this one only waits for that.
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Standard output is a pipe or socket whose reading end has been closed.
bool reader_gone()
{
    struct stat st;
    if (fstat(1, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) return false;
    pollfd p{1, 0, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLERR) != 0;
}

// The status after a failed write with errno err (0 when it is not
// known), and the one line on standard error that names the failure; when
// what was lost is the line of a fatal error, the line names that error
// too. What stdio still holds is written again first: that fails again
// for the same reason, with an errno that is certainly this failure's.
int failed_output(int status, int err, const char* fatal)
{
    errno = 0;
    std::fflush(stdout);
    if (errno != 0) err = errno;
    if (err == EPIPE || reader_gone()) return status;
    const char* reason = err != 0 ? std::strerror(err) : nullptr;
    const char* const colon = reason ? ": " : "";
    if (!reason) reason = "";
    if (open_line_on_stderr.load()) std::fputc('\n', stderr);
    if (fatal)
        std::fprintf(stderr, "Error detected! : %s (the report could not be written to standard output%s%s)\n",
                     fatal, colon, reason);
    else
        std::fprintf(stderr, "Error detected! : The report could not be written to standard output%s%s\n", colon,
                     reason);
    std::fflush(stderr);
    return 1;
}

// output_status, for a report whose last line is the fatal error `fatal`
// (nullptr for none).
int flushed_status(int status, const char* fatal)
{
    // The errno of the write that fails while flushing, if that is where
    // it fails; else the one that an earlier failed write left behind,
    // which is the best account of it there is.
    const int before = errno;
    errno = 0;
    std::cout.flush();
    const bool flushed = std::fflush(stdout) == 0;
    if (!std::cout.bad() && flushed && !std::ferror(stdout)) return status;
    return failed_output(status, errno != 0 ? errno : before, fatal);
}

[[noreturn]] void fatal_line(const char* msg)
{
    claim_the_end();
    std::cout << "Error detected!" << " : " << msg << "\n";
    std::exit(flushed_status(1, msg));
}

}  // namespace

void error(std::string msg)
{
    fatal_line(msg.c_str());
}

void error(const char* msg)
{
    fatal_line(msg);
}

int output_status(int status)
{
    return flushed_status(status, nullptr);
}

void note_open_line_on_stderr(bool open)
{
    open_line_on_stderr.store(open);
}

void check_written(const std::ostream& os)
{
    if (os.bad()) throw OutputFailure(errno);
}

void stop_for_output(int err)
{
    claim_the_end();
    std::exit(failed_output(0, err, nullptr));
}

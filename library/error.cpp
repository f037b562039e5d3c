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
// known): what stdio still holds is written again, which fails again for
// the same reason, with an errno that is certainly this failure's.
int failed_output(int status, int err)
{
    errno = 0;
    std::fflush(stdout);
    if (errno != 0) err = errno;
    if (err == EPIPE || reader_gone()) return status;
    if (err != 0)
        std::fprintf(stderr, "Error detected! : The report could not be written to standard output: %s\n",
                     std::strerror(err));
    else
        std::fprintf(stderr, "Error detected! : The report could not be written to standard output\n");
    std::fflush(stderr);
    return 1;
}

[[noreturn]] void fatal_line(const char* msg)
{
    claim_the_end();
    std::cout << "Error detected!" << " : " << msg << "\n";
    std::exit(output_status(1));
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
    // The errno of the write that fails while flushing, if that is where
    // it fails; else the one that an earlier failed write left behind,
    // which is the best account of it there is.
    const int before = errno;
    errno = 0;
    std::cout.flush();
    const bool flushed = std::fflush(stdout) == 0;
    if (!std::cout.bad() && flushed && !std::ferror(stdout)) return status;
    return failed_output(status, errno != 0 ? errno : before);
}

void check_written(const std::ostream& os)
{
    if (os.bad()) throw OutputFailure(errno);
}

void stop_for_output(int err)
{
    claim_the_end();
    std::exit(failed_output(0, err));
}

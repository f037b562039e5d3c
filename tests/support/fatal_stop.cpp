/*
 * Runs a test body in a forked child whose standard output and error go to two temporary files,
 * then compares what it wrote and how it ended with what a test expects. run_to_stop forks, waits
 * and collects the result; stops_with turns that into a gtest verdict, and stops_fatally covers
 * the single fatal-error line. The files are read only after the child has ended, so both texts
 * are complete.
 */
#include "fatal_stop.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "run_program.h"

namespace {

// A temporary file for one captured stream, removed with the object.
class Capture {
public:
    Capture() : path_(std::string(P_tmpdir) + "/stop_XXXXXX")
    {
        // mkstemp overwrites the X's in place, so path_ afterwards names the file that text() and
        // the destructor use.
        fd_ = mkstemp(path_.data());
        if (fd_ < 0) throw std::runtime_error("cannot create a capture file");
    }
    ~Capture()
    {
        close(fd_);
        unlink(path_.c_str());
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    int fd() const { return fd_; }
    std::string text() const { return read_file(path_); }

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace

StopResult run_to_stop(const std::function<void()>& body)
{
    Capture out, err;
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);

    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(out.fd(), 1);
        dup2(err.fd(), 2);
        body();
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        // _exit runs no exit handlers or destructors, so the child does not remove the files its
        // parent will read. It also leaves stream buffers unwritten, hence the flushes before it.
        _exit(StopResult::returned);
    }

    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0)
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    StopResult r;
    // A body that ends through abort (signal 6) gives 128 + 6 = 134.
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.out = out.text();
    r.err = err.text();
    return r;
}

namespace {

// Shows a captured stream with its line ends visible.
std::string shown(const std::string& text)
{
    return ::testing::PrintToString(text);
}

}  // namespace

::testing::AssertionResult stops_with(const std::function<void()>& body, const std::string& out,
                                      const std::string& err)
{
    const StopResult r = run_to_stop(body);
    if (r.out == out && r.err == err && r.status == 1) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    if (r.status != 1)
        failure << "\n  status: " << r.status
                << (r.status == StopResult::returned ? " (the code returned)" : "") << ", expected 1";
    if (r.out != out) failure << "\n  stdout: " << shown(r.out) << "\nexpected: " << shown(out);
    if (r.err != err) failure << "\n  stderr: " << shown(r.err) << "\nexpected: " << shown(err);
    return failure;
}

::testing::AssertionResult stops_fatally(const std::function<void()>& body, const std::string& message)
{
    return stops_with(body, error_line(message));
}

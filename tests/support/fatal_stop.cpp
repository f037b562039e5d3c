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
        _exit(StopResult::returned);
    }

    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0)
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    StopResult r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.out = out.text();
    r.err = err.text();
    return r;
}

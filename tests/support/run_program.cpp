/*
 * Starts a program in a forked child wired to three pipes, then feeds its input and drains both
 * outputs from one poll loop until the streams end, and only then reaps the child. Serving the
 * pipes together matters because a child blocked on a full output pipe may stop reading its input.
 * The file helpers prepare and read back what such runs use.
 */
#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

RunResult run_program(const std::vector<std::string>& argv, const std::string& input,
                      const std::string& workdir, const ChildSettings& settings)
{
    // Made before the fork: the child only calls what allocates nothing.
    std::vector<std::vector<char>> env;
    // The extra character copied is the terminating null, as putenv takes a writable C string and
    // keeps the pointer itself.
    for (const std::string& e : settings.env) env.emplace_back(e.c_str(), e.c_str() + e.size() + 1);
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) throw std::runtime_error("pipe failed");
    // Stays in force for the whole process after the return, and the child inherits it through
    // execv. A write to a child that has quit then fails with EPIPE instead of killing the caller.
    signal(SIGPIPE, SIG_IGN);

    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        // The child must drop its copy of the input pipe's writing end, or it would never see end
        // of file on standard input.
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
        // Comes before the open and the execv, so a relative output file or program path is
        // resolved against workdir. Status 126 marks a failed setup step, 127 a failed execv.
        if (!workdir.empty() && chdir(workdir.c_str()) != 0) _exit(126);
        for (std::vector<char>& e : env) putenv(e.data());
        if (!settings.stdout_file.empty()) {
            const int fd = open(settings.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, 1) < 0) _exit(126);
            close(fd);
        } else if (settings.stdout_reader_gone) {
            int gone[2];
            if (pipe(gone) != 0 || dup2(gone[1], 1) < 0) _exit(126);
            close(gone[0]);
            close(gone[1]);
        }
        if (settings.address_space > 0) {
            const rlimit limit{settings.address_space, settings.address_space};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
        }
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    // While the parent held these writing ends, its reads would never report end of file and the
    // loop below would not finish.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);

    RunResult r;
    size_t written = 0;
    int in_fd = in_pipe[1];
    if (input.empty()) {
        close(in_fd);
        in_fd = -1;
    } else {
        // A blocking write of more than the pipe has room for would stall the loop while the child
        // waits for its output to be drained.
        fcntl(in_fd, F_SETFL, O_NONBLOCK);
    }
    bool out_open = true, err_open = true;
    char buf[65536];
    while (out_open || err_open || in_fd >= 0) {
        std::vector<pollfd> fds;
        if (out_open) fds.push_back({out_pipe[0], POLLIN, 0});
        if (err_open) fds.push_back({err_pipe[0], POLLIN, 0});
        if (in_fd >= 0) fds.push_back({in_fd, POLLOUT, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (const auto& p : fds) {
            if (!p.revents) continue;
            if (p.fd == in_fd) {
                const ssize_t n = write(in_fd, input.data() + written, input.size() - written);
                if (n > 0) written += static_cast<size_t>(n);
                // A failed write, as when the child has closed its input, drops the rest of the
                // input; output is still collected.
                if (n < 0 || written == input.size()) {
                    close(in_fd);
                    in_fd = -1;
                }
                continue;
            }
            const ssize_t n = read(p.fd, buf, sizeof buf);
            std::string& dest = (p.fd == out_pipe[0]) ? r.out : r.err;
            if (n > 0) {
                dest.append(buf, static_cast<size_t>(n));
            } else {
                if (p.fd == out_pipe[0]) out_open = false; else err_open = false;
            }
        }
    }
    close(out_pipe[0]);
    close(err_pipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Exit status 3 gives 3; death by signal 9 gives 128 + 9 = 137.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string make_temp_dir()
{
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zt-test-XXXXXX";
    // mkdtemp overwrites the six X in place, so it needs a writable, null-terminated copy. Nothing
    // here removes the directory later.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
    return std::string(name.data());
}

#pragma once
// Runs a program as a child process with the given standard input and
// collects its standard output, standard error and exit status.

#include <string>
#include <vector>

struct RunResult {
    std::string out;
    std::string err;
    int status = -1;  // exit status, or 128 + signal number when killed
};

// What the child gets besides its arguments and input.
struct ChildSettings {
    // NAME=value settings added to the environment the child inherits.
    std::vector<std::string> env;
    // A limit on the child's address space (setrlimit RLIMIT_AS) in bytes;
    // 0 for none.
    unsigned long long address_space = 0;
    // Where standard output goes instead of the pipe that collects it: a
    // file opened for writing (such as /dev/full), or, with reader_gone, a
    // pipe whose reading end is already closed (SIGPIPE is ignored, so
    // writes fail with EPIPE). RunResult::out is then empty.
    std::string stdout_file;
    bool stdout_reader_gone = false;
};

// argv[0] is the program's path. When workdir is not empty the child runs
// there. Standard input is fed from `input` and then closed.
RunResult run_program(const std::vector<std::string>& argv, const std::string& input,
                      const std::string& workdir = "", const ChildSettings& settings = {});

// The whole content of a file ("" when it cannot be read).
std::string read_file(const std::string& path);
// Writes text to a file, replacing it.
void write_file(const std::string& path, const std::string& text);
// A fresh empty directory under the system's temporary directory.
std::string make_temp_dir();

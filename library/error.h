#pragma once
// The one fatal-error routine of the library and the analysis program.

#include <string>

// Writes "Error detected! : <msg>" and a newline on standard output, flushes,
// and ends the program with exit status 1. Never returns.
[[noreturn]] void error(std::string msg);

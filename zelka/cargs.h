#pragma once
// CArgs: the command-line arguments, program name first.

#include <string>
#include <vector>

class CArgs {
public:
    CArgs(int argc, char** argv);

    // True when one of the arguments equals s exactly.
    bool find(std::string s);
    // The argument after the first one equal to s; "" when none follows.
    std::string value(std::string s);

    std::vector<std::string> args;
    int count = 0;
};

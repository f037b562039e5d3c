/*
 * Keeps the arguments as strings and looks them up by exact match.
 */
#include "cargs.h"

CArgs::CArgs(int argc, char** argv) : args(argv, argv + argc), count(argc) {}

bool CArgs::find(std::string s)
{
    for (const auto& a : args)
        if (a == s) return true;
    return false;
}

std::string CArgs::value(std::string s)
{
    // The first match decides, even when nothing follows it.
    for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i] == s) return i + 1 < args.size() ? args[i + 1] : std::string();
    return std::string();
}

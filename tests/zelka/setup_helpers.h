#pragma once
// Shared by the set-up tests: the run's three objects, the parameter reader
// fed from a string, and the set-up fixtures.

#include <sstream>
#include <string>

#include "data.h"
#include "lcaparam.h"
#include "param.h"
#include "setup.h"

struct RunObjects {
    Param par;
    LCAParam lp;
    Data data;

    // The parameter file is `text`, its title line included.
    void read(const std::string& text)
    {
        std::istringstream in(text);
        par.get_param(lp, data, in);
    }

    // The driver's whole set-up sequence on the parameter file `text`.
    void set_up(const std::string& text)
    {
        std::istringstream in(text);
        ::set_up(par, lp, data, in);
    }
};

// A regular expression that matches `text` literally.
inline std::string literal(const std::string& text)
{
    std::string re;
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) re += '\\';
        re += c;
    }
    return re;
}

// The fixtures of the set-up tests.
inline std::string setup_fixture(const std::string& name)
{
    return std::string(TEST_DATA_DIR) + "/setup/" + name;
}

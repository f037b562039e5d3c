/*
 * Runs one named case per process, so that a call which ends the process can be observed from
 * outside. Registrars fill the map before main starts; main then looks up the first argument and
 * passes the rest to the case. Status 2 marks a wrong command line, which keeps it apart from the
 * 1 of a fatal stop and the 0 of a case that returned.
 */
#include <iostream>

#include "cdata.h"
#include "cmymath.h"
#include "error.h"
#include "probe.h"

std::map<std::string, ProbeCase>& probe_cases()
{
    // Built on first use, because registrars in other source files may run before this file's own
    // statics. A repeated name replaces the earlier case.
    static std::map<std::string, ProbeCase> cases;
    return cases;
}

PROBE_CASE("error")
{
    std::cout << "before";
    error(args.empty() ? std::string() : args[0]);
}

// import FILE [header]: reads the file and prints its size and values.
PROBE_CASE("import")
{
    CData table;
    table.header = args.size() > 1 && args[1] == "header";
    table.import(args.at(0));
    std::cout << table.getInd() << "x" << table.getVar();
}

PROBE_CASE("matrix_import")
{
    CMatrix m;
    m.import(args.at(0));
    std::cout << m.getRow() << "x" << m.getCol();
}

PROBE_CASE("nr_vector")
{
    mymath::nr_vector(std::stol(args.at(0)), std::stol(args.at(1)));
}

PROBE_CASE("nr_3tensor")
{
    // The argument is the upper bound of a range starting at 1, so 0 makes it empty.
    mymath::nr_3tensor(1, std::stol(args.at(0)), 1, 1, 1, 1);
}

PROBE_CASE("nr_i3tensor")
{
    mymath::nr_i3tensor(1, 1, 1, 1, 1, std::stol(args.at(0)));
}

PROBE_CASE("extractMatrix")
{
    CData table(3, 2);
    table.extractMatrix(std::stoi(args.at(0)), std::stoi(args.at(1)), std::stoi(args.at(2)),
                        std::stoi(args.at(3)));
    std::cout << "returned";
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: library_probe CASE [ARG...]\n";
        return 2;
    }
    auto it = probe_cases().find(argv[1]);
    if (it == probe_cases().end()) {
        std::cerr << "unknown case " << argv[1] << "\n";
        return 2;
    }
    it->second(ProbeArgs(argv + 2, argv + argc));
    return 0;
}

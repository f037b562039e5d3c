// The analysis program's entry point: the usage text, or the set-up
// sequence followed by one run sequence.

#include <cstdlib>
#include <iostream>
#include <new>
#include <stdexcept>

#include "cargs.h"
#include "data.h"
#include "error.h"
#include "lcaparam.h"
#include "memory_budget.h"
#include "param.h"
#include "runs.h"
#include "setup.h"
#include "version.h"

namespace {

[[noreturn]] void usage()
{
    std::cerr << "\n"
              << "Program   : zelka " << zelka_version << ", latent class analysis of population structure \n"
              << "Authors   : zelka developers \n"
              << "Usage     : zelka < {parameter file} > {output file} \n"
              << "More info : README.md of the zelka project \n";
    std::exit(0);
}

}  // namespace

int main(int argc, char** argv)
{
    CArgs args(argc, argv);
    if (args.count > 1) usage();

    // An allocation that fails all the same (the set-up refuses what
    // cannot fit in physical memory, not what is free at the time) ends in
    // the fatal-error routine, not in an abort.
    try {
        Data data;
        Param par;
        LCAParam lp;

        set_up(par, lp, data);

        if (par.distance) distance_run(par, lp, data); else normal_run(par, lp, data);
    } catch (const std::bad_alloc&) {
        error(out_of_memory_message());
    } catch (const std::length_error&) {
        error(out_of_memory_message());
    }
    return 0;
}

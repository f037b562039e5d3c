// The analysis program's entry point: the usage text, or the set-up
// sequence followed by one run sequence.

#include <cstdlib>
#include <iostream>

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
    // Goes to standard error, so it still shows when standard output is redirected to the output
    // file.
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
    // The run's objects live inside the lambda, so they are destroyed before output_status is
    // called below.
    stop_if_allocation_fails([&] {
        CArgs args(argc, argv);
        // Checked before the run's objects exist, since std::exit does not destroy locals.
        if (args.count > 1) usage();

        Data data;
        Param par;
        LCAParam lp;

        // Must precede the choice below, which reads par.distance.
        set_up(par, lp, data);

        if (par.distance) distance_run(par, lp, data); else normal_run(par, lp, data);
    });
    return output_status(0);
}

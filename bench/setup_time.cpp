// Times the set-up of a run, step by step.
//
//   setup_time < parameter-file
//
// Runs the driver's set-up sequence on the parameter file, then builds the
// E-M's genotype codes as a run does, and prints the seconds of the whole
// (from the count of the genotype file to the codes) and of its steps:
//
//   total count storage load process codes
//
// The parameter file itself is read before the clock starts. The storage
// step covers the class counts, the sizing and the mixing matrix. Uses as
// many threads as a run would (OMP_NUM_THREADS limits them).

#include <chrono>
#include <cstdio>

#include "data.h"
#include "em_work.h"
#include "lcaparam.h"
#include "param.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

int main()
{
    Data data;
    Param par;
    LCAParam lp;
    par.get_param(lp, data);

    const Clock::time_point start = Clock::now();
    par.get_loci_ind(lp, data);
    const Clock::time_point counted = Clock::now();
    par.get_class(lp);
    par.get_storage(lp, data);
    lp.make_admix();
    const Clock::time_point sized = Clock::now();
    data.load(par);
    if (par.hwd) data.hw_recode(par);
    const Clock::time_point loaded = Clock::now();
    data.process(par);
    const Clock::time_point processed = Clock::now();
    const EmCodes codes(par, data);
    const Clock::time_point coded = Clock::now();

    std::printf("%.4f %.4f %.4f %.4f %.4f %.4f\n", seconds(start, coded), seconds(start, counted),
                seconds(counted, sized), seconds(sized, loaded), seconds(loaded, processed),
                seconds(processed, coded));
    return codes.nunit > 0 ? 0 : 1;
}

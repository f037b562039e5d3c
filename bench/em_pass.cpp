// Times E-M iterations against bare likelihood passes on one data set.
//
//   em_pass PASSES < parameter-file
//
// Sets the run up from the parameter file as zelka does, starts one repeat
// and runs a few iterations to leave the start behind, then times PASSES
// full iterations and PASSES passes that only evaluate the mixture
// likelihood (unit likelihoods and posteriors) over the same coded units,
// loci and classes. Prints both times per pass in seconds and their ratio.
// Uses as many threads as a run would (OMP_NUM_THREADS limits them).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "crandom.h"
#include "crew.h"
#include "data.h"
#include "em_work.h"
#include "lcaparam.h"
#include "param.h"
#include "setup.h"

namespace {

template <class Step>
double seconds_per_pass(int passes, Step step)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < passes; ++i) step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / passes;
}

}  // namespace

int main(int argc, char** argv)
{
    const int passes = argc > 1 ? std::atoi(argv[1]) : 10;
    Data data;
    Param par;
    LCAParam lp;
    set_up(par, lp, data);

    const EmCodes codes(par, data);
    Crew crew(EmWork::team_size(codes.nunit, codes.nloci, lp.nclass, Crew::available_threads()));
    crew.run(1, [&](int) {
        EmWork::Scratches scratches(crew.size());
        EmWork work(par, lp, codes, data.unitclass, crew, scratches);
        std::vector<double> u;
        work.draw_start(u);
        work.start(u);
        for (int i = 0; i < 3; ++i) work.iterate();

        volatile long double sink = 0.0L;
        const double iteration = seconds_per_pass(passes, [&] { sink = work.iterate(); });
        const double bare = seconds_per_pass(passes, [&] { sink = work.likelihood(); });
        std::printf("%.6f %.6f %.3f\n", iteration, bare, iteration / bare);
    });
    return 0;
}

// The E-M estimation: REPEAT repeats from random starts, each iterated until
// the log-likelihood changes by no more than TOL; the best repeat is kept in
// the Output. The arithmetic of an iteration lives in EmWork.

#include "lca.h"

#include <algorithm>
#include <iostream>

#include "data.h"
#include "em_work.h"
#include "lcaparam.h"
#include "output.h"
#include "param.h"

namespace {

void write_iteration(const Param& par, const EmWork& work, long double LL, long double change)
{
    report_line("OPT", par.tag) << " LL = " << static_cast<double>(LL)
                                << " change = " << static_cast<double>(change) << "   ";
    for (int k = 0; k < work.nclass; ++k)
        std::cout << "\t P(C=" << k + 1 << ")=" << work.prior[k];
}

void write_convergence_heading(const Param& par)
{
    report_line("k", par.tag) << " Information about repeat E-M convergence";
}

void write_repeat(const Param& par, const EmWork& work, long double LL, int iterations)
{
    if (par.verbose2) {
        if (par.verbose3) write_convergence_heading(par);
        report_line("k", par.tag) << "\t" << work.nclass << "\t" << iterations << "\t"
                                  << static_cast<double>(-2.0L * LL);
        for (int k = 0; k < work.nclass; ++k)
            std::cout << "\tP(C=" << k + 1 << ")=" << work.prior[k];
        if (par.verbose3) std::cout << "\n";
    } else if (par.verbose3) {
        std::cout << "\n";
    }
}

// The estimated class of each individual: the first class with the largest
// posterior of the best repeat.
void assign_classes(LCAParam& lp, const Data& data, const Output& out)
{
    for (int i = 0; i < data.nind; ++i) {
        const int u = data.unit[i];
        int best = 1;
        for (int k = 2; k <= lp.nclass; ++k)
            if (out.posterior.data[k - 1][u] > out.posterior.data[best - 1][u]) best = k;
        lp.indclass[i] = best;
    }
}

}  // namespace

void LCA(Param& par, LCAParam& lp, Data& data, Output& out)
{
    const bool trace = !par.min;
    const bool marks = !par.min && !par.distance;
    out.bestLL = 0.0;
    if (trace && par.verbose2 && !par.verbose3) write_convergence_heading(par);

    EmWork work(par, lp, data);
    // The best log-likelihood at full precision: a repeat that only equals
    // it keeps the earlier one.
    long double best = 0.0L;
    for (int rep = 1; rep <= par.repeat; ++rep) {
        work.random_start();
        long double LL = 0.0L;
        int iterations = 0;
        long double change = 0.0L;
        do {
            ++iterations;
            const long double LLprev = LL;
            LL = work.iterate();
            change = LLprev - LL;
            if (trace && par.verbose3) write_iteration(par, work, LL, change);
            // A change that is not a number fails both tests and ends the repeat.
        } while (change < -par.tol || change > par.tol);

        if (trace) write_repeat(par, work, LL, iterations);
        if (rep == 1 || LL > best) {
            best = LL;
            out.bestLL = static_cast<double>(LL);
            out.iterations = iterations;
            work.keep(out);
        }
        if (marks) std::cerr << (rep % 5 == 0 ? "|" : "-");
    }
    if (marks) std::cerr << "*\n";
    if (par.repeat >= 1) work.store(lp);

    // N(P): K - 1 priors and, per source, the free frequencies of each locus
    // (none at a locus without an observed allele).
    int freecodes = 0;
    for (int l = 0; l < data.nloci; ++l) freecodes += std::max(0, data.ncode[l] - 3);
    lp.npar = (lp.nclass - 1) + lp.nsource * freecodes;

    assign_classes(lp, data, out);
}

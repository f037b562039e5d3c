#pragma once
// The E-M estimation of the latent class model.
//
// The work runs on a crew of all the hardware threads (or as many as
// OMP_NUM_THREADS says): repeats side by side on small data, and the fits
// of a distance run side by side, with the threads that have no fit of
// their own left helping those still running; the iteration of one fit on
// large data split over loci and units. Random values are drawn in the
// serial order and every sum is formed in a fixed order, and the trace
// lines, progress marks and distance lines are written in the serial
// order, so the output is the same for any number of threads.

#include <functional>

class Param;
class LCAParam;
class Data;
class Output;

// Runs REPEAT E-M repeats from random starts, keeps the best in out, and
// sets N(P) and each individual's estimated class in lp. A repeat whose
// log-likelihood is not finite is never the best; when no repeat has a
// finite one the run stops with a fatal error that says why.
void LCA(const Param& par, LCAParam& lp, const Data& data, Output& out);

// The two-class fits of the distance run: for each individual i, one fit
// of REPEAT repeats with i alone fixed in class 2 and every other
// individual in class 1 (each individual its own unit). Calls
// line(i, best log-likelihood) for i = 0 .. N-1 in this order; the last
// fit is left in out, lp and data.unitclass as LCA leaves one. A fit
// without a finite log-likelihood is a fatal error after the lines of the
// individuals before it.
void LCA_each_alone(const Param& par, LCAParam& lp, Data& data, Output& out,
                    const std::function<void(int i, double bestLL)>& line);

// The storage the E-M of this model asks for besides the model's own, for
// the check against the machine's memory at the set-up (every individual
// a unit of its own: GROUP can only lower it): the codes every fit shares,
// the fits that run side by side, each with its arrays, and the scratch
// arrays of each thread.
struct LCAStorage {
    double codes = 0.0;
    double fit = 0.0;             // per fit
    double coefficients = 0.0;    // the share coefficients, per thread
    double thread = 0.0;          // the other scratch arrays, per thread
    int fits = 1;
    int threads = 1;
};
LCAStorage LCA_storage(const Param& par, const LCAParam& lp);

// The E-M estimation: REPEAT repeats from random starts, each iterated until
// the log-likelihood changes by no more than TOL; the best repeat is kept in
// the Output. The arithmetic of an iteration lives in EmWork; here the
// repeats and fits are handed to threads and their output put in order.

#include "lca.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "data.h"
#include "em_work.h"
#include "error.h"
#include "lcaparam.h"
#include "output.h"
#include "param.h"

namespace {

// Below this many unit x locus x class cells a fit is small: its
// iterations are too short to split, so repeats or fits run side by side.
const double SMALL_FIT_CELLS = 1048576.0;

std::ostream& trace_line(std::ostream& os, const char* section, const Param& par)
{
    return os << "\n" << section << ":" << par.tag << ":";
}

void write_iteration(std::ostream& os, const Param& par, const EmWork& work, long double LL, long double change)
{
    trace_line(os, "OPT", par) << " LL = " << static_cast<double>(LL) << " change = " << static_cast<double>(change)
                               << "   ";
    for (int k = 0; k < work.nclass; ++k) os << "\t P(C=" << k + 1 << ")=" << work.prior[k];
}

void write_convergence_heading(std::ostream& os, const Param& par)
{
    trace_line(os, "k", par) << " Information about repeat E-M convergence";
}

void write_repeat(std::ostream& os, const Param& par, const EmWork& work, long double LL, int iterations)
{
    if (par.verbose2) {
        if (par.verbose3) write_convergence_heading(os, par);
        trace_line(os, "k", par) << "\t" << work.nclass << "\t" << iterations << "\t"
                                 << static_cast<double>(-2.0L * LL);
        for (int k = 0; k < work.nclass; ++k) os << "\tP(C=" << k + 1 << ")=" << work.prior[k];
        if (par.verbose3) os << "\n";
    } else if (par.verbose3) {
        os << "\n";
    }
}

// Why a fit's log-likelihood is not finite, in words.
std::string failure_reason(const EmWork& work, const Data& data)
{
    int unit = -1;
    int locus = -1;
    if (!work.failed_unit(unit, locus)) return "its log-likelihood is not a number";
    int ind = 0;
    while (ind < data.nind && data.unit[ind] != unit + 1) ++ind;
    const std::string who = ind < data.nind ? data.id[ind] : std::to_string(unit + 1);
    std::string reason = locus >= 0 ? "the genotype of individual " + who + " at locus " +
                                          std::to_string(locus + 1) + " has probability 0 in every class"
                                    : "the likelihood of individual " + who + " is 0";
    if (work.kmax < work.nclass)
        reason += " (the A2CLASS classes give every two-copy genotype the term 1 and take no share of the "
                  "alleles, so they can draw every posterior away from the classes that do)";
    return reason;
}

// What one repeat ended with.
struct Repeat {
    long double LL = 0.0L;
    int iterations = 0;
    std::string failure;  // why LL is not finite, when it is not
};

// One repeat from the start values u, with its trace lines (VERBOSE2,
// VERBOSE3) on os when that is given.
Repeat run_repeat(const Param& par, EmWork& work, const std::vector<double>& u, const Data& data, std::ostream* os)
{
    Repeat r;
    work.start(u);
    long double change = 0.0L;
    do {
        ++r.iterations;
        const long double LLprev = r.LL;
        r.LL = work.iterate();
        change = LLprev - r.LL;
        // The frequencies that gave the first unit likelihood of 0 show why.
        if (!std::isfinite(r.LL) && r.failure.empty()) r.failure = failure_reason(work, data);
        if (os && par.verbose3) write_iteration(*os, par, work, r.LL, change);
        // A change that is not a number fails both tests and ends the repeat.
    } while (change < -par.tol || change > par.tol);
    if (os) write_repeat(*os, par, work, r.LL, r.iterations);
    return r;
}

// The best repeat among those one thread ran: the highest finite
// log-likelihood, the earliest among equal ones.
struct Best {
    bool found = false;
    long double LL = 0.0L;
    int task = 0;
    int iterations = 0;
    EmEstimates estimates;

    void consider(const EmWork& work, const Repeat& r, int t)
    {
        if (!std::isfinite(r.LL) || (found && !(r.LL > LL || (r.LL == LL && t < task)))) return;
        found = true;
        LL = r.LL;
        task = t;
        iterations = r.iterations;
        work.save(estimates);
    }
    void consider(const Best& other)
    {
        if (!other.found || (found && !(other.LL > LL || (other.LL == LL && other.task < task)))) return;
        *this = other;
    }
};

// Tasks 0 .. n-1 (repeats, or fits) handed to threads in order; the random
// start values of each are drawn as it is handed out, so they come from the
// generator in the task order whatever thread takes the task. Each task
// draws `starts` starts.
class Tasks {
public:
    Tasks(int n, int starts) : n(n), starts(starts) {}

    // The next task for work, with its start values in u; -1 when none is left.
    int take(const EmWork& work, std::vector<std::vector<double>>& u, bool stop)
    {
        int t = -1;
#pragma omp critical(zelka_tasks)
        if (next < n && !stop) {
            t = next++;
            u.resize(static_cast<std::size_t>(starts));
            for (std::vector<double>& s : u) work.draw_start(s);
        }
        return t;
    }

private:
    int n;
    int starts;
    int next = 0;
};

// Writes the output of tasks 0 .. n-1 in task order as they end: when a
// task ends, the thread that ended it writes it and every later one that
// has ended, up to the first still running. write(t) returns false to stop
// the writing there (a failed fit): no later task is written.
template <class Write>
class InOrder {
public:
    InOrder(int n, Write write) : ended(static_cast<std::size_t>(n), 0), write(write) {}

    void end(int t)
    {
#pragma omp critical(zelka_in_order)
        {
            ended[t] = 1;
            while (!halted && next < ended.size() && ended[next]) {
                if (!write(static_cast<int>(next))) halted = true;
                ++next;
            }
        }
    }
    bool stopped()
    {
        bool s;
#pragma omp critical(zelka_in_order)
        s = halted;
        return s;
    }

private:
    std::vector<char> ended;
    std::size_t next = 0;
    bool halted = false;
    Write write;
};

double cells(const Data& data, const LCAParam& lp)
{
    return static_cast<double>(data.nunit) * data.nloci * lp.nclass;
}

// How many fits run side by side for `tasks` tasks: one per thread when the
// fits are small or the tasks many, else one (which splits its iterations
// over the threads). The choice only spreads the work: the sums it forms
// are the same either way.
int side_by_side(int tasks, double fitcells, int threads)
{
    if (threads < 2 || tasks < 2) return 1;
    if (fitcells < SMALL_FIT_CELLS || tasks >= 2 * threads) return std::min(threads, tasks);
    return 1;
}

// Runs worker(w) for w = 0 .. nwork-1 on threads of their own. A single
// worker runs on the calling thread, outside any parallel region, so that
// its fit can split its iterations over a pooled team of threads.
template <class Worker>
void run_workers(int nwork, Worker& worker)
{
    if (nwork < 2) {
        worker(0);
        return;
    }
#pragma omp parallel num_threads(nwork)
    worker(omp_get_thread_num());
}

std::vector<EmWork> make_works(const Param& par, const LCAParam& lp, const EmCodes& codes, const Data& data,
                               int nwork, int threads)
{
    std::vector<EmWork> works;
    works.reserve(static_cast<std::size_t>(nwork));
    for (int w = 0; w < nwork; ++w)
        works.emplace_back(par, lp, codes, data.unitclass, nwork > 1 ? 1 : threads);
    return works;
}

// N(P) and the estimated class of each individual: the first class with
// the largest posterior of the best repeat.
void finish(LCAParam& lp, const Data& data, const Output& out)
{
    // K - 1 priors and, per source, the free frequencies of each locus
    // (none at a locus without an observed allele).
    int freecodes = 0;
    for (int l = 0; l < data.nloci; ++l) freecodes += std::max(0, data.ncode[l] - 3);
    lp.npar = (lp.nclass - 1) + lp.nsource * freecodes;

    for (int i = 0; i < data.nind; ++i) {
        const int u = data.unit[i];
        int best = 1;
        for (int k = 2; k <= lp.nclass; ++k)
            if (out.posterior.data[k - 1][u] > out.posterior.data[best - 1][u]) best = k;
        lp.indclass[i] = best;
    }
}

void keep(const EmWork& work, const Best& best, Output& out)
{
    out.bestLL = static_cast<double>(best.LL);
    out.iterations = best.iterations;
    work.keep(best.estimates, out);
}

}  // namespace

void LCA(Param& par, LCAParam& lp, Data& data, Output& out)
{
    const bool trace = !par.min;
    const bool marks = !par.min && !par.distance;
    const int repeats = par.repeat;
    out.bestLL = 0.0;
    if (trace && par.verbose2 && !par.verbose3) write_convergence_heading(std::cout, par);

    const EmCodes codes(par, data);
    const int threads = omp_get_max_threads();
    const int nwork = side_by_side(repeats, cells(data, lp), threads);
    std::vector<EmWork> works = make_works(par, lp, codes, data, nwork, threads);
    std::vector<Best> best(static_cast<std::size_t>(nwork));
    std::vector<std::ostringstream> text(static_cast<std::size_t>(nwork));
    for (std::ostringstream& os : text) os.copyfmt(std::cout);

    // Each repeat's trace lines wait in texts until the repeats before it
    // are written.
    std::vector<std::string> texts(static_cast<std::size_t>(std::max(repeats, 0)));
    std::string failure;
    int last = 0;  // the work that ran the last repeat
    auto write = [&](int t) {
        std::cout << texts[t];
        texts[t].clear();
        texts[t].shrink_to_fit();
        if (marks) std::cerr << ((t + 1) % 5 == 0 ? "|" : "-");
        return true;
    };
    Tasks tasks(repeats, 1);
    InOrder<decltype(write)> in_order(repeats, write);

    auto worker = [&](int w) {
        EmWork& work = works[w];
        std::vector<std::vector<double>> u;
        for (int t; (t = tasks.take(work, u, false)) >= 0;) {
            text[w].str("");
            const Repeat r = run_repeat(par, work, u[0], data, trace ? &text[w] : nullptr);
            best[w].consider(work, r, t);
            if (t == 0) failure = r.failure;
            if (t == repeats - 1) last = w;
            texts[t] = text[w].str();
            in_order.end(t);
        }
    };
    run_workers(nwork, worker);
    if (marks) std::cerr << "*\n";
    if (repeats >= 1) works[last].store(lp);

    Best overall;
    for (const Best& b : best) overall.consider(b);
    if (!overall.found) {
        // The report's lines so far end without a line end (MIN writes none).
        if (!par.min) std::cout << "\n";
        error("The E-M fit failed: no repeat reached a finite log-likelihood; " + failure + ".");
    }
    keep(works[0], overall, out);
    finish(lp, data, out);
}

void LCA_each_alone(Param& par, LCAParam& lp, Data& data, Output& out,
                    const std::function<void(int i, double bestLL)>& line)
{
    const int nfit = data.nind;
    const EmCodes codes(par, data);
    const int threads = omp_get_max_threads();
    const int nwork = side_by_side(nfit, cells(data, lp), threads);
    std::vector<EmWork> works = make_works(par, lp, codes, data, nwork, threads);

    // Each fit's best log-likelihood, or why it failed.
    std::vector<double> bestLL(static_cast<std::size_t>(nfit), 0.0);
    std::vector<std::string> failure(static_cast<std::size_t>(nfit));
    int failed = -1;
    auto write = [&](int i) {
        if (!failure[i].empty()) {
            failed = i;
            return false;
        }
        line(i, bestLL[i]);
        return true;
    };
    Tasks tasks(nfit, par.repeat);
    InOrder<decltype(write)> in_order(nfit, write);
    Best lastfit;
    int last = 0;

    auto worker = [&](int w) {
        EmWork& work = works[w];
        std::vector<std::vector<double>> u;
        for (int i; (i = tasks.take(work, u, in_order.stopped())) >= 0;) {
            work.fix_alone(i);
            Best best;
            std::string why;
            for (int rep = 0; rep < par.repeat; ++rep) {
                const Repeat r = run_repeat(par, work, u[rep], data, nullptr);
                best.consider(work, r, rep);
                if (rep == 0) why = r.failure;
            }
            if (best.found) bestLL[i] = static_cast<double>(best.LL);
            else failure[i] = why.empty() ? "its log-likelihood is not a number" : why;
            if (i == nfit - 1) {
                last = w;
                lastfit = best;
            }
            in_order.end(i);
        }
    };
    run_workers(nwork, worker);
    if (failed >= 0) {
        std::cout << "\n";
        error("The E-M fit of the distance of individual " + data.id[failed] +
              " failed: no repeat reached a finite log-likelihood; " + failure[failed] + ".");
    }

    if (nfit < 1) return;
    for (int j = 0; j < nfit; ++j) data.unitclass[j] = j == nfit - 1 ? 2 : 1;
    works[last].store(lp);
    keep(works[last], lastfit, out);
    finish(lp, data, out);
}

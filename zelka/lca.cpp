// The E-M estimation: REPEAT repeats from random starts, each iterated until
// the log-likelihood changes by no more than TOL; the best repeat is kept in
// the Output. The arithmetic of an iteration lives in EmWork; here the
// repeats and fits are handed to threads and their output put in order.

#include "lca.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <iostream>
#include <mutex>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "crew.h"
#include "data.h"
#include "em_work.h"
#include "error.h"
#include "lcaparam.h"
#include "output.h"
#include "param.h"
#include "rounding_convergence.h"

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
// VERBOSE3) on os when that is given. It ends when the log-likelihood
// changes by no more than TOL, or when it can no longer change by more
// than its own rounding (a TOL below that would never be met).
Repeat run_repeat(const Param& par, EmWork& work, const std::vector<double>& u, const Data& data, std::ostream* os)
{
    Repeat r;
    work.start(u);
    long double change = 0.0L;
    RoundingConvergence rounding;
    do {
        ++r.iterations;
        const long double LLprev = r.LL;
        r.LL = work.iterate();
        change = LLprev - r.LL;
        // The frequencies that gave the first unit likelihood of 0 show why.
        if (!std::isfinite(r.LL) && r.failure.empty()) r.failure = failure_reason(work, data);
        if (os && par.verbose3) write_iteration(*os, par, work, r.LL, change);
        // A change that is not a number fails both tests and ends the repeat.
    } while ((change < -par.tol || change > par.tol) && !rounding.reached(r.LL));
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

    // Whether a finite LL of task t beats this one.
    bool beaten_by(long double otherLL, int t) const
    {
        return std::isfinite(otherLL) && (!found || otherLL > LL || (otherLL == LL && t < task));
    }
    void consider(const EmWork& work, const Repeat& r, int t)
    {
        if (!beaten_by(r.LL, t)) return;
        found = true;
        LL = r.LL;
        task = t;
        iterations = r.iterations;
        work.save(estimates);
    }
};

// The best of the threads' best repeats (none when none found one).
const Best* best_of(const std::vector<Best>& best)
{
    const Best* top = nullptr;
    for (const Best& b : best)
        if (b.found && (!top || top->beaten_by(b.LL, b.task))) top = &b;
    return top;
}

// Tasks 0 .. n-1 (repeats, or fits) handed to threads in order, and their
// output written in the same order as they end. The random start values of
// each task are drawn as it is handed out, so they come from the generator
// in the task order whatever thread takes the task; each task draws
// `starts` starts. A task is handed out only while it is fewer than
// `window` tasks ahead of the first one not yet written, so what waits to
// be written stays bounded whatever the number of tasks: the results of
// task t live in slot t % window until it is written.
class Tasks {
public:
    Tasks(int n, int starts, int window) : n(n), starts(starts), window(std::max(1, window)) {}

    int slots() const { return std::min(n, window); }
    int slot(int t) const { return t % window; }

    // The next task for work, with its start values in u; -1 when none is
    // left or the writing has stopped.
    int take(const EmWork& work, std::vector<std::vector<double>>& u)
    {
        std::unique_lock<std::mutex> lock(mutex);
        room.wait(lock, [&] { return halted || next >= n || next < written + window; });
        if (halted || next >= n) return -1;
        const int t = next++;
        u.resize(static_cast<std::size_t>(starts));
        for (std::vector<double>& s : u) work.draw_start(s);
        return t;
    }

    // Runs worker(w), each a loop of take and end, for w = 0 .. nwork - 1
    // on the crew. A worker that fails stops the handing out and the
    // writing, so that the others end after the task they run and nothing
    // is written after the failure; the crew then throws the failure.
    template <class Worker>
    void run(Crew& crew, int nwork, Worker& worker)
    {
        crew.run(nwork, [&](int w) {
            try {
                worker(w);
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex);
                halted = true;
                room.notify_all();
                throw;
            }
        });
    }

    // Task t has ended: the calling thread writes it and every later one
    // that has ended, up to the first still running, with write(t), which
    // returns false to stop the writing there (a failed fit): no later task
    // is written or handed out.
    template <class Write>
    void end(int t, Write& write)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (ended.empty()) ended.assign(static_cast<std::size_t>(slots()), 0);
        ended[static_cast<std::size_t>(slot(t))] = 1;
        while (!halted && written < next && ended[static_cast<std::size_t>(slot(written))]) {
            ended[static_cast<std::size_t>(slot(written))] = 0;
            if (!write(written)) halted = true;
            ++written;
        }
        room.notify_all();
    }

private:
    const int n;
    const int starts;
    const int window;
    int next = 0;
    int written = 0;
    bool halted = false;
    std::vector<char> ended;  // per slot
    std::mutex mutex;
    std::condition_variable room;
};

// Tasks in flight or waiting to be written, per thread.
const int WINDOW_PER_THREAD = 64;

// How `tasks` tasks of the model lp on nind individuals at nloci loci are
// shared out: how many fits run side by side (one per thread when the fits
// are small or the tasks many, else one, which splits its iterations over
// the threads), and the members of the crew that runs them (all the
// threads, those without a fit of their own helping the others; or, for
// one fit, as many as its iterations split over). The choice only spreads
// the work: the sums it forms are the same either way. It counts
// individuals, not units, so that the set-up's check of the storage makes
// the same choice.
struct Sharing {
    int fits;
    int members;
};
Sharing sharing(int tasks, int nind, int nloci, const LCAParam& lp, int threads)
{
    const double fitcells = static_cast<double>(nind) * nloci * lp.nclass;
    if (threads >= 2 && tasks >= 2 && (fitcells < SMALL_FIT_CELLS || tasks >= 2 * threads))
        return {std::min(threads, tasks), threads};
    return {1, EmWork::team_size(nind, nloci, lp.nclass, threads)};
}

// The fits that run `tasks` tasks on the data, shared out as above: the
// codes they all read, the crew of threads that runs them, one set of
// scratch arrays per thread, and one fit per worker (works[w] is worker
// w's). The fits hold on to the rest, so the whole stays where it is made.
struct SideBySide {
    SideBySide(const Param& par, const LCAParam& lp, const Data& data, int tasks)
        : codes(par, data),
          shared(sharing(tasks, data.nind, data.nloci, lp, Crew::available_threads())),
          crew(shared.members),
          scratches(crew.size())
    {
        // One fit and the calling thread's scratch arrays are what the run
        // cannot do without. More members and fits only share the work out
        // (the output is the same), so when the storage for them runs out
        // the run goes on with those it has.
        works.reserve(static_cast<std::size_t>(shared.fits));
        works.emplace_back(par, lp, codes, data.unitclass, crew, scratches);
        crew.limit(scratches.members());
        try {
            while (static_cast<int>(works.size()) < shared.fits)
                works.emplace_back(par, lp, codes, data.unitclass, crew, scratches);
        } catch (const std::bad_alloc&) {
        }
    }

    const EmCodes codes;
    const Sharing shared;
    Crew crew;
    EmWork::Scratches scratches;
    std::vector<EmWork> works;
};

// N(P) and the estimated class of each individual: the first class with
// the largest posterior of the best repeat.
void finish(LCAParam& lp, const Data& data, const Output& out)
{
    // K - 1 priors and, per source, the free frequencies of each locus
    // (none at a locus without an observed allele).
    // In 64 bits: sources x free codes can pass the range of an int.
    std::int64_t freecodes = 0;
    for (int l = 0; l < data.nloci; ++l) freecodes += std::max(0, data.ncode[l] - 3);
    lp.npar = (lp.nclass - 1) + static_cast<std::int64_t>(lp.nsource) * freecodes;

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

LCAStorage LCA_storage(const Param& par, const LCAParam& lp)
{
    LCAStorage s;
    const double N = par.nind;
    const double L = par.nloci;
    const double C = std::max(par.allele, 2);
    const int kmax = std::min(lp.nclass, lp.npure + static_cast<int>(lp.nadmix1));
    const int rowmax = lp.nauto > 0 ? std::min(lp.level, lp.nauto) : 2;
    const EmWork::Storage fit = EmWork::storage_bytes(
        N, L, C, lp.nclass, lp.nsource, kmax, EmWork::mix_terms(lp.nclass, lp.nsource, kmax, lp.npure, rowmax));
    const Sharing shared =
        sharing(par.distance ? par.nind : par.repeat, par.nind, par.nloci, lp, Crew::available_threads());
    s.codes = EmCodes::storage_bytes(N, L, C);
    s.fit = fit.fit;
    s.coefficients = fit.coefficients;
    s.thread = fit.thread - fit.coefficients;
    s.fits = shared.fits;
    s.threads = shared.members;
    return s;
}

void LCA(const Param& par, LCAParam& lp, const Data& data, Output& out)
{
    const bool trace = !par.min;
    const bool marks = !par.min && !par.distance;
    const int repeats = std::max(par.repeat, 0);
    out.bestLL = 0.0;
    if (trace && par.verbose2 && !par.verbose3) write_convergence_heading(std::cout, par);

    SideBySide fits(par, lp, data, repeats);
    std::vector<EmWork>& works = fits.works;
    const int nwork = static_cast<int>(works.size());
    std::vector<Best> best(static_cast<std::size_t>(nwork));
    std::vector<std::ostringstream> text(static_cast<std::size_t>(nwork));
    for (std::ostringstream& os : text) os.copyfmt(std::cout);

    // Each repeat's trace lines wait in its slot until the repeats before
    // it are written.
    Tasks tasks(repeats, 1, WINDOW_PER_THREAD * nwork);
    std::vector<std::string> texts(static_cast<std::size_t>(tasks.slots()));
    std::string failure;
    int last = 0;  // the work that ran the last repeat
    auto write = [&](int t) {
        std::string& slot = texts[static_cast<std::size_t>(tasks.slot(t))];
        std::cout << slot;
        slot.clear();
        // After the mark, whose stream flushes standard output first.
        if (marks) {
            std::cerr << ((t + 1) % 5 == 0 ? "|" : "-");
            note_open_line_on_stderr(true);
        }
        check_written(std::cout);
        return true;
    };

    auto worker = [&](int w) {
        EmWork& work = works[w];
        std::vector<std::vector<double>> u;
        for (int t; (t = tasks.take(work, u)) >= 0;) {
            text[w].str("");
            const Repeat r = run_repeat(par, work, u[0], data, trace ? &text[w] : nullptr);
            // A string stream that could not grow has lost a line.
            if (text[w].bad()) throw std::bad_alloc();
            best[w].consider(work, r, t);
            if (t == 0) failure = r.failure;
            if (t == repeats - 1) last = w;
            texts[static_cast<std::size_t>(tasks.slot(t))] = text[w].str();
            tasks.end(t, write);
        }
    };
    tasks.run(fits.crew, nwork, worker);
    if (marks) {
        std::cerr << "*\n";
        note_open_line_on_stderr(false);
    }
    if (repeats >= 1) works[last].store(lp);

    const Best* overall = best_of(best);
    if (!overall) {
        // The report's lines so far end without a line end (MIN writes none).
        if (!par.min) std::cout << "\n";
        error("The E-M fit failed: no repeat reached a finite log-likelihood; " + failure + ".");
    }
    keep(works[0], *overall, out);
    finish(lp, data, out);
}

void LCA_each_alone(const Param& par, LCAParam& lp, Data& data, Output& out,
                    const std::function<void(int i, double bestLL)>& line)
{
    const int nfit = data.nind;
    SideBySide fits(par, lp, data, nfit);
    std::vector<EmWork>& works = fits.works;
    const int nwork = static_cast<int>(works.size());

    // Each fit's best log-likelihood, or why it failed, in its slot until
    // it is written.
    Tasks tasks(nfit, par.repeat, WINDOW_PER_THREAD * nwork);
    std::vector<double> bestLL(static_cast<std::size_t>(tasks.slots()), 0.0);
    std::vector<std::string> failure(static_cast<std::size_t>(tasks.slots()));
    int failed = -1;
    std::string why_failed;
    auto write = [&](int i) {
        const auto at = static_cast<std::size_t>(tasks.slot(i));
        if (!failure[at].empty()) {
            failed = i;
            why_failed = failure[at];
            return false;
        }
        line(i, bestLL[at]);
        return true;
    };
    Best lastfit;
    int last = 0;

    auto worker = [&](int w) {
        EmWork& work = works[w];
        std::vector<std::vector<double>> u;
        for (int i; (i = tasks.take(work, u)) >= 0;) {
            work.fix_alone(i);
            Best best;
            std::string why;
            for (int rep = 0; rep < par.repeat; ++rep) {
                const Repeat r = run_repeat(par, work, u[rep], data, nullptr);
                best.consider(work, r, rep);
                if (rep == 0) why = r.failure;
            }
            const auto at = static_cast<std::size_t>(tasks.slot(i));
            bestLL[at] = best.found ? static_cast<double>(best.LL) : 0.0;
            failure[at] = best.found ? "" : why.empty() ? "its log-likelihood is not a number" : why;
            if (i == nfit - 1) {
                last = w;
                lastfit = best;
            }
            tasks.end(i, write);
        }
    };
    tasks.run(fits.crew, nwork, worker);
    if (failed >= 0) {
        std::cout << "\n";
        error("The E-M fit of the distance of individual " + data.id[failed] +
              " failed: no repeat reached a finite log-likelihood; " + why_failed + ".");
    }

    if (nfit < 1) return;
    for (int j = 0; j < nfit; ++j) data.unitclass[j] = j == nfit - 1 ? 2 : 1;
    works[last].store(lp);
    keep(works[last], lastfit, out);
    finish(lp, data, out);
}

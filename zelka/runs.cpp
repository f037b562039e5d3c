// The run sequences that follow the set-up: the normal run with its full
// report (or the one line of a minimal run), and the distance run.

#include "runs.h"

#include <cstdlib>
#include <iostream>

#include "data.h"
#include "error.h"
#include "lca.h"
#include "lcaparam.h"
#include "output.h"
#include "param.h"

void normal_run(const Param& par, LCAParam& lp, const Data& data)
{
    Output out(par, lp);
    if (!par.min) {
        out.basic(par, lp, data);
        out.data(par, data);
    }
    LCA(par, lp, data, out);
    if (par.min) {
        out.minimal(par, lp);
        return;
    }
    out.estimates(par, lp, data);
    if (par.entropy) out.entropy(par, lp, data);
    if (par.locinfo) out.locinfo(par, lp, data);
    if (par.cslocinfo) out.cslocinfo(par, lp, data);
    out.distance(par, lp, data);
}

namespace {

// Gives the model npure pure classes, one source each, and nothing else,
// and sizes its storage for them.
void set_pure_model(Param& par, LCAParam& lp, Data& data, int npure)
{
    lp.free_storage();
    lp.npure = npure;
    lp.nclass = npure;
    lp.nsource = npure;
    lp.nauto = 0;
    lp.nadmix1 = 0.0f;
    lp.na1pair = 0;
    lp.na2pair = 0;
    par.get_storage(lp, data);
    lp.make_admix();
}

}  // namespace

void distance_run(Param& par, LCAParam& lp, Data& data)
{
    // Every individual must be a genotype unit of its own.
    if (par.group) error("Cannot group genoptyes in DISTANCE mode.");

    {
        // The single-class fit.
        par.verbose1 = true;
        par.verbose2 = false;
        par.verbose3 = false;
        par.min = false;
        par.repeat = 1;
        set_pure_model(par, lp, data, 1);
        par.fix2class = false;
        Output single(par, lp);
        LCA(par, lp, data, single);

        // The two-class fits: each individual alone in class 2.
        par.verbose1 = false;
        par.verbose2 = false;
        par.verbose3 = false;
        set_pure_model(par, lp, data, 2);
        par.fix2class = true;
        Output pair(par, lp);
        report_line("D", par.tag) << " Individual distance measures";
        report_line("D", par.tag) << "\tID\tD(i)";
        // The fits run side by side; their lines come in individual order.
        LCA_each_alone(par, lp, data, pair, [&](int i, double bestLL) {
            report_line("D", par.tag) << "\t" << data.id[i] << "\t" << bestLL - single.bestLL;
            check_written(std::cout);
        });
    }
    std::cout << "\n";
    std::exit(output_status(0));
}

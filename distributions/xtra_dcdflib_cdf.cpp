// The entry points of the distribution library: for each of eleven
// distributions, any one quantity from the others. which = 1 gives the two
// tails from the cumulative routine; the other values give the variate or a
// parameter, by a closed form (normal, gamma) or by one of the two searches.
// Bad arguments and failed searches come back through status and bound.

#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "dcdflib_internal.h"

namespace {

// ---- Argument checks -----------------------------------------------------------

// The largest double below 1: 1 - 1e-16 rounds to it.
const double one = 1.0e0 - 1.0e-16;

// Ranges of the argument tests. A test fails only when its comparison holds,
// so a NaN passes every test.
enum class Range {
    unit,            // [0, 1]
    unit_open_left,  // (0, 1]
    below_one,       // [0, one]
    positive,        // > 0
    nonnegative,     // >= 0
};

// Tests argument number `arg` (which is argument 1); on failure status -arg
// and bound the limit crossed.
bool out_of_range(double v, Range range, int arg, int* status, double* bound)
{
    bool below = false, above = false;
    double upper = 1.0;
    switch (range) {
    case Range::unit:
        below = v < 0.0;
        above = v > 1.0;
        break;
    case Range::unit_open_left:
        below = v <= 0.0;
        above = v > 1.0;
        break;
    case Range::below_one:
        below = v < 0.0;
        above = v > one;
        upper = one;
        break;
    case Range::positive:
        below = v <= 0.0;
        break;
    case Range::nonnegative:
        below = v < 0.0;
        break;
    }
    if (!below && !above)
        return false;
    *status = -arg;
    *bound = below ? 0.0 : upper;
    return true;
}

// One argument test: the value, its range, its argument number and the
// `which` values that compute it (and so skip the test), as a bit set.
struct Check {
    double value;
    Range range;
    int arg;
    unsigned computed_by;
};

constexpr unsigned by(int which) { return 1u << which; }

// The tests in order, stopping at the first failure.
bool rejected(int which, std::initializer_list<Check> checks, int* status, double* bound)
{
    for (const Check& c : checks)
        if (!(c.computed_by & by(which)) && out_of_range(c.value, c.range, c.arg, status, bound))
            return true;
    return false;
}

bool which_out_of_range(int which, int largest, int* status, double* bound)
{
    if (which >= 1 && which <= largest)
        return false;
    *status = -1;
    *bound = which < 1 ? 1.0 : largest;
    return true;
}

// Sum test of a pair that must add to 1 (p and q: code 3; x and y or pr and
// ompr: code 4).
bool sum_not_one(double first, double second, int code, int* status, double* bound)
{
    int i = 1;
    const double sum = first + second;
    if (!(std::fabs(sum - 0.5 - 0.5) > 3.0 * spmpar(&i)))
        return false;
    *status = code;
    *bound = sum < 0.0 ? 0.0 : 1.0;
    return true;
}

// ---- Searches --------------------------------------------------------------------

// The tail a search matches and its target: the lower one (cum = p) when p <=
// q, else the upper one (ccum = q). When the cumulative routine runs on the
// incomplete gamma ratio, its error (the lower tail 2) ends the search.
struct Target {
    bool lower;
    double p, q;
    bool gamma_error_ends = false;
};

Target tail_of(double p, double q) { return {p <= q, p, q}; }

struct Tails {
    double cum = 0, ccum = 0;
};

// Evaluates the cumulative routine through `tails` and turns it into the
// function value of the search; false on the incomplete gamma error.
template <class Cumulative>
bool evaluate(const Target& target, Cumulative& tails, double* fx)
{
    const Tails t = tails();
    if (target.gamma_error_ends && t.cum > 1.5)
        return false;
    *fx = target.lower ? t.cum - target.p : t.ccum - target.q;
    return true;
}

// Step-out search for *value in [small, big] from `start`, moved into the
// range when it lies outside it (or is not a number). status 0 with the
// answer in *value; 1 or 2 with the range end in bound when the answer lies
// beyond it; 10 on the incomplete gamma error.
template <class Cumulative>
void search_value(double* value, double start, double small, double big, const Target& target,
                  Cumulative tails, int* status, double* bound)
{
    if (!(start >= small))
        start = small;
    else if (start > big)
        start = big;
    *value = start;
    double absstp = 0.5, relstp = 0.5, stpmul = 5.0, abstol = 1.0e-50, reltol = 1.0e-8;
    dstinv(&small, &big, &absstp, &relstp, &stpmul, &abstol, &reltol);
    double fx = 0.0;
    unsigned long qleft = 1, qhi = 0;
    *status = 0;
    dinvr(status, value, &fx, &qleft, &qhi);
    while (*status == 1) {
        if (!evaluate(target, tails, &fx)) {
            *status = 10;
            return;
        }
        dinvr(status, value, &fx, &qleft, &qhi);
    }
    if (*status == -1) {
        *status = qleft ? 1 : 2;
        *bound = qleft ? small : big;
    }
}

// Zero-finder search on a pair of probabilities that add to 1 (x and y, pr
// and ompr): on the first member when the lower tail is matched, else on the
// second, its partner kept at 1 minus it. status 0 with the pair holding the
// last point asked for; 1 (bound 0) or 2 (bound 1) when the answer lies
// beyond [0, 1]. A failure without a direction (no sign change in the final
// bracket, from function values that are not numbers) reports 1.
template <class Cumulative>
void search_pair(double* first, double* second, const Target& target, Cumulative tails,
                 int* status, double* bound)
{
    double* member = target.lower ? first : second;
    double* partner = target.lower ? second : first;
    double zero = 0.0, unit = 1.0, abstol = 1.0e-50, reltol = 1.0e-8;
    dstzr(&zero, &unit, &abstol, &reltol);
    double fx = 0.0, xlo = 0.0, xhi = 0.0;
    unsigned long qleft = 1, qhi = 0;
    *status = 0;
    dzror(status, member, &fx, &xlo, &xhi, &qleft, &qhi);
    *partner = 1.0 - *member;
    while (*status == 1) {
        evaluate(target, tails, &fx);
        dzror(status, member, &fx, &xlo, &xhi, &qleft, &qhi);
        *partner = 1.0 - *member;
    }
    if (*status == -1) {
        *status = qleft ? 1 : 2;
        *bound = qleft ? 0.0 : 1.0;
    }
}

// Stores a parameter from a closed form that must be positive and finite;
// otherwise status 1 with bound 0 (at or below 0, or not a number) or 2 with
// bound the largest double (overflow), and nothing stored.
void store_positive(double value, double* target, int* status, double* bound)
{
    if (value > 0.0 && value <= DBL_MAX) {
        *target = value;
        *status = 0;
    } else if (value > 0.0) {
        *status = 2;
        *bound = DBL_MAX;
    } else {
        *status = 1;
        *bound = 0.0;
    }
}

// Stores the tails of which = 1.
void store_tails(const Tails& t, double* p, double* q, int* status)
{
    *p = t.cum;
    *q = t.ccum;
    *status = 0;
}

// which = 1 on the incomplete gamma ratio: status 10 and nothing stored when
// it signals its error.
void store_gamma_tails(const Tails& t, double* p, double* q, int* status)
{
    if (t.cum > 1.5)
        *status = 10;
    else
        store_tails(t, p, q, status);
}

const double tiny = 1.0e-300;
const double vast = 1.0e300;

}  // namespace

// ---- Beta ----------------------------------------------------------------------

void cdfbet(int* which, double* p, double* q, double* x, double* y, double* a, double* b,
            int* status, double* bound)
{
    if (which_out_of_range(*which, 4, status, bound) ||
        rejected(*which,
                 {{*p, Range::unit, 2, by(1)},
                  {*q, Range::unit, 3, by(1)},
                  {*x, Range::unit, 4, by(2)},
                  {*y, Range::unit, 5, by(2)},
                  {*a, Range::positive, 6, by(3)},
                  {*b, Range::positive, 7, by(4)}},
                 status, bound) ||
        (*which != 1 && sum_not_one(*p, *q, 3, status, bound)) ||
        (*which != 2 && sum_not_one(*x, *y, 4, status, bound)))
        return;

    auto tails = [=] {
        Tails t;
        cumbet(x, y, a, b, &t.cum, &t.ccum);
        return t;
    };
    switch (*which) {
    case 1:
        store_tails(tails(), p, q, status);
        return;
    case 2:
        search_pair(x, y, tail_of(*p, *q), tails, status, bound);
        return;
    case 3:
        search_value(a, 5.0, tiny, vast, tail_of(*p, *q), tails, status, bound);
        return;
    default:
        search_value(b, 5.0, tiny, vast, tail_of(*p, *q), tails, status, bound);
        return;
    }
}

// ---- Binomial --------------------------------------------------------------------

void cdfbin(int* which, double* p, double* q, double* s, double* xn, double* pr, double* ompr,
            int* status, double* bound)
{
    // xn is tested before s, and s against xn unless xn is computed.
    if (which_out_of_range(*which, 4, status, bound) ||
        rejected(*which,
                 {{*p, Range::unit, 2, by(1)},
                  {*q, Range::unit, 3, by(1)},
                  {*xn, Range::positive, 5, by(3)},
                  {*s, Range::nonnegative, 4, by(2)}},
                 status, bound))
        return;
    if (*which != 2 && *which != 3 && *s > *xn) {
        *status = -4;
        *bound = *xn;
        return;
    }
    if (rejected(*which, {{*pr, Range::unit, 6, by(4)}, {*ompr, Range::unit, 7, by(4)}}, status,
                 bound) ||
        (*which != 1 && sum_not_one(*p, *q, 3, status, bound)) ||
        (*which != 4 && sum_not_one(*pr, *ompr, 4, status, bound)))
        return;

    auto tails = [=] {
        Tails t;
        cumbin(s, xn, pr, ompr, &t.cum, &t.ccum);
        return t;
    };
    switch (*which) {
    case 1:
        store_tails(tails(), p, q, status);
        return;
    case 2:
        search_value(s, 5.0, 0.0, *xn, tail_of(*p, *q), tails, status, bound);
        return;
    case 3:
        search_value(xn, 5.0, tiny, vast, tail_of(*p, *q), tails, status, bound);
        return;
    default:
        search_pair(pr, ompr, tail_of(*p, *q), tails, status, bound);
        return;
    }
}

// ---- Chi-square --------------------------------------------------------------------

void cdfchi(int* which, double* p, double* q, double* x, double* df, int* status, double* bound)
{
    if (which_out_of_range(*which, 3, status, bound) ||
        rejected(*which,
                 {{*p, Range::unit, 2, by(1)},
                  {*q, Range::unit_open_left, 3, by(1)},
                  {*x, Range::nonnegative, 4, by(2)},
                  {*df, Range::positive, 5, by(3)}},
                 status, bound) ||
        (*which != 1 && sum_not_one(*p, *q, 3, status, bound)))
        return;

    auto tails = [=] {
        Tails t;
        cumchi(x, df, &t.cum, &t.ccum);
        return t;
    };
    if (*which == 1) {
        store_gamma_tails(tails(), p, q, status);
        return;
    }
    Target target = tail_of(*p, *q);
    target.gamma_error_ends = true;
    if (*which == 2)
        search_value(x, 5.0, 0.0, vast, target, tails, status, bound);
    else
        search_value(df, 5.0, tiny, vast, target, tails, status, bound);
}

// ---- Noncentral chi-square ---------------------------------------------------------

void cdfchn(int* which, double* p, double* q, double* x, double* df, double* pnonc, int* status,
            double* bound)
{
    // q is neither tested nor read.
    if (which_out_of_range(*which, 4, status, bound) ||
        rejected(*which,
                 {{*p, Range::below_one, 2, by(1)},
                  {*x, Range::nonnegative, 4, by(2)},
                  {*df, Range::positive, 5, by(3)},
                  {*pnonc, Range::nonnegative, 6, by(4)}},
                 status, bound))
        return;

    auto tails = [=] {
        Tails t;
        cumchn(x, df, pnonc, &t.cum, &t.ccum);
        return t;
    };
    // The series gives the upper tail as 1 minus the lower: match the lower.
    const Target target = {true, *p, *q};
    switch (*which) {
    case 1:
        store_tails(tails(), p, q, status);
        return;
    case 2:
        search_value(x, 5.0, 0.0, vast, target, tails, status, bound);
        return;
    case 3:
        search_value(df, 5.0, tiny, vast, target, tails, status, bound);
        return;
    default:
        search_value(pnonc, 5.0, 0.0, 1.0e4, target, tails, status, bound);
        return;
    }
}

// ---- F -------------------------------------------------------------------------------

void cdff(int* which, double* p, double* q, double* f, double* dfn, double* dfd, int* status,
          double* bound)
{
    if (which_out_of_range(*which, 4, status, bound) ||
        rejected(*which,
                 {{*p, Range::unit, 2, by(1)},
                  {*q, Range::unit_open_left, 3, by(1)},
                  {*f, Range::nonnegative, 4, by(2)},
                  {*dfn, Range::positive, 5, by(3)},
                  {*dfd, Range::positive, 6, by(4)}},
                 status, bound) ||
        (*which != 1 && sum_not_one(*p, *q, 3, status, bound)))
        return;

    auto tails = [=] {
        Tails t;
        cumf(f, dfn, dfd, &t.cum, &t.ccum);
        return t;
    };
    switch (*which) {
    case 1:
        store_tails(tails(), p, q, status);
        return;
    case 2:
        search_value(f, 5.0, 0.0, vast, tail_of(*p, *q), tails, status, bound);
        return;
    case 3:
        search_value(dfn, 5.0, tiny, vast, tail_of(*p, *q), tails, status, bound);
        return;
    default:
        search_value(dfd, 5.0, tiny, vast, tail_of(*p, *q), tails, status, bound);
        return;
    }
}

// ---- Noncentral F --------------------------------------------------------------------

void cdffnc(int* which, double* p, double* q, double* f, double* dfn, double* dfd, double* pnonc,
            int* status, double* bound)
{
    // q is neither tested nor read.
    if (which_out_of_range(*which, 5, status, bound) ||
        rejected(*which,
                 {{*p, Range::below_one, 2, by(1)},
                  {*f, Range::nonnegative, 4, by(2)},
                  {*dfn, Range::positive, 5, by(3)},
                  {*dfd, Range::positive, 6, by(4)},
                  {*pnonc, Range::nonnegative, 7, by(5)}},
                 status, bound))
        return;

    auto tails = [=] {
        Tails t;
        cumfnc(f, dfn, dfd, pnonc, &t.cum, &t.ccum);
        return t;
    };
    // As for the noncentral chi-square: the lower tail is the one computed.
    const Target target = {true, *p, *q};
    switch (*which) {
    case 1:
        store_tails(tails(), p, q, status);
        return;
    case 2:
        search_value(f, 5.0, 0.0, vast, target, tails, status, bound);
        return;
    case 3:
        search_value(dfn, 5.0, tiny, vast, target, tails, status, bound);
        return;
    case 4:
        search_value(dfd, 5.0, tiny, vast, target, tails, status, bound);
        return;
    default:
        search_value(pnonc, 5.0, 0.0, 1.0e4, target, tails, status, bound);
        return;
    }
}

// ---- Gamma ----------------------------------------------------------------------------

void cdfgam(int* which, double* p, double* q, double* x, double* shape, double* scale,
            int* status, double* bound)
{
    if (which_out_of_range(*which, 4, status, bound) ||
        rejected(*which,
                 {{*p, Range::unit, 2, by(1)},
                  {*q, Range::unit_open_left, 3, by(1)},
                  {*x, Range::nonnegative, 4, by(2)},
                  {*shape, Range::positive, 5, by(3)},
                  {*scale, Range::positive, 6, by(4)}},
                 status, bound) ||
        (*which != 1 && sum_not_one(*p, *q, 3, status, bound)))
        return;

    auto tails = [=] {
        Tails t;
        double xscale = *x * *scale;
        cumgam(&xscale, shape, &t.cum, &t.ccum);
        return t;
    };
    if (*which == 1) {
        store_gamma_tails(tails(), p, q, status);
        return;
    }
    if (*which == 3) {
        Target target = tail_of(*p, *q);
        target.gamma_error_ends = true;
        search_value(shape, 5.0, tiny, vast, target, tails, status, bound);
        return;
    }
    // The quantile of the unit-scale distribution, without a start value.
    double xx = 0.0, no_start = -1.0;
    int ierr = 0;
    gaminv(shape, &xx, &no_start, p, q, &ierr);
    if (ierr < 0) {
        *status = 10;
        return;
    }
    if (*which == 2) {
        *x = xx / *scale;
        *status = 0;
    } else {
        store_positive(xx / *x, scale, status, bound);
    }
}

// ---- Negative binomial -------------------------------------------------------------

void cdfnbn(int* which, double* p, double* q, double* s, double* xn, double* pr, double* ompr,
            int* status, double* bound)
{
    if (which_out_of_range(*which, 4, status, bound) ||
        rejected(*which,
                 {{*p, Range::unit, 2, by(1)},
                  {*q, Range::unit_open_left, 3, by(1)},
                  {*s, Range::nonnegative, 4, by(2)},
                  {*xn, Range::nonnegative, 5, by(3)},
                  {*pr, Range::unit, 6, by(4)},
                  {*ompr, Range::unit, 7, by(4)}},
                 status, bound) ||
        (*which != 1 && sum_not_one(*p, *q, 3, status, bound)) ||
        (*which != 4 && sum_not_one(*pr, *ompr, 4, status, bound)))
        return;

    auto tails = [=] {
        Tails t;
        cumnbn(s, xn, pr, ompr, &t.cum, &t.ccum);
        return t;
    };
    switch (*which) {
    case 1:
        store_tails(tails(), p, q, status);
        return;
    case 2:
        search_value(s, 5.0, 0.0, vast, tail_of(*p, *q), tails, status, bound);
        return;
    case 3:
        search_value(xn, 5.0, 0.0, vast, tail_of(*p, *q), tails, status, bound);
        return;
    default:
        search_pair(pr, ompr, tail_of(*p, *q), tails, status, bound);
        return;
    }
}

// ---- Normal ------------------------------------------------------------------------------

void cdfnor(int* which, double* p, double* q, double* x, double* mean, double* sd, int* status,
            double* bound)
{
    *status = 0;
    // x and mean are not tested; sd after the sum test.
    if (which_out_of_range(*which, 4, status, bound) ||
        rejected(*which,
                 {{*p, Range::unit_open_left, 2, by(1)},
                  {*q, Range::unit_open_left, 3, by(1)}},
                 status, bound) ||
        (*which != 1 && sum_not_one(*p, *q, 3, status, bound)) ||
        rejected(*which, {{*sd, Range::positive, 6, by(4)}}, status, bound))
        return;

    if (*which == 1) {
        double z = (*x - *mean) / *sd;
        Tails t;
        cumnor(&z, &t.cum, &t.ccum);
        store_tails(t, p, q, status);
        return;
    }
    // Both tails one half: the standardized variate is 0, and no finite
    // standard deviation gives it unless x = mean (when every one does).
    if (*which == 4 && *p >= 0.5 && *q >= 0.5) {
        *status = 2;
        *bound = DBL_MAX;
        return;
    }
    const double z = dinvnr(p, q);
    switch (*which) {
    case 2:
        *x = *sd * z + *mean;
        break;
    case 3:
        *mean = *x - *sd * z;
        break;
    default:
        store_positive((*x - *mean) / z, sd, status, bound);
        break;
    }
}

// ---- Poisson -------------------------------------------------------------------------------

void cdfpoi(int* which, double* p, double* q, double* s, double* xlam, int* status,
            double* bound)
{
    if (which_out_of_range(*which, 3, status, bound) ||
        rejected(*which,
                 {{*p, Range::unit, 2, by(1)},
                  {*q, Range::unit_open_left, 3, by(1)},
                  {*s, Range::nonnegative, 4, by(2)},
                  {*xlam, Range::nonnegative, 5, by(3)}},
                 status, bound) ||
        (*which != 1 && sum_not_one(*p, *q, 3, status, bound)))
        return;

    auto tails = [=] {
        Tails t;
        cumpoi(s, xlam, &t.cum, &t.ccum);
        return t;
    };
    switch (*which) {
    case 1:
        store_tails(tails(), p, q, status);
        return;
    case 2:
        search_value(s, 5.0, 0.0, vast, tail_of(*p, *q), tails, status, bound);
        return;
    default:
        search_value(xlam, 5.0, 0.0, vast, tail_of(*p, *q), tails, status, bound);
        return;
    }
}

// ---- Student t -------------------------------------------------------------------------------

void cdft(int* which, double* p, double* q, double* t, double* df, int* status, double* bound)
{
    // t is not tested.
    if (which_out_of_range(*which, 3, status, bound) ||
        rejected(*which,
                 {{*p, Range::unit_open_left, 2, by(1)},
                  {*q, Range::unit_open_left, 3, by(1)},
                  {*df, Range::positive, 5, by(3)}},
                 status, bound) ||
        (*which != 1 && sum_not_one(*p, *q, 3, status, bound)))
        return;

    auto tails = [=] {
        Tails r;
        cumt(t, df, &r.cum, &r.ccum);
        return r;
    };
    switch (*which) {
    case 1:
        store_tails(tails(), p, q, status);
        return;
    case 2:
        search_value(t, dt1(p, q, df), -vast, vast, tail_of(*p, *q), tails, status, bound);
        return;
    default:
        search_value(df, 5.0, tiny, 1.0e10, tail_of(*p, *q), tails, status, bound);
        return;
    }
}

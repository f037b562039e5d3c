// Cumulative distribution functions: for each distribution the lower tail
// `cum` (a value at or below the variate) and the upper tail `ccum`, each
// computed directly where the method allows so that a small tail keeps its
// relative accuracy. Most reduce to the incomplete beta or gamma ratio; the
// normal has its own rational approximations; the noncentral chi-square and
// F sum Poisson-weighted series outward from their largest term.

#include "dcdflib_internal.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

const double not_a_number = std::numeric_limits<double>::quiet_NaN();

// A sum below this at the centre of a noncentral series is negligible: the
// series' own stops (which end on the sum) no longer apply, and the sum is
// taken from its largest term instead (`sum_from_largest_term`).
const double negligible_sum = 1.0e-20;

// The index of the largest Poisson weight of a noncentral series: xnonc
// truncated toward zero in 64 bits, then 1 if it is 0. False when xnonc is
// too large for a 64-bit index (the series cannot be centred there).
bool central_index(double xnonc, std::int64_t* icent)
{
    static const double int64_limit = 9223372036854775808.0;  // 2^63
    if (!(xnonc < int64_limit))
        return false;
    *icent = xnonc < 1.0 ? 0 : static_cast<std::int64_t>(xnonc);
    if (*icent == 0)
        *icent = 1;
    return true;
}

// ln(e^(-xnonc) xnonc^i / i!): the logarithm of a Poisson weight.
double log_poisson_weight(double xnonc, std::int64_t i)
{
    double T1 = static_cast<double>(i) + 1.0;
    return -xnonc + static_cast<double>(i) * std::log(xnonc) - alngam(&T1);
}

// e^(-xnonc) xnonc^icent / icent!: the Poisson weight at the centre.
double central_weight(double xnonc, std::int64_t icent)
{
    return std::exp(log_poisson_weight(xnonc, icent));
}

// The central lower tails F(a) that a noncentral series mixes, as functions
// of their shape a. Both obey F(a) = G(a) + F(a + 1), where G(a) is the
// closed-form fall and G(a + 1) = rho(a) G(a); `rho_bound(a)` bounds rho
// at every shape from a up, and `rho_falls` says whether rho never rises
// with a.

// Chi-square at x = 2y with 2a degrees of freedom: F(a) = P(a, y),
// G(a) = y^a e^(-y) / Gamma(a + 1), rho(a) = y / (a + 1).
struct GammaTails {
    explicit GammaTails(double y_) : y(y_), log_y(std::log(y_)) {}

    double y;
    double log_y;

    double log_g(double a) const
    {
        double T1 = a + 1.0;
        return a * log_y - y - alngam(&T1);
    }
    double rho(double a) const { return y / (a + 1.0); }
    double rho_bound(double a) const { return rho(a); }
    bool rho_falls() const { return true; }
    double tail(double a) const
    {
        double shape = a;
        double yy = y;
        double lower;
        double upper;
        cumgam(&yy, &shape, &lower, &upper);
        return lower;
    }
};

// Beta at x (y = 1 - x) with parameters a and b: F(a) = I_x(a, b),
// G(a) = x^a y^b / (a B(a, b)), rho(a) = (a + b) x / (a + 1), which falls
// toward x when b > 1 and rises toward it when b < 1. The logarithms come
// from the smaller of x and y, which carries all its digits: the other may
// have rounded to 1.
struct BetaTails {
    BetaTails(double x_, double y_, double b_)
        : x(x_), y(y_), b(b_), log_x(x <= y ? std::log(x) : std::log1p(-y)),
          log_y(x <= y ? std::log1p(-x) : std::log(y))
    {
    }

    double x;
    double y;
    double b;
    double log_x;
    double log_y;

    double log_g(double a) const
    {
        double aa = a;
        double bb = b;
        return a * log_x + b * log_y - std::log(a) - betaln(&aa, &bb);
    }
    double rho(double a) const { return (a + b) * x / (a + 1.0); }
    double rho_bound(double a) const { return fifdmax1(rho(a), x); }
    bool rho_falls() const { return b >= 1.0; }
    double tail(double a) const
    {
        double aa = a;
        double bb = b;
        double xx = x;
        double yy = y;
        double lower;
        double upper;
        int ierr;
        bratio(&aa, &bb, &xx, &yy, &lower, &upper, &ierr);
        return lower;
    }
};

// The Poisson mixture sum_i w_i F(a0 + i), w_i = e^(-xnonc) xnonc^i / i!,
// for a series whose sum at the centre is negligible. The terms that carry
// it may then lie far below the centre, near index 0, where the centre's
// recurrences reach only after a number of steps that grows with xnonc.
//
// Each term is written T_i = D_i N_i, with D_i = w_i G(a0 + i) in closed
// form and N_i = F(a0 + i) / G(a0 + i) = 1 + rho(a0 + i) N_(i+1) >= 1.
// D_(i+1) / D_i = xnonc rho(a0 + i) / (i + 1) falls with i, so D has one
// peak, found by bisection; the terms are kept relative to D there (so
// that neither they nor the sum underflow) and summed:
// 1. up from the peak, on D alone, to the first index t beyond which the
//    terms, bounded through N <= 1 / (1 - rho_bound) or through F <= 1,
//    are below `tol` of the term at the peak (and so of the sum);
// 2. N_t from F directly, once;
// 3. down from t with the recurrence for N, which only adds (the one that
//    runs upward subtracts and loses the digits of a small F), until the
//    terms still below are bounded below `tol` of the sum, or index 0.
// Below i the terms fall at least as fast as T_(i-1) / T_i where rho falls
// (the terms are then log-concave in i); where it rises N_i bounds the N
// below, and the fall of D from index 1 on bounds the rest. Work grows
// with the spread of the terms, about the square root of the peak's index.
template <class Tails>
double sum_from_largest_term(const Tails& tails, double a0, double xnonc, std::int64_t icent,
                             double tol)
{
    const auto shape = [a0](std::int64_t i) { return a0 + static_cast<double>(i); };
    // D_(i+1) / D_i.
    const auto rise = [&](std::int64_t i) {
        return xnonc / (static_cast<double>(i) + 1.0) * tails.rho(shape(i));
    };
    const auto log_d = [&](std::int64_t i) {
        return log_poisson_weight(xnonc, i) + tails.log_g(shape(i));
    };

    // The peak of D: the first index in [0, icent] where D stops rising.
    std::int64_t lo = 0;
    std::int64_t hi = icent;
    if (rise(hi) <= 1.0) {
        while (lo < hi) {
            const std::int64_t mid = lo + (hi - lo) / 2;
            if (rise(mid) <= 1.0)
                hi = mid;
            else
                lo = mid + 1;
        }
    } else {
        lo = hi;
    }
    const std::int64_t peak = lo;
    const double log_w_peak = log_poisson_weight(xnonc, peak);
    const double log_ref = log_w_peak + tails.log_g(shape(peak));
    if (std::isnan(log_ref))
        return not_a_number;
    if (log_ref == -std::numeric_limits<double>::infinity())
        return 0.0;

    // 1. Up to t, with e = D_t / D_peak. Two bounds end it: the one on D
    // and N above, and, since every F is at most 1, the Poisson weights
    // above t (log_w = ln(w_t / D_peak)), which serves where rho_bound
    // reaches 1 (x rounded to 1). It stops short of the subnormal doubles,
    // so that e keeps its digits for the way back down.
    std::int64_t t = peak;
    double e = 1.0;
    double log_w = log_w_peak - log_ref;
    const double log_tol = std::log(tol);
    for (;;) {
        const double rb = tails.rho_bound(shape(t));
        const double u = xnonc / (static_cast<double>(t) + 1.0);
        const double ub = u * rb;
        if (rb < 1.0 && ub < 1.0 && e / (1.0 - rb) * ub / (1.0 - ub) < tol)
            break;
        if (u < 1.0 && log_w + std::log(u / (1.0 - u)) < log_tol)
            break;
        const double e_next = e * rise(t);
        if (!(e_next >= DBL_MIN))
            break;  // the rest is below the normal doubles, or NaN
        e = e_next;
        log_w += std::log(u);
        ++t;
    }

    // 2. N_t from the tail itself; where that underflows, 1 (its least
    // value), an error that the recurrence shrinks by rho at each step down.
    double n = 1.0;
    const double f_t = tails.tail(shape(t));
    if (f_t >= DBL_MIN) {
        const double log_n = std::log(f_t) - tails.log_g(shape(t));
        if (std::isfinite(log_n))
            n = fifdmax1(1.0, std::exp(log_n));
    }

    // 3. Down from t.
    const double e_zero = tails.rho_falls() ? 0.0 : std::exp(log_d(0) - log_ref);
    double term = e * n;
    double sum = term;
    for (std::int64_t i = t; i > 0 && !std::isnan(sum); --i) {
        const double e_next = e / rise(i - 1);
        const double n_next = 1.0 + tails.rho(shape(i - 1)) * n;
        const double next = e_next * n_next;
        if (tails.rho_falls()) {
            const double q = next / term;
            if (q < 1.0 && term * q / (1.0 - q) < tol * sum)
                break;
        } else if (i >= 2) {
            const double q = e_next / e;
            if (q < 1.0 && n * (e * q / (1.0 - q) + e_zero) < tol * sum)
                break;
        }
        sum += next;
        term = next;
        e = e_next;
        n = n_next;
    }
    return std::exp(log_ref + std::log(sum));
}

// The beta arguments of an F value: x = prod / (dfd + prod) and
// y = dfd / (dfd + prod), with prod = dfn f. The smaller of the two is
// formed by division and the other as 1 minus it.
void f_to_beta(double prod, double dfd, double* x, double* y)
{
    const double dsum = dfd + prod;
    *y = dfd / dsum;
    if (*y > 0.5) {
        *x = prod / dsum;
        *y = 1.0 - *x;
    } else {
        *x = 1.0 - *y;
    }
}

}  // namespace

void cumbet(double* x, double* y, double* a, double* b, double* cum, double* ccum)
{
    if (*x <= 0.0) {
        *cum = 0.0;
        *ccum = 1.0;
        return;
    }
    if (*y <= 0.0) {
        *cum = 1.0;
        *ccum = 0.0;
        return;
    }
    int ierr;  // bad arguments are the callers' to check
    bratio(a, b, x, y, cum, ccum, &ierr);
}

void cumbin(double* s, double* xn, double* pr, double* ompr, double* cum, double* ccum)
{
    if (*s < *xn) {
        double T1 = *s + 1.0;
        double T2 = *xn - *s;
        // At most s successes means the (s+1)-th success comes after trial xn.
        cumbet(pr, ompr, &T1, &T2, ccum, cum);
        return;
    }
    *cum = 1.0;
    *ccum = 0.0;
}

void cumgam(double* x, double* a, double* cum, double* ccum)
{
    if (*x <= 0.0) {
        *cum = 0.0;
        *ccum = 1.0;
        return;
    }
    int finest = 0;
    gratio(a, x, cum, ccum, &finest);
}

void cumchi(double* x, double* df, double* cum, double* ccum)
{
    double a = *df * 0.5;
    double xx = *x * 0.5;
    cumgam(&xx, &a, cum, ccum);
}

void cumnbn(double* s, double* xn, double* pr, double* ompr, double* cum, double* ccum)
{
    double T1 = *s + 1.0;
    cumbet(pr, ompr, xn, &T1, cum, ccum);
}

void cumpoi(double* s, double* xlam, double* cum, double* ccum)
{
    double df = 2.0 * (*s + 1.0);
    double chi = 2.0 * *xlam;
    // At most s events by time 1 means the (s+1)-th arrives after it.
    cumchi(&chi, &df, ccum, cum);
}

void cumf(double* f, double* dfn, double* dfd, double* cum, double* ccum)
{
    if (*f <= 0.0) {
        *cum = 0.0;
        *ccum = 1.0;
        return;
    }
    // The F upper tail is the beta lower tail at dfd / (dfd + dfn f).
    double xx;
    double yy;
    f_to_beta(*dfn * *f, *dfd, &yy, &xx);
    double T1 = *dfd * 0.5;
    double T2 = *dfn * 0.5;
    int ierr;
    bratio(&T1, &T2, &xx, &yy, ccum, cum, &ierr);
}

namespace {

// The probability of a t value farther from 0 than t (and 1 minus it) when
// t^2 overflows. The beta argument r = df / (df + t^2) is then below
// 5.6e-309 df, and I_r(df/2, 1/2) is its leading term
// r^(df/2) / ((df/2) B(df/2, 1/2)), formed from logarithms with ln r =
// ln df - 2 ln |t|: the terms left out are smaller by a factor of about r,
// and the tail underflows to 0 unless df is below about 2.
void t_far_tail(double t, double df, double* a, double* oma)
{
    double half_df = 0.5 * df;
    double half = 0.5;
    const double log_r = std::log(df) - 2.0 * std::log(std::fabs(t));
    *a = std::exp(half_df * log_r - std::log(half_df) - betaln(&half_df, &half));
    *oma = 0.5 + (0.5 - *a);
}

}  // namespace

void cumt(double* t, double* df, double* cum, double* ccum)
{
    const double tt = *t * *t;
    double a;    // probability of |T| > |t|
    double oma;  // 1 - a
    if (std::isinf(tt) && std::isfinite(*t) && *df > 0.0 && std::isfinite(*df)) {
        t_far_tail(*t, *df, &a, &oma);
    } else {
        const double dfptt = *df + tt;
        double xx = *df / dfptt;
        double yy = tt / dfptt;
        double T1 = 0.5 * *df;
        double T2 = 0.5;
        cumbet(&xx, &yy, &T1, &T2, &a, &oma);
    }
    if (*t <= 0.0) {
        *cum = 0.5 * a;
        *ccum = oma + *cum;
    } else {
        *ccum = 0.5 * a;
        *cum = oma + *ccum;
    }
}

void cumnor(double* arg, double* result, double* ccum)
{
    static const double a[5] = {
        2.2352520354606839287e00, 1.6102823106855587881e02, 1.0676894854603709582e03,
        1.8154981253343561249e04, 6.5682337918207449113e-2};
    static const double b[4] = {
        4.7202581904688241870e01, 9.7609855173777669322e02, 1.0260932208618978205e04,
        4.5507789335026729956e04};
    static const double c[9] = {
        3.9894151208813466764e-1, 8.8831497943883759412e00, 9.3506656132177855979e01,
        5.9727027639480026226e02, 2.4945375852903726711e03, 6.8481904505362823326e03,
        1.1602651437647350124e04, 9.8427148383839780218e03, 1.0765576773720192317e-8};
    static const double d[8] = {
        2.2266688044328115691e01, 2.3538790178262499861e02, 1.5193775994075548050e03,
        6.4855582982667607550e03, 1.8615571640885098091e04, 3.4900952721145977266e04,
        3.8912003286093271411e04, 1.9685429676859990727e04};
    static const double p[6] = {
        2.1589853405795699e-1, 1.274011611602473639e-1, 2.2235277870649807e-2,
        1.421619193227893466e-3, 2.9112874951168792e-5, 2.307344176494017303e-2};
    static const double q[5] = {
        1.28426009614491121e00, 4.68238212480865118e-1, 6.59881378689285515e-2,
        3.78239633202758244e-3, 7.29751555083966205e-5};
    static const double sqrpi = 3.9894228040143267794e-1;
    static const double thrsh = 0.66291e0;
    static const double root32 = 5.656854248e0;
    static const double sixten = 1.60e0;
    // Beyond this |1.6 x| the split point does not fit a 32-bit int; the
    // tail there is far below the smallest normal number.
    static const double split_limit = 2147483648.0;  // 2^31

    int K1 = 1;
    const double eps = spmpar(&K1) * 0.5;
    int K2 = 2;
    const double min = spmpar(&K2);
    const double x = *arg;
    const double y = std::fabs(x);

    if (y <= thrsh) {
        // |x| <= 0.66291: odd rational function of x around 0.5.
        double xsq = 0.0;
        if (y > eps)
            xsq = x * x;
        double xnum = a[4] * xsq;
        double xden = xsq;
        for (int i = 0; i < 3; ++i) {
            xnum = (xnum + a[i]) * xsq;
            xden = (xden + b[i]) * xsq;
        }
        const double temp = x * (xnum + a[3]) / (xden + b[3]);
        *result = 0.5 + temp;
        *ccum = 0.5 - temp;
    } else {
        double r;
        if (y <= root32) {
            // 0.66291 < |x| <= sqrt(32): rational function times the density.
            double xnum = c[8] * y;
            double xden = y;
            for (int i = 0; i < 7; ++i) {
                xnum = (xnum + c[i]) * y;
                xden = (xden + d[i]) * y;
            }
            r = (xnum + c[7]) / (xden + d[7]);
            // exp(-y^2/2) as a product of two factors, the first exact in its
            // argument, so the rounding of y^2 does not spoil the tail.
            const double xsq = fifdint(y * sixten) / sixten;
            const double del = (y - xsq) * (y + xsq);
            r = std::exp(-xsq * xsq * 0.5) * std::exp(-del * 0.5) * r;
        } else if (std::fabs(x * sixten) >= split_limit) {
            r = 0.0;
        } else {
            // |x| > sqrt(32): asymptotic rational function in 1/x^2.
            double xsq = 1.0 / (x * x);
            double xnum = p[5] * xsq;
            double xden = xsq;
            for (int i = 0; i < 4; ++i) {
                xnum = (xnum + p[i]) * xsq;
                xden = (xden + q[i]) * xsq;
            }
            r = xsq * (xnum + p[4]) / (xden + q[4]);
            r = (sqrpi - r) / y;
            xsq = fifdint(x * sixten) / sixten;
            const double del = (x - xsq) * (x + xsq);
            r = std::exp(-xsq * xsq * 0.5) * std::exp(-del * 0.5) * r;
        }
        // r is the tail beyond |x|: the lower tail for negative x.
        if (x > 0.0) {
            *result = 1.0 - r;
            *ccum = r;
        } else {
            *result = r;
            *ccum = 1.0 - r;
        }
    }
    if (*result < min)
        *result = 0.0;
    if (*ccum < min)
        *ccum = 0.0;
}

void cumchn(double* x, double* df, double* pnonc, double* cum, double* ccum)
{
    static const double eps = 1.0e-5;
    static const long ntired = 1000;

    if (std::isnan(*x) || std::isnan(*df) || std::isnan(*pnonc)) {
        *cum = not_a_number;
        *ccum = not_a_number;
        return;
    }
    if (*x <= 0.0) {
        *cum = 0.0;
        *ccum = 1.0;
        return;
    }
    if (*pnonc <= 1.0e-10) {
        cumchi(x, df, cum, ccum);
        return;
    }
    std::int64_t icent = 0;
    if (!central_index(*pnonc / 2.0, &icent)) {
        *cum = not_a_number;
        *ccum = not_a_number;
        return;
    }
    const double xnonc = *pnonc / 2.0;
    const double chid2 = *x / 2.0;
    const double centwt = central_weight(xnonc, icent);

    // Central chi-square at df + 2 icent; ccum is scratch until the end.
    double T2 = *df + 2.0 * static_cast<double>(icent);
    double pcent;
    cumchi(x, &T2, &pcent, ccum);

    double sum = centwt * pcent;
    if (sum < negligible_sum) {
        // The terms that carry the tail lie below the centre, where x is
        // small beside the degrees of freedom.
        const GammaTails tails(chid2);
        *cum = std::isfinite(*df) ? sum_from_largest_term(tails, *df / 2.0, xnonc, icent, 1e-3 * eps)
                                  : not_a_number;
        *ccum = 0.5 + (0.5 - *cum);
        return;
    }

    // The fall of that distribution function when its degrees of freedom
    // rise by 2; the neighbouring falls follow by recurrence.
    double dfd2 = (*df + 2.0 * static_cast<double>(icent)) / 2.0;
    double T3 = 1.0 + dfd2;
    const double centaj = std::exp(dfd2 * std::log(chid2) - chid2 - alngam(&T3));

    // Backward: weights and distribution functions below the centre.
    long iterb = 0;
    double sumadj = 0.0;
    double adj = centaj;
    double wt = centwt;
    std::int64_t i = icent;
    double term;
    bool more;
    do {
        dfd2 = (*df + 2.0 * static_cast<double>(i)) / 2.0;
        adj = adj * dfd2 / chid2;
        sumadj += adj;
        const double pterm = pcent + sumadj;
        wt = wt * static_cast<double>(i) / xnonc;
        term = wt * pterm;
        sum += term;
        --i;
        ++iterb;
        more = !(iterb > ntired || sum < negligible_sum || term < eps * sum || i == 0);
    } while (more);

    // Forward: weights and distribution functions above the centre.
    long iterf = 0;
    sumadj = adj = centaj;
    wt = centwt;
    i = icent;
    do {
        wt = wt * xnonc / (static_cast<double>(i) + 1.0);
        const double pterm = pcent - sumadj;
        term = wt * pterm;
        sum += term;
        ++i;
        dfd2 = (*df + 2.0 * static_cast<double>(i)) / 2.0;
        adj = adj * chid2 / dfd2;
        sumadj += adj;
        ++iterf;
        more = !(iterf > ntired || sum < negligible_sum || term < eps * sum);
    } while (more);

    *cum = sum;
    *ccum = 0.5 + (0.5 - *cum);
}

void cumfnc(double* f, double* dfn, double* dfd, double* pnonc, double* cum, double* ccum)
{
    static const double eps = 1.0e-4;

    if (std::isnan(*f) || std::isnan(*dfn) || std::isnan(*dfd) || std::isnan(*pnonc)) {
        *cum = not_a_number;
        *ccum = not_a_number;
        return;
    }
    if (*f <= 0.0) {
        *cum = 0.0;
        *ccum = 1.0;
        return;
    }
    if (*pnonc < 1.0e-10) {
        cumf(f, dfn, dfd, cum, ccum);
        return;
    }
    std::int64_t icent = 0;
    if (!central_index(*pnonc / 2.0, &icent)) {
        *cum = not_a_number;
        *ccum = not_a_number;
        return;
    }
    const double xnonc = *pnonc / 2.0;
    const double centwt = central_weight(xnonc, icent);

    double xx;
    double yy;
    f_to_beta(*dfn * *f, *dfd, &xx, &yy);

    // The one incomplete beta ratio, at the centre.
    double T2 = *dfn * 0.5 + static_cast<double>(icent);
    double T3 = *dfd * 0.5;
    double betdn;
    double upper;  // not used: the upper tail is formed from the sum
    int ierr;
    bratio(&T2, &T3, &xx, &yy, &betdn, &upper, &ierr);

    double adn = *dfn / 2.0 + static_cast<double>(icent);
    double aup = adn;
    const double b = *dfd / 2.0;
    double betup = betdn;
    double sum = centwt * betdn;
    if (sum < negligible_sum) {
        // The terms that carry the tail lie below the centre, where f is
        // small.
        const BetaTails tails(xx, yy, b);
        *cum = std::isfinite(*dfn) && std::isfinite(b)
                   ? sum_from_largest_term(tails, *dfn / 2.0, xnonc, icent, 1e-3 * eps)
                   : not_a_number;
        *ccum = 0.5 + (0.5 - *cum);
        return;
    }

    // Backward: I_x(a - 1, b) = I_x(a, b) + the term dnterm. A NaN sum
    // (from an infinite argument) ends both directions.
    double xmult = centwt;
    std::int64_t i = icent;
    double T4 = adn + b;
    double T5 = adn + 1.0;
    double bb = b;
    double dnterm = std::exp(alngam(&T4) - alngam(&T5) - alngam(&bb) + adn * std::log(xx) +
                             b * std::log(yy));
    while (!(sum < negligible_sum || xmult * betdn < eps * sum || i <= 0 || std::isnan(sum))) {
        xmult = xmult * static_cast<double>(i) / xnonc;
        --i;
        adn -= 1.0;
        dnterm = (adn + 1.0) / ((adn + b) * xx) * dnterm;
        betdn += dnterm;
        sum += xmult * betdn;
    }

    // Forward: I_x(a + 1, b) = I_x(a, b) - the term upterm.
    i = icent + 1;
    xmult = centwt;
    double upterm;
    double T6 = aup;
    if (aup - 1.0 + b == 0.0) {
        upterm = std::exp(-alngam(&T6) - alngam(&bb) + (aup - 1.0) * std::log(xx) +
                          b * std::log(yy));
    } else {
        double T7 = aup - 1.0 + b;
        upterm = std::exp(alngam(&T7) - alngam(&T6) - alngam(&bb) + (aup - 1.0) * std::log(xx) +
                          b * std::log(yy));
    }
    bool more;
    do {
        xmult = xmult * xnonc / static_cast<double>(i);
        ++i;
        aup += 1.0;
        upterm = (aup + b - 2.0) * xx / (aup - 1.0) * upterm;
        betup -= upterm;
        sum += xmult * betup;
        more = !(sum < negligible_sum || xmult * betup < eps * sum || std::isnan(sum));
    } while (more);

    *cum = sum;
    *ccum = 0.5 + (0.5 - *cum);
}

// The two search engines of the entry points, driven by reverse
// communication: the step-out search dinvr (set up by dstinv) brackets the
// zero of a monotone function and hands the bracket to the zero finder dzror
// (set up by dstzr). Neither calls the function: each returns status 1 with a
// point in x, the caller evaluates the function there into fx and calls
// again. Each engine holds its settings and the state of the search under way
// in one static record; the resume point says which request the next call
// answers (0: no search under way, so a call with status > 0 returns at once).
//
// Also here: the standard normal quantile dinvnr with its start value stvaln,
// and dt1, the start value of the t quantile.

#include <cfloat>
#include <cmath>

#include "dcdflib_internal.h"

namespace {

// ---- Zero finder ------------------------------------------------------------

struct ZeroState {
    double xxlo = 0, xxhi = 0, abstol = 0, reltol = 0;  // from dstzr
    double a = 0, b = 0, c = 0, d = 0;
    double fa = 0, fb = 0, fc = 0, fd = 0;
    double fda = 0, fdb = 0, p = 0, q = 0;
    double m = 0, mb = 0, tol = 0, w = 0;
    int ext = 0;
    bool first = false;
    bool qrzero = false;
    // Request being answered: 1 the lower bracket end, 2 the upper end,
    // 3 an interpolated point; 0 none.
    int resume = 0;
};

ZeroState zero;

// ---- Step-out search ----------------------------------------------------------

struct StepOutState {
    double small = 0, big = 0, absstp = 0, relstp = 0, stpmul = 0, abstol = 0, reltol = 0;
    double xsave = 0, fsmall = 0, fbig = 0;
    double step = 0, xlb = 0, xub = 0, yy = 0;
    double xlo = 0, xhi = 0;  // the bracket handed to the zero finder
    bool qincr = false, qup = false, qbdd = false, qlim = false, qok = false;
    // Request being answered: 1 f(small), 2 f(big), 3 f(start), 4 a point of
    // the upward steps, 5 of the downward steps, 6 a point of the zero
    // finder; 0 none.
    int resume = 0;
};

StepOutState stepout;

// Ends a search that found no zero: status -1 with the direction flags.
inline void no_zero(int* status, unsigned long* qleft, unsigned long* qhi, bool left, bool high,
                    int* resume)
{
    *status = -1;
    *qleft = left;
    *qhi = high;
    *resume = 0;
}

// Returns status 1 and the point x to the caller, to resume at `point`.
inline void request(int* status, double* x, double at, int* resume, int point)
{
    *x = at;
    *resume = point;
    *status = 1;
}

// Whether u v >= 0, read from the signs: the product of two values near the
// smallest doubles underflows to a zero of either sign and would pass for
// "same sign". NaN gives false, and so does 0 with an infinity, as the
// product would.
bool product_not_negative(double u, double v)
{
    if (std::isnan(u) || std::isnan(v))
        return false;
    if (u == 0.0 || v == 0.0)
        return !std::isinf(u) && !std::isinf(v);
    return std::signbit(u) == std::signbit(v);
}

// The interpolation terms of the zero finder: p / q is the step from b, the
// secant through (a, fa) and (b, fb) on the first interpolation, else the
// three-point inverse interpolation through d as well. Both terms are
// products of function values, which underflow when those values are below
// the square root of the smallest normal double (as for a tail target of
// 1e-300); the terms are then formed again from the values scaled by a
// power of 2 to about 1, which leaves p / q and every comparison of p with
// a multiple of q as they are.
void interpolation_terms(ZeroState& z)
{
    auto form = [&z](double fa, double fb, double fd) {
        z.p = (z.b - z.a) * fb;
        if (z.first) {
            z.q = fa - fb;
        } else {
            z.fdb = (fd - fb) / (z.d - z.b);
            z.fda = (fd - fa) / (z.d - z.a);
            z.p = z.fda * z.p;
            z.q = z.fdb * fa - z.fda * fb;
        }
    };
    form(z.fa, z.fb, z.fd);
    if (std::fabs(z.p) >= DBL_MIN && std::fabs(z.q) >= DBL_MIN)
        return;
    const double largest = fifdmax1(fifdmax1(std::fabs(z.fa), std::fabs(z.fb)),
                                    z.first ? 0.0 : std::fabs(z.fd));
    static const double product_underflows = std::sqrt(DBL_MIN);
    if (!(largest > 0.0 && largest < product_underflows))
        return;  // nothing to scale (zeros, NaN), or values not that small
    const int shift = -std::ilogb(largest);
    form(std::ldexp(z.fa, shift), std::ldexp(z.fb, shift), std::ldexp(z.fd, shift));
}

}  // namespace

void dstzr(double* zxlo, double* zxhi, double* zabstl, double* zreltl)
{
    zero.xxlo = *zxlo;
    zero.xxhi = *zxhi;
    zero.abstol = *zabstl;
    zero.reltol = *zreltl;
}

// Bus and Dekker's zero finder: secant and three-point inverse interpolation,
// with a bisection after more than three steps that did not shrink the
// bracket by a sign change.
void dzror(int* status, double* x, double* fx, double* xlo, double* xhi, unsigned long* qleft,
           unsigned long* qhi)
{
    ZeroState& z = zero;
    bool restart = false;
    if (*status <= 0) {
        *xlo = z.xxlo;
        *xhi = z.xxhi;
        z.b = *xlo;
        request(status, x, z.b, &z.resume, 1);
        return;
    }
    switch (z.resume) {
    case 1:
        z.fb = *fx;
        *xlo = *xhi;
        z.a = *xlo;
        request(status, x, z.a, &z.resume, 2);
        return;
    case 2:
        // Same sign at both ends: qleft when the upper end is farther from 0.
        if (z.fb < 0.0 && *fx < 0.0) {
            no_zero(status, qleft, qhi, *fx < z.fb, false, &z.resume);
            return;
        }
        if (z.fb > 0.0 && *fx > 0.0) {
            no_zero(status, qleft, qhi, *fx > z.fb, true, &z.resume);
            return;
        }
        z.fa = *fx;
        z.first = true;
        restart = true;
        break;
    case 3:
        z.fb = *fx;
        restart = product_not_negative(z.fc, z.fb);
        if (!restart)
            z.ext = z.w == z.mb ? 0 : z.ext + 1;
        break;
    default:
        return;  // no search under way
    }

    if (restart) {  // the bracket is [b, a]
        z.c = z.a;
        z.fc = z.fa;
        z.ext = 0;
    }
    // Keep b the end with the smaller function value.
    if (std::fabs(z.fc) < std::fabs(z.fb)) {
        if (z.c != z.a) {
            z.d = z.a;
            z.fd = z.fa;
        }
        z.a = z.b;
        z.fa = z.fb;
        *xlo = z.c;
        z.b = *xlo;
        z.fb = z.fc;
        z.c = z.a;
        z.fc = z.fa;
    }
    z.tol = fifdmax1(z.abstol, z.reltol * std::fabs(*xlo)) * 0.5;
    z.m = (z.c + z.b) * 0.5;
    z.mb = z.m - z.b;
    if (!(std::fabs(z.mb) > z.tol)) {
        *xhi = z.c;
        z.qrzero = (z.fc >= 0.0 && z.fb <= 0.0) || (z.fc < 0.0 && z.fb >= 0.0);
        *status = z.qrzero ? 0 : -1;
        z.resume = 0;
        return;
    }

    if (z.ext > 3) {
        z.w = z.mb;
    } else {
        z.tol = fifdsign(z.tol, z.mb);
        interpolation_terms(z);
        z.first = false;
        if (z.p < 0.0) {
            z.p = -z.p;
            z.q = -z.q;
        }
        if (z.ext == 3)
            z.p *= 2.0;
        if (z.p == 0.0 || z.p <= z.q * z.tol)
            z.w = z.tol;
        else if (z.p < z.mb * z.q)
            z.w = z.p / z.q;
        else
            z.w = z.mb;
    }
    z.d = z.a;
    z.fd = z.fa;
    z.a = z.b;
    z.fa = z.fb;
    z.b = z.b + z.w;
    *xlo = z.b;
    request(status, x, z.b, &z.resume, 3);
}

void dstinv(double* zsmall, double* zbig, double* zabsst, double* zrelst, double* zstpmu,
            double* zabsto, double* zrelto)
{
    stepout.small = *zsmall;
    stepout.big = *zbig;
    stepout.absstp = *zabsst;
    stepout.relstp = *zrelst;
    stepout.stpmul = *zstpmu;
    stepout.abstol = *zabsto;
    stepout.reltol = *zrelto;
}

namespace {

// Ends a step-out search with a bracket [xlb, xub]: the zero finder takes
// over, and its requests go to the caller unchanged.
void start_zero_finder(int* status, double* x, double* fx, unsigned long* qleft,
                       unsigned long* qhi)
{
    StepOutState& s = stepout;
    dstzr(&s.xlb, &s.xub, &s.abstol, &s.reltol);
    *status = 0;
    dzror(status, x, fx, &s.xlo, &s.xhi, qleft, qhi);
    s.resume = 6;
}

}  // namespace

// Step-out search: from the start value, steps growing by stpmul until the
// function changes sign or a range end is reached, then the zero finder on
// the last step.
void dinvr(int* status, double* x, double* fx, unsigned long* qleft, unsigned long* qhi)
{
    StepOutState& s = stepout;
    if (*status <= 0) {
        if (!(s.small <= *x && *x <= s.big))
            ftnstop(" SMALL, X, BIG not monotone in INVR");
        s.xsave = *x;
        request(status, x, s.small, &s.resume, 1);
        return;
    }
    switch (s.resume) {
    case 1:
        s.fsmall = *fx;
        request(status, x, s.big, &s.resume, 2);
        return;
    case 2:
        s.fbig = *fx;
        s.qincr = s.fbig > s.fsmall;
        // Same sign at both range ends: x stays at big.
        if (s.qincr ? s.fsmall > 0.0 : s.fsmall < 0.0) {
            no_zero(status, qleft, qhi, true, s.qincr, &s.resume);
            return;
        }
        if (s.qincr ? s.fbig < 0.0 : s.fbig > 0.0) {
            no_zero(status, qleft, qhi, false, !s.qincr, &s.resume);
            return;
        }
        s.step = fifdmax1(s.absstp, s.relstp * std::fabs(s.xsave));
        request(status, x, s.xsave, &s.resume, 3);
        return;
    case 3:
        s.yy = *fx;
        if (s.yy == 0.0) {
            s.qok = true;
            *status = 0;
            s.resume = 0;
            return;
        }
        s.qok = false;
        s.qup = (s.qincr && s.yy < 0.0) || (!s.qincr && s.yy > 0.0);
        if (s.qup) {
            s.xlb = s.xsave;
            s.xub = fifdmin1(s.xlb + s.step, s.big);
            request(status, x, s.xub, &s.resume, 4);
        } else {
            s.xub = s.xsave;
            s.xlb = fifdmax1(s.xub - s.step, s.small);
            request(status, x, s.xlb, &s.resume, 5);
        }
        return;
    case 4:
        s.yy = *fx;
        s.qbdd = (s.qincr && s.yy >= 0.0) || (!s.qincr && s.yy <= 0.0);
        s.qlim = s.xub >= s.big;
        if (!s.qbdd && !s.qlim) {
            s.step = s.stpmul * s.step;
            s.xlb = s.xub;
            s.xub = fifdmin1(s.xlb + s.step, s.big);
            request(status, x, s.xub, &s.resume, 4);
            return;
        }
        if (s.qlim && !s.qbdd) {
            no_zero(status, qleft, qhi, false, !s.qincr, &s.resume);
            *x = s.big;
            return;
        }
        start_zero_finder(status, x, fx, qleft, qhi);
        return;
    case 5:
        s.yy = *fx;
        s.qbdd = (s.qincr && s.yy <= 0.0) || (!s.qincr && s.yy >= 0.0);
        s.qlim = s.xlb <= s.small;
        if (!s.qbdd && !s.qlim) {
            s.step = s.stpmul * s.step;
            s.xub = s.xlb;
            s.xlb = fifdmax1(s.xub - s.step, s.small);
            request(status, x, s.xlb, &s.resume, 5);
            return;
        }
        if (s.qlim && !s.qbdd) {
            no_zero(status, qleft, qhi, true, s.qincr, &s.resume);
            *x = s.small;
            return;
        }
        start_zero_finder(status, x, fx, qleft, qhi);
        return;
    case 6:
        dzror(status, x, fx, &s.xlo, &s.xhi, qleft, qhi);
        if (*status == 1)
            return;
        // The zero finder's answer, whatever it reported.
        *x = s.xlo;
        *status = 0;
        s.resume = 0;
        return;
    default:
        return;  // no search under way
    }
}

// Start value of the normal quantile: the rational approximation of Odeh and
// Evans (Applied Statistics algorithm AS 70) in y = sqrt(-2 ln p).
double stvaln(double* p)
{
    static const double xnum[5] = {
        -0.322232431088e0, -1.000000000000e0, -0.342242088547e0, -0.204231210245e-1,
        -0.453642210148e-4};
    static const double xden[5] = {
        0.993484626060e-1, 0.588581570495e0, 0.531103462366e0, 0.103537752850e0,
        0.38560700634e-2};
    int n = 5;
    double sign, z;
    if (*p <= 0.5) {
        sign = -1.0;
        z = *p;
    } else {
        sign = 1.0;
        z = 1.0 - *p;
    }
    double y = std::sqrt(-(2.0 * std::log(z)));
    return sign * (y + devlpl(xnum, &n, &y) /
                           devlpl(xden, &n, &y));
}

// Standard normal quantile: Newton's method on the smaller tail from the
// AS 70 start value; the start value itself if 100 steps do not converge.
double dinvnr(double* p, double* q)
{
    static const int maxit = 100;
    static const double eps = 1.0e-13;
    static const double r2pi = 0.3989422804014326e0;
    const bool qporq = *p <= *q;
    double pp = qporq ? *p : *q;
    const double strtx = stvaln(&pp);
    double xcur = strtx;
    for (int i = 1; i <= maxit; ++i) {
        double cum, ccum;
        cumnor(&xcur, &cum, &ccum);
        const double dx = (cum - pp) / (r2pi * std::exp(-0.5 * xcur * xcur));
        xcur -= dx;
        if (std::fabs(dx / xcur) < eps)
            return qporq ? xcur : -xcur;
    }
    return qporq ? strtx : -strtx;
}

// Start value of the t quantile: the Cornish-Fisher expansion in the normal
// quantile (Abramowitz and Stegun 26.7.5), four terms in powers of 1/df.
double dt1(double* p, double* q, double* df)
{
    static const double coef[4][5] = {
        {1.0e0, 1.0e0, 0.0e0, 0.0e0, 0.0e0},
        {3.0e0, 16.0e0, 5.0e0, 0.0e0, 0.0e0},
        {-15.0e0, 17.0e0, 19.0e0, 3.0e0, 0.0e0},
        {-945.0e0, -1920.0e0, 1482.0e0, 776.0e0, 79.0e0}};
    static const double denom[4] = {4.0e0, 96.0e0, 384.0e0, 92160.0e0};
    static const int ideg[4] = {2, 3, 4, 5};
    const double x = std::fabs(dinvnr(p, q));
    double xx = x * x;
    double sum = x;
    double denpow = 1.0;
    for (int i = 0; i < 4; ++i) {
        int n = ideg[i];
        const double term = x * devlpl(coef[i], &n, &xx);
        denpow *= *df;
        sum += term / (denpow * denom[i]);
    }
    return *p >= 0.5 ? sum : -sum;
}

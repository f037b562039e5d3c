// The incomplete gamma ratios P(a, x) and Q(a, x) = 1 - P(a, x), the variant
// for small a with a given prefactor, and the inverse that finds x from P
// or Q by Schroder iteration.

#include "dcdflib_internal.h"

#include <cmath>

namespace {

// Computes both incomplete gamma ratios and solves them for x. gratio tests a and x in a fixed
// order and passes the work to one helper, which computes one ratio directly and fills in the
// other through set_from_lower or set_from_upper. grat1 shares three of those helpers but takes
// its prefactor from the caller. gaminv checks its input, answers the simple cases, builds a start
// value unless it is given one, and lets schroder refine it by repeated calls of gratio and rcomp.
// Nothing here keeps changing state between calls; results travel through the pointer arguments.
const double rt2pin = .398942280401433e0;  // 1/sqrt(2 pi)
const double rtpi = 1.77245385090552e0;    // sqrt(pi)
const double third = .333333333333333e0;

// Temme's coefficient sets (index from 0) and their single terms.
const double d0[13] = {
    .833333333333333e-01,  -.148148148148148e-01, .115740740740741e-02,  .352733686067019e-03,
    -.178755144032922e-03, .391926317852244e-04,  -.218544851067999e-05, -.185406221071516e-05,
    .829671134095309e-06,  -.176659527368261e-06, .670785354340150e-08,  .102618097842403e-07,
    -.438203601845335e-08,
};
const double d1[12] = {
    -.347222222222222e-02, .264550264550265e-02,  -.990226337448560e-03, .205761316872428e-03,
    -.401877572016461e-06, -.180985503344900e-04, .764916091608111e-05,  -.161209008945634e-05,
    .464712780280743e-08,  .137863344691572e-06,  -.575254560351770e-07, .119516285997781e-07,
};
const double d2[10] = {
    -.268132716049383e-02, .771604938271605e-03,  .200938786008230e-05, -.107366532263652e-03,
    .529234488291201e-04,  -.127606351886187e-04, .342357873409614e-07, .137219573090629e-05,
    -.629899213838006e-06, .142806142060642e-06,
};
const double d3[8] = {
    .229472093621399e-03,  -.469189494395256e-03, .267720632062839e-03,  -.756180167188398e-04,
    -.239650511386730e-06, .110826541153473e-04,  -.567495282699160e-05, .142309007324359e-05,
};
const double d4[6] = {
    .784039221720067e-03,  -.299072480303190e-03, -.146384525788434e-05,
    .664149821546512e-04,  -.396836504717943e-04, .113757269706784e-04,
};
const double d5[4] = {-.697281375836586e-04, .277275324495939e-03, -.199325705161888e-03, .679778047793721e-04};
const double d6[2] = {-.592166437353694e-03, .270878209671804e-03};
const double d10 = -.185185185185185e-02;
const double d20 = .413359788359788e-02;
const double d30 = .649434156378601e-03;
const double d40 = -.861888290916712e-03;
const double d50 = -.336798553366358e-03;
const double d60 = .531307936463992e-03;
const double d70 = .344367606892378e-03;

// The result pair: the limits 0/1 or 1/0, or a value and its complement
// formed as 0.5 + (0.5 - v).
void set_limits(double a, double x, double* lower, double* upper)
{
    // The side of a on which x lies picks the limit. With a = 2, x = 0 the result is P = 0, Q = 1;
    // with a = 0, x = 2 it is P = 1, Q = 0.
    if (x <= a) {
        *lower = 0.0e0;
        *upper = 1.0e0;
    } else {
        *lower = 1.0e0;
        *upper = 0.0e0;
    }
}

// The value passed in keeps its relative accuracy, while the complement loses digits when it is
// close to 0. Callers therefore compute the ratio they can get directly and choose this function
// or set_from_upper to match.
void set_from_lower(double lower, double* ans, double* qans)
{
    *ans = lower;
    *qans = 0.5e0 + (0.5e0 - lower);
}

void set_from_upper(double upper, double* ans, double* qans)
{
    *qans = upper;
    *ans = 0.5e0 + (0.5e0 - upper);
}

// z D(z) + c for the coefficient set d of n values, by Horner's rule.
double temme_term(const double* d, int n, double z, double c)
{
    return z * devlpl(d, &n, &z) + c;
}

// a = 0.5: P and Q are erf and erfc of sqrt x.
void half_order(double x, double* ans, double* qans)
{
    double rtx = std::sqrt(x);
    // The switch at sqrt x = 0.5 lies near the point where erf and erfc are equal, so the smaller
    // of the two, or one close to it, is computed directly.
    if (x < 0.25e0) {
        set_from_lower(erf1(&rtx), ans, qans);
    } else {
        // Index 0 asks erfc1 for plain erfc; the nonzero index used in gratio asks for exp(t^2)
        // erfc(t) instead.
        int zero = 0;
        set_from_upper(erfc1(&zero, &rtx), ans, qans);
    }
}

// The series for P / x^a, a < 1 (or a <= 1 for grat1) and x < 1.1, with the
// stopping tolerance tol on the terms.
void series_small_x(double a, double x, double tol, double* ans, double* qans)
{
    // The loop starts at the x^4 term of the series, because j below adds the terms in x and x^2
    // itself and sum already holds the x^3 term. With j complete, P = x^a (1 - j) / Gamma(a + 1).
    double an = 3.0e0;
    double c = x;
    double sum = x / (a + 3.0e0);
    double t;
    do {
        an += 1.0e0;
        c = -c * x / an;
        t = c / (a + an);
        sum += t;
    } while (std::fabs(t) > tol);
    const double j = a * x * ((sum / 6.0e0 - 0.5e0 / (a + 2.0e0)) * x + 1.0e0 / (a + 1.0e0));
    double z = a * std::log(x);
    // gam1 returns 1/Gamma(a + 1) - 1, so h keeps its digits for small a and g is the full factor.
    double h = gam1(&a);
    const double g = 1.0e0 + h;
    // Chooses which ratio to form directly. For x = 1 the bound is a >= 0.386, so a = 0.8 gives P
    // here and a = 0.3 goes on to the form for Q.
    if ((x < 0.25e0 && z <= -.13394e0) || (x >= 0.25e0 && a >= x / 2.59e0)) {
        const double w = std::exp(z);
        set_from_lower(w * g * (0.5e0 + (0.5e0 - j)), ans, qans);
        return;
    }
    // rexp gives l = x^a - 1 without cancellation. Writing x^a as 1 + l and g as 1 + h turns 1 -
    // x^a g (1 - j) into (w j - l) g - h, which avoids subtracting two numbers close to 1 when Q
    // is small.
    const double l = rexp(&z);
    const double w = 0.5e0 + (0.5e0 + l);
    const double q = (w * j - l) * g - h;
    // Rounding can push a tiny Q below zero; it is then reported as exactly 0 with P = 1.
    if (q < 0.0e0) {
        *ans = 1.0e0;
        *qans = 0.0e0;
        return;
    }
    set_from_upper(q, ans, qans);
}

// The continued fraction for Q / r; ends when successive convergents agree
// to tol relative.
double continued_fraction(double a, double x, double tol)
{
    // The pairs start as the convergents 1/x and 1/(x + 1 - a), and each pass makes two more. For
    // a = 1 the first pass gives (x + 1)/(x(x + 1)) and (x + 2)/(x(x + 2)), both 1/x, so the loop
    // stops at once and r/x = e^(-x).
    double a2nm1 = 1.0e0;
    double a2n = 1.0e0;
    double b2nm1 = x;
    double b2n = x + (1.0e0 - a);
    double c = 1.0e0;
    double am0;
    double an0;
    do {
        a2nm1 = x * a2n + c * a2nm1;
        b2nm1 = x * b2n + c * b2nm1;
        am0 = a2nm1 / b2nm1;
        // c must grow between the two half steps: the first multiplies by the old c, the second by
        // the new c less a.
        c += 1.0e0;
        const double cma = c - a;
        a2n = a2nm1 + cma * a2n;
        b2n = b2nm1 + cma * b2n;
        an0 = a2n / b2n;
    } while (std::fabs(an0 - am0) >= tol * an0);
    return an0;
}

// Adds the stored terms wk[n-1] .. wk[1] (counted from 1) to sum, smallest
// first.
double add_stored_terms(const double* wk, int n, double sum)
{
    // wk[n-1] is left out on purpose, since the caller has already put the term of that position
    // into sum. With n = 2 only wk[0] is added.
    for (int k = n - 1; k >= 1; --k)
        sum += wk[k - 1];
    return sum;
}

// The series for P / r: ans = (r / a)(1 + sum).
void series_lower(double a, double x, double r, double acc, double* ans, double* qans)
{
    // Terms above 1e-3 are kept in wk and added last, after the small tail, so that the small
    // terms are not rounded away against a large sum.
    double wk[20];
    double apn = a + 1.0e0;
    double t = x / apn;
    wk[0] = t;
    int n = 2;
    for (; n <= 20; ++n) {
        apn += 1.0e0;
        t = t * x / apn;
        if (t <= 1.e-3)
            break;
        wk[n - 1] = t;
    }
    // After a break, t is the first term not stored and n is its position. If the array filled up,
    // t equals wk[19] and n is set back to 20. Either way sum starts with t and add_stored_terms
    // begins one place below it, so no term is counted twice.
    if (n > 20)
        n = 20;
    double sum = t;
    const double tol = 0.5e0 * acc;
    do {
        apn += 1.0e0;
        t = t * x / apn;
        sum += t;
    } while (t > tol);
    sum = add_stored_terms(wk, n, sum);
    set_from_lower(r / a * (1.0e0 + sum), ans, qans);
}

// The asymptotic expansion for Q / r: qans = (r / x)(1 + sum).
void asymptotic_upper(double a, double x, double r, double acc, double* ans, double* qans)
{
    double wk[20];
    // The factors run a - 1, a - 2 and so on, so terms can turn negative and the tests need fabs.
    // For whole a a factor becomes 0 and the sum ends exactly. The terms of such an expansion grow
    // again in the end, which is why gratio comes here only for x >= x0.
    double amn = a - 1.0e0;
    double t = amn / x;
    wk[0] = t;
    int n = 2;
    for (; n <= 20; ++n) {
        amn -= 1.0e0;
        t = t * amn / x;
        if (std::fabs(t) <= 1.e-3)
            break;
        wk[n - 1] = t;
    }
    if (n > 20)
        n = 20;
    double sum = t;
    while (std::fabs(t) > acc) {
        amn -= 1.0e0;
        t = t * amn / x;
        sum += t;
    }
    sum = add_stored_terms(wk, n, sum);
    set_from_upper(r / x * (1.0e0 + sum), ans, qans);
}

// The finite sums for Q when 2a is whole: i terms after e^(-x) (whole a) or
// after erfc(sqrt x) (half-integer a).
void finite_sum(double a, double x, long i, double* ans, double* qans)
{
    double sum;
    double t;
    long n;
    double c;
    // Since i is 2a halved with the remainder dropped, a equals i only for whole a. For a = 3 the
    // sum is e^(-x)(1 + x + x^2/2); for a = 2.5, i is 2 and two terms with divisors 0.5 and 1.5
    // follow erfc.
    if (a == static_cast<double>(i)) {
        sum = std::exp(-x);
        t = sum;
        n = 1;
        c = 0.0e0;
    } else {
        double rtx = std::sqrt(x);
        int zero = 0;
        sum = erfc1(&zero, &rtx);
        t = std::exp(-x) / (rtpi * rtx);
        n = 0;
        c = -0.5e0;
    }
    // The test is for equality, so i must not start below n. That holds because gratio calls this
    // only with a >= 1.
    while (n != i) {
        n += 1;
        c += 1.0e0;
        t = x * t / c;
        sum += t;
    }
    set_from_upper(sum, ans, qans);
}

// Temme's terms c0 .. c6 combined in u = 1/a at the finest level, term k
// from the first n[k] coefficients of its set: fewer for |s| small (x near a).
const int temme_short_lengths[7] = {7, 6, 5, 4, 2, 2, 1};
// These lengths equal the sizes of d0 to d6. Changing an array means changing its entry here, or
// temme_term reads past the end.
const int temme_full_lengths[7] = {13, 12, 10, 8, 6, 4, 2};

double temme_finest(const int (&n)[7], double z, double u)
{
    const double c0 = temme_term(d0, n[0], z, -third);
    const double c1 = temme_term(d1, n[1], z, d10);
    const double c2 = temme_term(d2, n[2], z, d20);
    const double c3 = temme_term(d3, n[3], z, d30);
    const double c4 = temme_term(d4, n[4], z, d40);
    const double c5 = temme_term(d5, n[5], z, d50);
    const double c6 = temme_term(d6, n[6], z, d60);
    return ((((((d70 * u + c6) * u + c5) * u + c4) * u + c3) * u + c2) * u + c1) * u + c0;
}

// The last step of both Temme forms.
void temme_finish(double l, double c, double w, double t, double rta, double* ans, double* qans)
{
    // For x < a the ratio P is the smaller one and the correction is subtracted; otherwise Q is
    // formed and it is added. The factor c multiplies w, so w must already be divided by e^(-y).
    if (l < 1.0e0)
        set_from_lower(c * (w - rt2pin * t / rta), ans, qans);
    else
        set_from_upper(c * (w + rt2pin * t / rta), ans, qans);
}

}  // namespace

// ind picks the tolerance: 0 for 5e-15, 1 for 5e-7, anything else for 5e-4. Failure is reported
// only by ans = 2, with qans left unwritten: for a negative argument, for a = x = 0, and for a so
// large with x so near it that rounding decides the answer. Callers must test ans before using
// qans.
void gratio(double* a, double* x, double* ans, double* qans, int* ind)
{
    static const double alog10 = 2.30258509299405e0;
    static const double acc0[3] = {5.e-15, 5.e-7, 5.e-4};
    static const double big[3] = {20.0e0, 14.0e0, 10.0e0};
    static const double e00[3] = {.25e-3, .25e-1, .14e0};
    static const double x00[3] = {31.0e0, 17.0e0, 9.7e0};
    int K1 = 1;
    const double e = spmpar(&K1);
    if (*a < 0.0e0 || *x < 0.0e0 || (*a == 0.0e0 && *x == 0.0e0)) {
        *ans = 2.0e0;
        return;
    }
    if (*a * *x == 0.0e0) {
        set_limits(*a, *x, ans, qans);
        return;
    }
    const int iop = *ind == 0 ? 0 : (*ind == 1 ? 1 : 2);
    // The tolerance is never set below the machine precision e, since a finer one could not be
    // met.
    const double acc = fifdmax1(acc0[iop], e);
    const double e0 = e00[iop];
    const double x0 = x00[iop];
    double r;

    if (*a < 1.0e0) {
        if (*a == 0.5e0) {
            half_order(*x, ans, qans);
            return;
        }
        if (*x < 1.1e0) {
            series_small_x(*a, *x, 3.0e0 * acc / (*a + 1.0e0), ans, qans);
            return;
        }
        const double t1 = *a * std::log(*x) - *x;
        const double u = *a * std::exp(t1);
        // Here a < 1 and x >= 1.1, so a prefactor that underflows means Q is 0 to working
        // precision.
        if (u == 0.0e0) {
            *ans = 1.0e0;
            *qans = 0.0e0;
            return;
        }
        // u holds a e^(-x) x^a, and multiplying by 1/Gamma(a + 1) gives e^(-x) x^a / Gamma(a).
        r = u * (1.0e0 + gam1(a));
        set_from_upper(r * continued_fraction(*a, *x, fifdmax1(5.0e0 * e, acc)), ans, qans);
        return;
    }

    if (*a < big[iop]) {
        bool finite = false;
        long i = 0;
        // The finite sum gives Q, so it is kept for x >= a. The limits on a and x also keep the
        // number of terms small.
        if (*x >= *a && *x < x0) {
            const double twoa = *a + *a;
            const long m = fifidint(twoa);
            if (twoa == static_cast<double>(m)) {
                finite = true;
                i = m / 2;
            }
        }
        if (finite) {
            finite_sum(*a, *x, i, ans, qans);
            return;
        }
        r = std::exp(*a * std::log(*x) - *x) / Xgamm(a);
    } else {
        double l = *x / *a;
        if (l == 0.0e0) {
            *ans = 0.0e0;
            *qans = 1.0e0;
            return;
        }
        const double s = 0.5e0 + (0.5e0 - l);
        // rlog gives l - 1 - ln l, which is 0 at x = a and positive elsewhere. Then e^(-a z) is
        // the main decay of the smaller ratio.
        double z = rlog(&l);
        // Beyond a z = 700 the smaller ratio is taken as 0. For a = 100, x = 1100, l is 11 and z
        // is about 7.6, above the bound of 7, so P = 1 and Q = 0.
        if (z >= 700.0e0 / *a) {
            if (std::fabs(s) <= 2.0e0 * e) {
                *ans = 2.0e0;
                return;
            }
            set_limits(*a, *x, ans, qans);
            return;
        }
        // y must be taken now, because both Temme branches reuse z for the signed square root of
        // 2z.
        const double y = *a * z;
        const double rta = std::sqrt(*a);
        if (std::fabs(s) <= e0 / rta) {
            // Temme's expansion at x = a.
            if (*a * e * e > 3.28e-3) {
                *ans = 2.0e0;
                return;
            }
            // So close to x = a, y is tiny, so 1 - y stands for e^(-y) and two terms of the erf
            // series replace the call of erfc1.
            const double c = 0.5e0 + (0.5e0 - y);
            const double w = (0.5e0 - std::sqrt(y) * (0.5e0 + (0.5e0 - y / 3.0e0)) / rtpi) / c;
            const double u = 1.0e0 / *a;
            z = std::sqrt(z + z);
            if (l < 1.0e0)
                z = -z;
            double t;
            if (iop == 0)
                t = temme_finest(temme_short_lengths, z, u);
            else if (iop == 1)
                t = (d20 * u + (d1[0] * z + d10)) * u + ((d0[1] * z + d0[0]) * z - third);
            else
                t = d0[0] * z - third;
            temme_finish(l, c, w, t, rta, ans, qans);
            return;
        }
        if (std::fabs(s) <= 0.4e0) {
            // Temme's general expansion.
            if (std::fabs(s) <= 2.0e0 * e && *a * e * e > 3.28e-3) {
                *ans = 2.0e0;
                return;
            }
            const double c = std::exp(-y);
            double rty = std::sqrt(y);
            int one = 1;
            // Index 1 returns e^y erfc(sqrt y), so the later product with c = e^(-y) restores half
            // of erfc(sqrt y).
            const double w = 0.5e0 * erfc1(&one, &rty);
            const double u = 1.0e0 / *a;
            z = std::sqrt(z + z);
            if (l < 1.0e0)
                z = -z;
            double t;
            if (iop == 0) {
                t = temme_finest(std::fabs(s) <= 1.e-3 ? temme_short_lengths : temme_full_lengths,
                                 z, u);
            } else if (iop == 1) {
                const double c0 = temme_term(d0, 6, z, -third);
                const double c1 = temme_term(d1, 4, z, d10);
                const double c2 = d2[0] * z + d20;
                t = (c2 * u + c1) * u + c0;
            } else {
                t = temme_term(d0, 3, z, -third);
            }
            temme_finish(l, c, w, t, rta, ans, qans);
            return;
        }
        // For large a, x^a and Gamma(a) could overflow separately. Here r comes from Stirling's
        // series instead: the leading correction is -105/(1260 a) = -1/(12 a), and y carries the
        // distance of x from a.
        const double t = 1.0e0 / *a * (1.0e0 / *a);
        double t1 = (((0.75e0 * t - 1.0e0) * t + 3.5e0) * t - 105.0e0) / (*a * 1260.0e0);
        t1 -= y;
        r = rt2pin * rta * std::exp(t1);
    }

    // r = e^(-x) x^a / Gamma(a): the series, the continued fraction or the
    // asymptotic expansion by the size of x.
    if (r == 0.0e0) {
        set_limits(*a, *x, ans, qans);
        return;
    }
    // The floor of ln 10 keeps small x on the series even when x exceeds a: a = 1.2, x = 2 still
    // goes there.
    if (*x <= fifdmax1(*a, alog10)) {
        series_lower(*a, *x, r, acc, ans, qans);
        return;
    }
    if (*x < x0) {
        set_from_upper(r * continued_fraction(*a, *x, fifdmax1(5.0e0 * e, acc)), ans, qans);
        return;
    }
    asymptotic_upper(*a, *x, r, acc, ans, qans);
}

// The caller must pass r = e^(-x) x^a / Gamma(a), with a <= 1. It is read only for the continued
// fraction, and eps sets the tolerance in both the series and the fraction.
void grat1(double* a, double* x, double* r, double* p, double* q, double* eps)
{
    if (*a * *x == 0.0e0) {
        set_limits(*a, *x, p, q);
        return;
    }
    if (*a == 0.5e0) {
        half_order(*x, p, q);
        return;
    }
    if (*x < 1.1e0) {
        series_small_x(*a, *x, 0.1e0 * *eps / (*a + 1.0e0), p, q);
        return;
    }
    set_from_upper(*r * continued_fraction(*a, *x, *eps), p, q);
}

namespace {

// Schroder iteration on P (lower) or Q (upper) from xn: at most 20
// evaluations of gratio, counted in ierr. target is p or q.
void schroder(double a, double target, bool upper, double xn, double eps, double* x, int* ierr)
{
    static const double tol = 1.e-5;
    int K1 = 1;
    int K2 = 2;
    const double e = spmpar(&K1);
    const double xmin = spmpar(&K2);
    // Above this a, about 8e20 for e = 2.2e-16, an x within 2e of a relative cannot be improved,
    // so the loop returns it with -8.
    const double amax = 4.0e-11 / (e * e);
    const double e2 = 2.0e0 * e;
    if (target <= 1.e10 * xmin) {
        *x = xn;
        *ierr = -8;
        return;
    }
    const double am1 = (a - 0.5e0) - 0.5e0;
    for (;;) {
        if (a > amax) {
            const double d = 0.5e0 + (0.5e0 - xn / a);
            if (std::fabs(d) <= e2) {
                *x = xn;
                *ierr = -8;
                return;
            }
        }
        // ierr doubles as the counter, so it must be 0 on entry. On success it tells how many
        // evaluations were used; on -6, x holds the last iterate.
        if (*ierr >= 20) {
            *ierr = -6;
            return;
        }
        *ierr += 1;
        // gratio leaves qn alone on error; starting it at 0 sends that case
        // to the uncertain-accuracy return instead of iterating on it.
        double pn = 0.0e0;
        double qn = 0.0e0;
        int K8 = 0;
        double aa = a;
        gratio(&aa, &xn, &pn, &qn, &K8);
        if (pn == 0.0e0 || qn == 0.0e0) {
            *x = xn;
            *ierr = -8;
            return;
        }
        const double r = rcomp(&aa, &xn);
        if (r == 0.0e0) {
            *x = xn;
            *ierr = -8;
            return;
        }
        // Q falls as x grows, hence the reversed difference. In both cases t is positive when xn
        // is too large, and since r is x times the density, xn (1 - t) is a Newton step.
        const double t = upper ? (target - qn) / r : (pn - target) / r;
        const double w = 0.5e0 * (am1 - xn);
        double d;
        // The second-order term, with w = (a - 1 - x)/2, is used only while it is a small
        // correction; farther out the plain Newton step is taken.
        if (std::fabs(t) <= 0.1e0 && std::fabs(w * t) <= 0.1e0) {
            const double h = t * (1.0e0 + w * t);
            *x = xn * (1.0e0 - h);
            if (*x <= 0.0e0) {
                *ierr = -7;
                return;
            }
            if (std::fabs(w) >= 1.0e0 && std::fabs(w) * t * t <= eps)
                return;
            d = std::fabs(h);
        } else {
            *x = xn * (1.0e0 - t);
            if (*x <= 0.0e0) {
                *ierr = -7;
                return;
            }
            d = std::fabs(t);
        }
        xn = *x;
        if (d > tol)
            continue;
        if (d <= eps)
            return;
        // Reached when the step lies between eps and tol. For example, a step of 1e-7 is accepted
        // if the ratio at the previous point already matched the target to 1e-5 relative.
        if (std::fabs(target - (upper ? qn : pn)) <= tol * target)
            return;
    }
}

// The series in 1/y for the start when Q is small: xn from y = -ln b (or
// its counterpart for a > 1), s = 1 - a and z = ln y.
double start_series(double a, double y, double s, double z)
{
    // The result is y + c1 + c2/y + c3/y^2 + c4/y^3 + c5/y^4. As a check, a = 1 gives s = 0, all
    // the coefficients vanish and xn = y, which is the exact -ln q.
    const double c1 = -(s * z);
    const double c2 = -(s * (1.0e0 + c1));
    const double c3 = s * ((0.5e0 * c1 + (2.0e0 - a)) * c1 + (2.5e0 - 1.5e0 * a));
    const double c4 = -(s * (((c1 / 3.0e0 + (2.5e0 - 1.5e0 * a)) * c1 + ((a - 6.0e0) * a + 7.0e0)) * c1 +
                             ((11.0e0 * a - 46.0e0) * a + 47.0e0) / 6.0e0));
    const double c5 =
        -(s * ((((-(c1 / 4.0e0) + (11.0e0 * a - 17.0e0) / 6.0e0) * c1 + ((-(3.0e0 * a) + 13.0e0) * a - 13.0e0)) * c1 +
                0.5e0 * (((2.0e0 * a - 25.0e0) * a + 72.0e0) * a - 61.0e0)) *
                   c1 +
               (((25.0e0 * a - 195.0e0) * a + 477.0e0) * a - 379.0e0) / 12.0e0));
    return (((c5 / y + c4) / y + c3) / y + c2) / y + c1 + y;
}

}  // namespace

// A positive x0 is used as the start value; otherwise one is computed. p and q must add to 1
// within e, and both are passed so that the smaller keeps its digits. ierr is 0 when no iteration
// was needed, positive for the evaluations used, -2 for a <= 0, -4 for a bad sum, -3 if the start
// underflows, -6 or -7 if the iteration fails, and -8 if x is returned with uncertain accuracy.
void gaminv(double* a, double* x, double* x0, double* p, double* q, int* ierr)
{
    static const double a0 = 3.31125922108741e0;
    static const double a1 = 11.6616720288968e0;
    static const double a2 = 4.28342155967104e0;
    static const double a3 = .213623493715853e0;
    static const double b1 = 6.61053765625462e0;
    static const double b2 = 6.40691597760039e0;
    static const double b3 = 1.27364489782223e0;
    static const double b4 = .036117081018842e0;
    static const double c = .577215664901533e0;
    static const double ln10 = 2.302585e0;
    static const double amin[2] = {500.0e0, 100.0e0};
    static const double bmin[2] = {1.e-28, 1.e-13};
    static const double dmin[2] = {1.e-06, 1.e-04};
    static const double emin[2] = {2.e-03, 6.e-03};
    static const double eps0[2] = {1.e-10, 1.e-08};
    int K1 = 1;
    int K3 = 3;
    const double e = spmpar(&K1);
    const double xmax = spmpar(&K3);
    *x = 0.0e0;
    if (*a <= 0.0e0) {
        *ierr = -2;
        return;
    }
    if (std::fabs(*p + *q - 1.0e0) > e) {
        *ierr = -4;
        return;
    }
    *ierr = 0;
    if (*p == 0.0e0)
        return;
    if (*q == 0.0e0) {
        *x = xmax;
        return;
    }
    if (*a == 1.0e0) {
        // For q near 1, ln q loses the digits that p still has. With p = 1e-20 and q = 1, -ln q
        // would be 0, while alnrel gives x = 1e-20.
        if (*q >= 0.9e0) {
            double minus_p = -*p;
            *x = -alnrel(&minus_p);
        } else {
            *x = -std::log(*q);
        }
        return;
    }
    const int iop = e > 1.e-10 ? 1 : 0;
    const double eps = eps0[iop];
    double xn = *x0;
    const bool started = *x0 > 0.0e0;
    enum class Next { Either, Lower, Upper };
    Next next = Next::Either;

    if (!started && *a < 1.0e0) {
        // Start for a < 1.
        double ap1 = *a + 1.0e0;
        const double g = Xgamm(&ap1);
        const double qg = *q * g;
        if (qg == 0.0e0) {
            *x = xmax;
            *ierr = -8;
            return;
        }
        const double b = qg / *a;
        bool from_p_or_small_q = false;
        // This is the test b > 0.6. For a = 0.5, p = q = 0.5, qg is 0.443 against 0.3, so the
        // start is (p g)^2 = 0.196, which the division at the end of this block raises to 0.226.
        if (qg > 0.6e0 * *a) {
            from_p_or_small_q = true;
        } else if (*a < 0.3e0 && b >= 0.35e0) {
            // Two rounds of the fixed point x = e^(-(b + c)) e^x, starting from x = e^(-(b + c)).
            const double t = std::exp(-(b + c));
            const double u = t * std::exp(t);
            xn = t * std::exp(u);
        } else if (b >= 0.45e0) {
            from_p_or_small_q = true;
        } else {
            if (b == 0.0e0) {
                *x = xmax;
                *ierr = -8;
                return;
            }
            const double y = -std::log(b);
            const double s = 0.5e0 + (0.5e0 - *a);
            const double z = std::log(y);
            const double t = y - s * z;
            if (b >= 0.15e0) {
                xn = y - s * std::log(t) - std::log(1.0e0 + s / (t + 1.0e0));
            } else if (b > 0.01e0) {
                const double u = ((t + 2.0e0 * (3.0e0 - *a)) * t + (2.0e0 - *a) * (3.0e0 - *a)) /
                                 ((t + (5.0e0 - *a)) * t + 2.0e0);
                xn = y - s * std::log(t) - std::log(u);
            } else {
                xn = start_series(*a, y, s, z);
                if (b <= bmin[iop]) {
                    *x = xn;
                    return;
                }
            }
            next = Next::Upper;
        }
        if (from_p_or_small_q) {
            if (b * *q <= 1.e-8) {
                xn = std::exp(-(*q / *a + c));
            } else if (*p > 0.9e0) {
                double minus_q = -*q;
                xn = std::exp((alnrel(&minus_q) + gamln1(a)) / *a);
            } else {
                xn = std::exp(std::log(*p * g) / *a);
            }
            if (xn == 0.0e0) {
                *ierr = -3;
                return;
            }
            // Divides by the first-order factor 1 - x/(a + 1), which the one-term start x^a = p
            // Gamma(a + 1) leaves out.
            xn = xn / (0.5e0 + (0.5e0 - xn / (*a + 1.0e0)));
        }
    } else if (!started) {
        // Start for a > 1: a normal quantile corrected for the skewness.
        const double w = *q <= 0.5e0 ? std::log(*q) : std::log(*p);
        double t = std::sqrt(-(2.0e0 * w));
        double s = t - (((a3 * t + a2) * t + a1) * t + a0) / ((((b4 * t + b3) * t + b2) * t + b1) * t + 1.0e0);
        if (*q > 0.5e0)
            s = -s;
        const double rta = std::sqrt(*a);
        const double s2 = s * s;
        // For a = 100 and p = q = 0.5, s is about 0 and this gives 100 - 1/3, or about 99.667. For
        // small a and small p the sum can turn negative, so it is cut off at 0 next.
        xn = *a + s * rta + (s2 - 1.0e0) / 3.0e0 + s * (s2 - 7.0e0) / (36.0e0 * rta) -
             ((3.0e0 * s2 + 7.0e0) * s2 - 16.0e0) / (810.0e0 * *a) +
             s * ((9.0e0 * s2 + 256.0e0) * s2 - 433.0e0) / (38880.0e0 * *a * rta);
        xn = fifdmax1(xn, 0.0e0);
        if (*a >= amin[iop]) {
            *x = xn;
            const double d = 0.5e0 + (0.5e0 - *x / *a);
            if (std::fabs(d) <= dmin[iop])
                return;
        }
        if (*p > 0.5e0) {
            if (xn >= 3.0e0 * *a) {
                const double y = -(w + gamln(a));
                const double d = fifdmax1(2.0e0, *a * (*a - 1.0e0));
                if (y >= ln10 * d) {
                    xn = start_series(*a, y, 1.0e0 - *a, std::log(y));
                } else {
                    // Two fixed-point rounds, used when y is too small for start_series. They
                    // solve for x in the upper tail, with w = ln q because p > 0.5 here.
                    t = *a - 1.0e0;
                    for (int k = 0; k < 2; ++k) {
                        double v = -(t / (xn + 1.0e0));
                        xn = y + t * std::log(xn) - alnrel(&v);
                    }
                }
            }
            next = Next::Upper;
        } else {
            double ap1 = *a + 1.0e0;
            next = Next::Lower;
            if (xn <= 0.7e0 * ap1) {
                const double wg = w + gamln(&ap1);
                bool refine = true;
                if (xn <= 0.15e0 * ap1) {
                    const double ap2 = *a + 2.0e0;
                    const double ap3 = *a + 3.0e0;
                    // The first xs solves x^a = p Gamma(a + 1). The next three lines put back
                    // e^(-x) and the start of the lower series, the last one with one more term.
                    double xs = std::exp(wg / *a);
                    xs = std::exp((wg + xs - std::log(1.0e0 + xs / ap1 * (1.0e0 + xs / ap2))) / *a);
                    xs = std::exp((wg + xs - std::log(1.0e0 + xs / ap1 * (1.0e0 + xs / ap2))) / *a);
                    xs = std::exp((wg + xs - std::log(1.0e0 + xs / ap1 * (1.0e0 + xs / ap2 * (1.0e0 + xs / ap3)))) / *a);
                    xn = xs;
                    if (xn <= 1.e-2 * ap1) {
                        if (xn <= emin[iop] * ap1) {
                            *x = xn;
                            return;
                        }
                        refine = false;
                    }
                }
                if (refine) {
                    double apn = ap1;
                    t = xn / apn;
                    double sum = 1.0e0 + t;
                    do {
                        apn += 1.0e0;
                        t = t * xn / apn;
                        sum += t;
                    } while (t > 1.e-4);
                    t = wg - std::log(sum);
                    xn = std::exp((xn + t) / *a);
                    // One Newton step on a ln x - x = t, where t holds ln(p Gamma(a + 1)) less the
                    // log of the series sum.
                    xn = xn * (1.0e0 - (*a * std::log(xn) - xn - t) / (*a - xn));
                }
            }
        }
    }

    // Only a start supplied by the caller, or one from the p-based branch for a < 1, leaves the
    // choice open. Then the smaller ratio is the target, because its relative error is the
    // stricter test.
    if (next == Next::Either)
        next = *p > 0.5e0 ? Next::Upper : Next::Lower;
    if (next == Next::Upper)
        schroder(*a, *q, true, xn, eps, x, ierr);
    else
        schroder(*a, *p, false, xn, eps, x, ierr);
}

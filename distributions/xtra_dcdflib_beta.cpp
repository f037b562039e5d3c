// Logarithms of the complete beta function, the Stirling-remainder
// differences that let them be formed without cancellation for large
// arguments, and the leading factor x^a y^b / B(a, b) of the incomplete beta
// ratio (optionally scaled by e^mu).
//
// Notation: del(z) is the Stirling remainder,
//   ln Gamma(z) = (z - 0.5) ln z - z + 0.5 ln(2 pi) + del(z).

#include "dcdflib_internal.h"

#include <cmath>

// Coefficients of the asymptotic series of del in 1/z (shared by algdiv,
// bcorr and ln Gamma; the published copies are identical).
static const double c0 = .833333333333333e-01;
static const double c1 = -.277777777760991e-02;
static const double c2 = .793650666825390e-03;
static const double c3 = -.595202931351870e-03;
static const double c4 = .837308034031215e-03;
static const double c5 = -.165322962780713e-02;

// The series W(b) in t = (1/b)^2 whose terms carry the partial geometric
// sums s_n = (1 - x^n)/(1 - x); the sums are built by recurrence, never by
// powers, so that they stay accurate for x near 1. W(b) c / b is
// del(b) - del(a + b) in the callers' notation.
static double remainder_difference(double x, double b, double c)
{
    const double x2 = x * x;
    const double s3 = 1.0 + (x + x2);
    const double s5 = 1.0 + (x + x2 * s3);
    const double s7 = 1.0 + (x + x2 * s5);
    const double s9 = 1.0 + (x + x2 * s7);
    const double s11 = 1.0 + (x + x2 * s9);
    double t = 1.0 / b;
    t = t * t;
    const double w = ((((c5 * s11 * t + c4 * s9) * t + c3 * s7) * t + c2 * s5) * t + c1 * s3) * t + c0;
    return w * c / b;
}

double stirling_remainder(double a)
{
    const double t = 1.0 / a * (1.0 / a);
    return (((((c5 * t + c4) * t + c3) * t + c2) * t + c1) * t + c0) / a;
}

// ln(Gamma(b) / Gamma(a + b)) for b >= 8, a >= 0.
double algdiv(double* a, double* b)
{
    double h, c, x, d;
    if (*a > *b) {
        h = *b / *a;
        c = 1.0 / (1.0 + h);
        x = h / (1.0 + h);
        d = *a + (*b - 0.5);
    } else {
        h = *a / *b;
        c = h / (1.0 + h);
        x = 1.0 / (1.0 + h);
        d = *b + (*a - 0.5);
    }
    const double w = remainder_difference(x, *b, c);
    double ratio = *a / *b;
    const double u = d * alnrel(&ratio);
    const double v = *a * (std::log(*b) - 1.0);
    // Subtract the smaller of the two large terms first.
    if (u > v)
        return w - v - u;
    return w - u - v;
}

// del(a0) + del(b0) - del(a0 + b0) for a0, b0 >= 8.
double bcorr(double* a0, double* b0)
{
    const double a = fifdmin1(*a0, *b0);
    const double b = fifdmax1(*a0, *b0);
    const double h = a / b;
    const double c = h / (1.0 + h);
    const double x = 1.0 / (1.0 + h);
    const double w = remainder_difference(x, b, c);
    return stirling_remainder(a) + w;
}

// ln B(a0, b0) for a0, b0 > 0, choosing the form by the sizes of the smaller
// argument a and the larger b. `e` is 0.5 ln(2 pi).
static double log_beta(double a0, double b0, double e)
{
    if (std::isnan(a0) || std::isnan(b0))
        return a0 + b0;  // no branch applies; keep the reductions off NaN counts
    double a = fifdmin1(a0, b0);
    double b = fifdmax1(a0, b0);

    if (a >= 8.0) {
        double w = bcorr(&a, &b);
        double h = a / b;
        const double c = h / (1.0 + h);
        const double u = -((a - 0.5) * std::log(c));
        const double v = b * alnrel(&h);
        if (u > v)
            return -0.5 * std::log(b) + e + w - v - u;
        return -0.5 * std::log(b) + e + w - u - v;
    }

    if (a < 1.0) {
        if (b >= 8.0)
            return gamln(&a) + algdiv(&a, &b);
        double apb = a + b;
        return gamln(&a) + (gamln(&b) - gamln(&apb));
    }

    double w;
    if (a <= 2.0) {
        if (b <= 2.0)
            return gamln(&a) + gamln(&b) - gsumln(&a, &b);
        w = 0.0;
        if (b >= 8.0)
            return gamln(&a) + algdiv(&a, &b);
    } else if (b > 1000.0) {
        // 2 < a < 8, b > 1000: reduce a to (1, 2] against a large b.
        const int n = static_cast<int>(a - 1.0);
        w = 1.0;
        for (int i = 0; i < n; ++i) {
            a -= 1.0;
            w = w * a / (1.0 + a / b);
        }
        return std::log(w) - n * std::log(b) + (gamln(&a) + algdiv(&a, &b));
    } else {
        // 2 < a < 8, b <= 1000: reduce a to (1, 2].
        const int n = static_cast<int>(a - 1.0);
        w = 1.0;
        for (int i = 0; i < n; ++i) {
            a -= 1.0;
            const double h = a / b;
            w = w * h / (1.0 + h);
        }
        w = std::log(w);
        if (b >= 8.0)
            return w + gamln(&a) + algdiv(&a, &b);
    }

    // b < 8: reduce b to (1, 2] too, then both lie where gsumln applies.
    const int n = static_cast<int>(b - 1.0);
    double z = 1.0;
    for (int i = 0; i < n; ++i) {
        b -= 1.0;
        z = z * b / (a + b);
    }
    return w + std::log(z) + (gamln(&a) + (gamln(&b) - gsumln(&a, &b)));
}

double betaln(double* a0, double* b0)
{
    static const double e = .918938533204673e0;
    return log_beta(*a0, *b0, e);
}

double dlnbet(double* a0, double* b0)
{
    static const double e = .918938533204673e0;
    return log_beta(*a0, *b0, e);
}

// ln B(a, b) minus its Stirling form, summed from the smallest term up.
double dbetrm(double* a, double* b)
{
    double apb = *a + *b;
    double big = fifdmax1(*a, *b);
    double small = fifdmin1(*a, *b);
    double r = -dstrem(&apb);
    r += dstrem(&big);
    r += dstrem(&small);
    return r;
}

// e^(mu + x): one exponential of the sum when mu and x have opposite signs
// and the sum keeps the sign that cannot overflow or underflow, otherwise
// the product of two exponentials.
double esum(int* mu, double* x)
{
    if (*x > 0.0) {
        if (*mu > 0)
            return std::exp(static_cast<double>(*mu)) * std::exp(*x);
        const double w = *mu + *x;
        if (w < 0.0)
            return std::exp(static_cast<double>(*mu)) * std::exp(*x);
        return std::exp(w);
    }
    if (*mu < 0)
        return std::exp(static_cast<double>(*mu)) * std::exp(*x);
    const double w = *mu + *x;
    if (w > 0.0)
        return std::exp(static_cast<double>(*mu)) * std::exp(*x);
    return std::exp(w);
}

// 1/Gamma(1 + a + b) for a + b <= 2, as 1 + gam1 of the sum or of the sum
// less 1.
static double rgamma_sum(double a, double b)
{
    double apb = a + b;
    if (apb <= 1.0)
        return 1.0 + gam1(&apb);
    double apbm1 = a + b - 1.0;
    return (1.0 + gam1(&apbm1)) / apb;
}

double beta_shape_reduction(double a0, double* b0, double* t)
{
    double u = gamln1(&a0);
    const int n = static_cast<int>(*b0 - 1.0);
    if (n >= 1) {
        double c = 1.0;
        for (int i = 0; i < n; ++i) {
            *b0 -= 1.0;
            c = c * *b0 / (a0 + *b0);
        }
        u = std::log(c) + u;
    }
    *b0 -= 1.0;
    *t = rgamma_sum(a0, *b0);
    return u;
}

double beta_unit_factor(double a, double b)
{
    const double z = rgamma_sum(a, b);
    return (1.0 + gam1(&a)) * (1.0 + gam1(&b)) / z;
}

// e^mu x^a y^b / B(a, b) for 0 < x < 1, y = 1 - x. With mu = 0 every
// esum below is the plain exponential, so this also serves brcomp.
static double scaled_beta_factor(int mu, double a, double b, double x, double y)
{
    static const double Const = .398942280401433e0;
    double a0 = fifdmin1(a, b);

    if (a0 >= 8.0) {
        // Both arguments large: the exponent as a u + b v with rlog1 forms
        // near the centre x0 = a/(a + b).
        double h, x0, y0, lambda;
        if (a > b) {
            h = b / a;
            x0 = 1.0 / (1.0 + h);
            y0 = h / (1.0 + h);
            lambda = (a + b) * y - b;
        } else {
            h = a / b;
            x0 = h / (1.0 + h);
            y0 = 1.0 / (1.0 + h);
            lambda = a - (a + b) * x;
        }
        double e = -lambda / a;
        const double u = std::fabs(e) <= 0.6 ? rlog1(&e) : e - std::log(x / x0);
        e = lambda / b;
        const double v = std::fabs(e) <= 0.6 ? rlog1(&e) : e - std::log(y / y0);
        double expo = -(a * u + b * v);
        const double z = esum(&mu, &expo);
        return Const * std::sqrt(b * x0) * z * std::exp(-bcorr(&a, &b));
    }

    double lnx, lny;
    if (x <= 0.375) {
        lnx = std::log(x);
        double mx = -x;
        lny = alnrel(&mx);
    } else if (y <= 0.375) {
        double my = -y;
        lnx = alnrel(&my);
        lny = std::log(y);
    } else {
        lnx = std::log(x);
        lny = std::log(y);
    }
    double z = a * lnx + b * lny;

    if (!(a0 < 1.0)) {
        double expo = z - betaln(&a, &b);
        return esum(&mu, &expo);
    }

    double b0 = fifdmax1(a, b);
    if (b0 >= 8.0) {
        const double u = gamln1(&a0) + algdiv(&a0, &b0);
        double expo = z - u;
        return a0 * esum(&mu, &expo);
    }

    if (b0 > 1.0) {
        double t;
        z -= beta_shape_reduction(a0, &b0, &t);
        return a0 * esum(&mu, &z) * (1.0 + gam1(&b0)) / t;
    }

    // Both arguments at most 1.
    const double r = esum(&mu, &z);
    if (r == 0.0)
        return 0.0;
    const double c = beta_unit_factor(a, b);
    return r * (a0 * c) / (1.0 + a0 / b0);
}

double brcomp(double* a, double* b, double* x, double* y)
{
    if (*x == 0.0 || *y == 0.0)
        return 0.0;
    return scaled_beta_factor(0, *a, *b, *x, *y);
}

double brcmp1(int* mu, double* a, double* b, double* x, double* y)
{
    return scaled_beta_factor(*mu, *a, *b, *x, *y);
}

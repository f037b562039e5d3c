// Machine constants derived from ipmpar, the small numeric helpers, the stop
// routine, and elementary functions evaluated accurately near their points
// of cancellation.

#include "dcdflib_internal.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// i <= 1: the machine epsilon; i = 2: the smallest positive normal double;
// i >= 3: the largest double. Built from the base, digit count and exponent
// range that ipmpar reports.
double spmpar(int* i)
{
    int K1 = 4;
    int K2 = 8;
    int K3 = 9;
    int K4 = 10;
    const double b = ipmpar(&K1);
    const int m = ipmpar(&K2);
    if (*i <= 1)
        return std::pow(b, 1 - m);
    if (*i == 2) {
        const int emin = ipmpar(&K3);
        const double binv = 1.0 / b;
        const double w = std::pow(b, emin + 2);
        return w * binv * binv * binv;
    }
    const int emax = ipmpar(&K4);
    const double bm1 = b - 1.0;
    double z = std::pow(b, m - 1);
    const double w = ((z - 1.0) * b + bm1) / (b * z);
    z = std::pow(b, emax - 2);
    return w * z * b * b;
}

// l = 0: the largest w with e^w finite; l != 0: the most negative w with e^w
// a nonzero normal number; both scaled by 0.99999 for safety.
double exparg(int* l)
{
    int K1 = 4;
    int K2 = 9;
    int K3 = 10;
    static const double lnb2 = .69314718055995e0;
    static const double lnb8 = 2.0794415416798e0;
    static const double lnb16 = 2.7725887222398e0;
    const int b = ipmpar(&K1);
    double lnb;
    if (b == 2)
        lnb = lnb2;
    else if (b == 8)
        lnb = lnb8;
    else if (b == 16)
        lnb = lnb16;
    else
        lnb = std::log(static_cast<double>(b));
    int m;
    if (*l == 0) {
        m = ipmpar(&K3);
    } else {
        m = ipmpar(&K2) - 1;
    }
    return 0.99999e0 * (m * lnb);
}

// Integer parts go through a 32-bit int; arguments whose integer part does
// not fit one (and NaN) are handled without the conversion so that no call
// is undefined.
static const double int32_limit = 2147483648.0;  // 2^31

double fifdint(double a)
{
    if (std::fabs(a) < int32_limit)
        return static_cast<double>(static_cast<std::int32_t>(a));
    return std::trunc(a);
}

double fifdmax1(double a, double b)
{
    return b > a ? b : a;
}

double fifdmin1(double a, double b)
{
    return b > a ? a : b;
}

double fifdsign(double mag, double sign)
{
    return sign < 0.0 ? -std::fabs(mag) : std::fabs(mag);
}

long fifidint(double a)
{
    if (!(a >= 1.0))
        return 0;  // below 1, or NaN
    if (a >= int32_limit)
        return 2147483647L;
    return static_cast<std::int32_t>(a);
}

long fifmod(long a, long b)
{
    return a % b;
}

void ftnstop(const char* msg)
{
    if (msg != nullptr)
        std::fprintf(stderr, "%s\n", msg);
    std::exit(1);
}

// e^x - 1: a rational form near 0, the exponential with the halves
// subtracted in a careful order elsewhere.
static double expm1_rational(double x)
{
    static const double p1 = .914041914819518e-09;
    static const double p2 = .238082361044469e-01;
    static const double q1 = -.499999999085958e+00;
    static const double q2 = .107141568980644e+00;
    static const double q3 = -.119041179760821e-01;
    static const double q4 = .595130811860248e-03;
    if (std::fabs(x) <= 0.15e0)
        return x * (((p2 * x + p1) * x + 1.0e0) / ((((q4 * x + q3) * x + q2) * x + q1) * x + 1.0e0));
    const double w = std::exp(x);
    if (x > 0.0)
        return w * (0.5e0 + (0.5e0 - 1.0e0 / w));
    return (w - 0.5e0) - 0.5e0;
}

double rexp(double* x)
{
    return expm1_rational(*x);
}

double dexpm1(double* x)
{
    return expm1_rational(*x);
}

// The series shared by rlog and rlog1: with r = u / (u + 2) and t = r^2,
// 2 t (1 / (1 - r) - r w(t)) + w1 is u + 1 - ln(u + 1) shifted by the
// correction w1 of the reduced argument.
static double rlog_series(double u, double w1)
{
    static const double p0 = .333333333333333e+00;
    static const double p1 = -.224696413112536e+00;
    static const double p2 = .620886815375787e-02;
    static const double q1 = -.127408923933623e+01;
    static const double q2 = .354508718369557e+00;
    const double r = u / (u + 2.0e0);
    const double t = r * r;
    const double w = ((p2 * t + p1) * t + p0) / ((q2 * t + q1) * t + 1.0e0);
    return 2.0e0 * t * (1.0e0 / (1.0e0 - r) - r * w) + w1;
}

// The values of x - 1 - ln x at 0.7 and at 4/3, where the reduced
// arguments are centred.
static const double rlog_a = .566749439387324e-01;
static const double rlog_b = .456512608815524e-01;

double rlog(double* x)
{
    if (*x < 0.61e0 || *x > 1.57e0) {
        const double r = (*x - 0.5e0) - 0.5e0;
        return r - std::log(*x);
    }
    if (*x < 0.82e0) {
        const double u = (*x - 0.7e0) / 0.7e0;
        return rlog_series(u, rlog_a - u * 0.3e0);
    }
    if (*x > 1.18e0) {
        const double u = 0.75e0 * *x - 1.e0;
        return rlog_series(u, rlog_b + u / 3.0e0);
    }
    return rlog_series((*x - 0.5e0) - 0.5e0, 0.0e0);
}

double rlog1(double* x)
{
    if (*x < -0.39e0 || *x > 0.57e0) {
        const double w = (*x + 0.5e0) + 0.5e0;
        return *x - std::log(w);
    }
    if (*x < -0.18e0) {
        const double h = (*x + 0.3e0) / 0.7e0;
        return rlog_series(h, rlog_a - h * 0.3e0);
    }
    if (*x > 0.18e0) {
        const double h = 0.75e0 * *x - 0.25e0;
        return rlog_series(h, rlog_b + h / 3.0e0);
    }
    return rlog_series(*x, 0.0e0);
}

// ln(1 + a): the library's log away from 0, a rational form in
// (a / (a + 2))^2 near it.
static double log1p_rational(double a)
{
    static const double p1 = -.129418923021993e+01;
    static const double p2 = .405303492862024e+00;
    static const double p3 = -.178874546012214e-01;
    static const double q1 = -.162752256355323e+01;
    static const double q2 = .747811014037616e+00;
    static const double q3 = -.845104217945565e-01;
    if (std::fabs(a) > 0.375e0)
        return std::log(1.0e0 + a);
    const double t = a / (a + 2.0e0);
    const double t2 = t * t;
    const double w = (((p3 * t2 + p2) * t2 + p1) * t2 + 1.0e0) / (((q3 * t2 + q2) * t2 + q1) * t2 + 1.0e0);
    return 2.0e0 * t * w;
}

double alnrel(double* a)
{
    return log1p_rational(*a);
}

double dln1px(double* a)
{
    return log1p_rational(*a);
}

double dln1mx(double* x)
{
    double minus_x = -*x;
    return dln1px(&minus_x);
}

double devlpl(const double* a, int* n, double* x)
{
    double term = a[*n - 1];
    for (int i = *n - 2; i >= 0; --i)
        term = term * *x + a[i];
    return term;
}

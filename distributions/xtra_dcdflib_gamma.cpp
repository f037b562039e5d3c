// The gamma function and its logarithms, the ratio e^(-x) x^a / Gamma(a),
// Stirling's remainder, the digamma function, the error function and its
// complement, and the logarithm of the upper normal tail.

#include "dcdflib_internal.h"

#include <cmath>

// ln sqrt(2 pi), the constant of Stirling's approximation.
static const double hln2pi = 0.91893853320467274178e0;

// ---- ln Gamma(1 + a) and 1/Gamma(a + 1) - 1 near 0 and 1 -------------------

double gamln1(double* a)
{
    // The p and q coefficients serve arguments below 0.6 and the r and s coefficients the rest.
    // The second form is a function of a - 1, so the two sets cannot be mixed.
    static const double p0 = .577215664901533e+00;
    static const double p1 = .844203922187225e+00;
    static const double p2 = -.168860593646662e+00;
    static const double p3 = -.780427615533591e+00;
    static const double p4 = -.402055799310489e+00;
    static const double p5 = -.673562214325671e-01;
    static const double p6 = -.271935708322958e-02;
    static const double q1 = .288743195473681e+01;
    static const double q2 = .312755088914843e+01;
    static const double q3 = .156875193295039e+01;
    static const double q4 = .361951990101499e+00;
    static const double q5 = .325038868253937e-01;
    static const double q6 = .667465618796164e-03;
    static const double r0 = .422784335098467e+00;
    static const double r1 = .848044614534529e+00;
    static const double r2 = .565221050691933e+00;
    static const double r3 = .156513060486551e+00;
    static const double r4 = .170502484022650e-01;
    static const double r5 = .497958207639485e-03;
    static const double s1 = .124313399877507e+01;
    static const double s2 = .548042109832463e+00;
    static const double s3 = .101552187439830e+00;
    static const double s4 = .713309612391000e-02;
    static const double s5 = .116165475989616e-03;
    const double t = *a;
    // ln Gamma(1 + a) is zero at a = 0 and at a = 1. Each branch factors out its own zero, t here
    // and t - 1 below, so values close to either zero keep their relative accuracy and the zeros
    // come out exact.
    if (t < 0.6e0) {
        const double w = ((((((p6 * t + p5) * t + p4) * t + p3) * t + p2) * t + p1) * t + p0) /
                         ((((((q6 * t + q5) * t + q4) * t + q3) * t + q2) * t + q1) * t + 1.0e0);
        return -(t * w);
    }
    const double x = (t - 0.5e0) - 0.5e0;
    const double w = (((((r5 * x + r4) * x + r3) * x + r2) * x + r1) * x + r0) /
                     (((((s5 * x + s4) * x + s3) * x + s2) * x + s1) * x + 1.0e0);
    return x * w;
}

// Works with t, which is a itself up to 0.5 and a - 1 above, and picks the rational form by the
// sign of t: a = 1.25 gives t = 0.25 and the first form, a = 0.75 gives t = -0.25 and the second.
// The shifted cases return to a through Gamma(a + 1) = a Gamma(a).
double gam1(double* a)
{
    static const double p[7] = {
        .577215664901533e+00, -.409078193005776e+00, -.230975380857675e+00, .597275330452234e-01,
        .766968181649490e-02, -.514889771323592e-02, .589597428611429e-03,
    };
    static const double q[5] = {
        .100000000000000e+01, .427569613095214e+00, .158451672430138e+00, .261132021441447e-01,
        .423244297896961e-02,
    };
    static const double r[9] = {
        -.422784335098468e+00, -.771330383816272e+00, -.244757765222226e+00, .118378989872749e+00,
        .930357293360349e-03,  -.118290993445146e-01, .223047661158249e-02,  .266505979058923e-03,
        -.132674909766242e-03,
    };
    static const double s1 = .273076135303957e+00;
    static const double s2 = .559398236957378e-01;
    double t = *a;
    const double d = *a - 0.5e0;
    if (d > 0.0e0)
        t = d - 0.5e0;
    if (t == 0.0e0)
        return 0.0e0;
    if (t > 0.0e0) {
        const double top = (((((p[6] * t + p[5]) * t + p[4]) * t + p[3]) * t + p[2]) * t + p[1]) * t + p[0];
        const double bot = (((q[4] * t + q[3]) * t + q[2]) * t + q[1]) * t + 1.0e0;
        const double w = top / bot;
        // Here w stands for (1/Gamma(1 + t) - 1) / t. In the shifted case the result is (1 + t w)
        // / a - 1, which with a = 1 + t reduces to t (w - 1) / a and keeps the factor t that
        // vanishes at a = 1.
        if (d > 0.0e0)
            return t / *a * (w - 0.5e0 - 0.5e0);
        return *a * w;
    }
    const double top =
        (((((((r[8] * t + r[7]) * t + r[6]) * t + r[5]) * t + r[4]) * t + r[3]) * t + r[2]) * t + r[1]) * t +
        r[0];
    const double bot = (s2 * t + s1) * t + 1.0e0;
    const double w = top / bot;
    // This form yields the same w already reduced by 1, so the shifted case uses it as it is and
    // the unshifted case adds the 1 back in two halves.
    if (d > 0.0e0)
        return t * w / *a;
    return *a * (w + 0.5e0 + 0.5e0);
}

// ---- ln Gamma(a) -------------------------------------------------------------

// ln Gamma(a) for a > 0: through gamln1 up to 10 (shifting the argument
// down by recurrence above 2.25), Stirling's series from 10 on.
static double log_gamma(double a)
{
    // Equals ln sqrt(2 pi) - 1/2. The missing half belongs to the factored Stirling term (a -
    // 0.5)(ln a - 1) in the last return, so this constant is not interchangeable with hln2pi.
    static const double d = .418938533204673e0;
    if (a <= 0.8e0) {
        double t = a;
        return gamln1(&t) - std::log(a);
    }
    if (a <= 2.25e0) {
        double t = (a - 0.5e0) - 0.5e0;
        return gamln1(&t);
    }
    if (a < 10.0e0) {
        // Brings the argument down into [1.25, 2.25) and collects the factors in w. For a = 5, n
        // is 3, t runs through 4, 3, 2 and w becomes 24; gamln1(1) is 0, which leaves ln 24 = ln
        // Gamma(5).
        const int n = static_cast<int>(a - 1.25e0);
        double t = a;
        double w = 1.0e0;
        for (int i = 1; i <= n; ++i) {
            t -= 1.0e0;
            w = t * w;
        }
        double t1 = t - 1.0e0;
        return gamln1(&t1) + std::log(w);
    }
    return d + stirling_remainder(a) + (a - 0.5e0) * (std::log(a) - 1.0e0);
}

// Shares log_gamma with dlngam, so both entry points return identical values for the same
// argument.
double gamln(double* a)
{
    return log_gamma(*a);
}

double dlngam(double* a)
{
    return log_gamma(*a);
}

// Independent of log_gamma: up to 6 it takes the logarithm of a rational approximation to Gamma on
// [2, 3], and above 6 it uses Stirling's series at an argument raised above 11.
double alngam(double* x)
{
    static const double scoefn[9] = {
        0.62003838007127258804e2, 0.36036772530024836321e2, 0.20782472531792126786e2,
        0.6338067999387272343e1,  0.215994312846059073e1,   0.3980671310203570498e0,
        0.1093115956710439502e0,  0.92381945590275995e-2,   0.29737866448101651e-2,
    };
    static const double scoefd[4] = {
        0.62003838007126989331e2,
        0.9822521104713994894e1,
        -0.8906016659497461257e1,
        0.1000000000000000000e1,
    };
    static const double coef[5] = {
        0.83333333333333023564e-1, -0.27777777768818808e-2, 0.79365006754279e-3,
        -0.594997310889e-3,        0.8065880899e-3,
    };
    int nnum = 9;
    int nden = 4;
    int ncoef = 5;
    if (*x <= 6.0e0) {
        double prod = 1.0e0;
        double xx = *x;
        // The recurrence moves xx into [2, 3] while prod holds Gamma(x) / Gamma(xx). For x = 5, xx
        // goes to 4 and then 3, and prod becomes 12; Gamma(3) = 2 gives 24. For x = 0.5 the second
        // loop divides by 0.5 and 1.5 and ends at xx = 2.5.
        if (*x > 3.0e0) {
            while (xx > 3.0e0) {
                xx -= 1.0e0;
                prod *= xx;
            }
        }
        if (*x < 2.0e0) {
            while (xx < 2.0e0) {
                prod /= xx;
                xx += 1.0e0;
            }
        }
        double y = xx - 2.0e0;
        return std::log(prod * devlpl(scoefn, &nnum, &y) / devlpl(scoefd, &nden, &y));
    }
    double offset = hln2pi;
    // The number of unit steps that lift x above 11, where five series terms are used. For x =
    // 6.5, n is 5 and xx is 11.5; from x above 11 on, fifidint yields 0 and x is used unshifted.
    const long n = fifidint(12.0e0 - *x);
    double xx = *x;
    if (n > 0) {
        double prod = 1.0e0;
        for (long i = 1; i <= n; ++i)
            prod *= *x + static_cast<double>(i - 1);
        // prod is x (x + 1) ... (x + n - 1) = Gamma(x + n) / Gamma(x), so its logarithm is taken
        // off the value computed at xx.
        offset -= std::log(prod);
        xx = *x + static_cast<double>(n);
    }
    double y = 1.0e0 / (xx * xx);
    return devlpl(coef, &ncoef, &y) / xx + offset + (xx - 0.5e0) * std::log(xx) - xx;
}

// Computes ln Gamma(a + b) from x = a + b - 2, using the recurrence to keep the argument of gamln1
// near 0 and 1. For a = b = 2, x is 2, gamln1(1) contributes 0 and the last return gives ln(2 * 3)
// = ln Gamma(4).
double gsumln(double* a, double* b)
{
    double x = *a + *b - 2.0e0;
    if (x <= 0.25e0) {
        double t = 1.0e0 + x;
        return gamln1(&t);
    }
    if (x <= 1.25e0)
        return gamln1(&x) + alnrel(&x);
    double t = x - 1.0e0;
    return gamln1(&t) + std::log(x * (1.0e0 + x));
}

// ---- Gamma(a) and e^(-x) x^a / Gamma(a) -----------------------------------

double Xgamm(double* a)
{
    // Highest power first, the reverse of the order devlpl expects, because the loop further down
    // starts from element 0 and multiplies by x at each step.
    static const double p[7] = {
        .539637273585445e-03, .261939260042690e-02, .204493667594920e-01, .730981088720487e-01,
        .279648642639792e+00, .553413866010467e+00, 1.0e0,
    };
    static const double q[7] = {
        -.832979206704073e-03, .470059485860584e-02, .225211131035340e-01, -.170458969313360e+00,
        -.567902761974940e-01, .113062953091122e+01, 1.0e0,
    };
    static const double r1 = .820756370353826e-03;
    static const double r2 = -.595156336428591e-03;
    static const double r3 = .793650663183693e-03;
    static const double r4 = -.277777777770481e-02;
    static const double r5 = .833333333333333e-01;
    static const double d = .41893853320467274178e0;
    static const double pi = 3.1415926535898e0;
    // A return of 0 is the signal that the value cannot be given: NaN, a pole, overflow or a
    // magnitude of 1000 and more. Gamma itself has no zeros, so callers can test for it.
    if (std::isnan(*a))
        return 0.0e0;  // no value can be formed; also keeps the truncation below defined
    double x = *a;
    if (std::fabs(*a) < 15.0e0) {
        double t = 1.0e0;
        const int m = static_cast<int>(*a) - 1;
        // For a of 2 or more, t collects the factors while x falls into [0, 1). For a = 3.5, m is
        // 2, t becomes 2.5 * 1.5 = 3.75 and x ends at 0.5, so the result is Gamma(1.5) * 3.75.
        if (m > 0) {
            for (int j = 1; j <= m; ++j) {
                x -= 1.0e0;
                t = x * t;
            }
            x -= 1.0e0;
        } else if (m == 0) {
            x -= 1.0e0;
        } else {
            // Below 1 the recurrence runs upward and t becomes a divisor. For a = -2.5, k is 2,
            // the factors are -2.5, -1.5, -0.5 and 0.5, and t is -0.9375. At zero or a negative
            // integer one factor is 0, which marks the pole.
            t = *a;
            if (*a <= 0.0e0) {
                const int k = -m - 1;
                for (int j = 1; j <= k; ++j) {
                    x += 1.0e0;
                    t = x * t;
                }
                x += 1.0e0;
                t = x * t;
                if (t == 0.0e0)
                    return 0.0e0;
            }
            // Reciprocal of a tiny product: the rational form is not needed,
            // and 1/t may overflow.
            if (std::fabs(t) < 1.e-30) {
                int K2 = 3;
                if (std::fabs(t) * spmpar(&K2) <= 1.0001e0)
                    return 0.0e0;
                return 1.0e0 / t;
            }
        }
        // Gamma(1 + x) for 0 <= x < 1.
        double top = p[0];
        double bot = q[0];
        for (int i = 1; i < 7; ++i) {
            top = p[i] + x * top;
            bot = q[i] + x * bot;
        }
        const double g = top / bot;
        if (*a < 1.0e0)
            return g / t;
        return g * t;
    }
    // Also stops infinities before the conversion to long below.
    if (std::fabs(*a) >= 1.e3)
        return 0.0e0;
    double s = 0.0e0;
    if (*a <= 0.0e0) {
        // For negative a, Stirling's formula is evaluated at x = -a and the reflection Gamma(-x)
        // Gamma(x) = -pi / (x sin(pi x)) gives the result. s holds -sin(pi x) / pi, computed from
        // the fractional part t for accuracy.
        x = -*a;
        const long n = static_cast<long>(x);
        double t = x - static_cast<double>(n);
        // sin(pi t) is symmetric about t = 0.5, and the smaller angle avoids the cancellation
        // close to pi.
        if (t > 0.9e0)
            t = 1.0e0 - t;
        s = std::sin(pi * t) / pi;
        // sin(pi x) is (-1)^n sin(pi t), so the minus sign of the reflection survives only for
        // even n. For a = -15.5, n is 15 and the result is positive.
        if (fifmod(n, 2) == 0)
            s = -s;
        if (s == 0.0e0)
            return 0.0e0;
    }
    const double t = 1.0e0 / (x * x);
    double g = ((((r1 * t + r2) * t + r3) * t + r4) * t + r5) / x;
    g = d + g + (x - 0.5e0) * (std::log(x) - 1.0e0);
    int K3 = 0;
    // Tested before the exponential so that exp(g) cannot overflow; the zero index makes exparg
    // return the upper limit.
    if (g > 0.99999e0 * exparg(&K3))
        return 0.0e0;
    const double big_g = std::exp(g);
    if (*a < 0.0e0)
        return 1.0e0 / (big_g * s) / x;
    return big_g;
}

// Below 20 the power and exponential are combined in one exponent and divided by Gamma(a). From 20
// on, Stirling's formula cancels the large parts of x^a, e^(-x) and Gamma(a) analytically instead
// of subtracting them in floating point.
double rcomp(double* a, double* x)
{
    static const double rt2pin = .398942280401433e0;
    if (*a < 20.0e0) {
        const double t = *a * std::log(*x) - *x;
        // For a below 1, 1/Gamma(a) is written as a / Gamma(a + 1) = a (1 + gam1(a)), which stays
        // accurate as a approaches 0.
        if (*a < 1.0e0)
            return *a * std::exp(t) * (1.0e0 + gam1(a));
        return std::exp(t) / Xgamm(a);
    }
    double u = *x / *a;
    // x is zero or the quotient underflowed; rlog would otherwise take the logarithm of 0.
    if (u == 0.0e0)
        return 0.0e0;
    const double t = 1.0e0 / *a * (1.0e0 / *a);
    // The negated Stirling remainder, -1/(12a) + 1/(360a^3) - ..., over the common denominator
    // 1260a. The next line adds -a (u - 1 - ln u), which is 0 at x = a, where the whole expression
    // reduces to about sqrt(a / (2 pi)).
    double t1 = (((0.75e0 * t - 1.0e0) * t + 3.5e0) * t - 105.0e0) / (*a * 1260.0e0);
    t1 -= *a * rlog(&u);
    return rt2pin * std::sqrt(*a) * std::exp(t1);
}

// ---- Stirling's remainder ----------------------------------------------------

double dstrem(double* z)
{
    // The leading zero aligns the series with devlpl: the polynomial in 1/z^2 then starts at 1/(12
    // z^2), and multiplying by z gives 1/(12 z) - 1/(360 z^3) + ...
    static const double coef[10] = {
        0.0e0,
        0.0833333333333333333333333333333e0,
        -0.00277777777777777777777777777778e0,
        0.000793650793650793650793650793651e0,
        -0.000595238095238095238095238095238e0,
        0.000841750841750841750841750841751e0,
        -0.00191752691752691752691752691753e0,
        0.00641025641025641025641025641026e0,
        -0.0295506535947712418300653594771e0,
        0.179644372368830573164938490016e0,
    };
    // ftnstop ends the process, so no value is returned for these arguments.
    if (*z <= 0.0e0)
        ftnstop("Zero or negative argument in DSTREM");
    if (*z > 6.0e0) {
        int n = 10;
        double y = 1.0e0 / (*z * *z);
        return devlpl(coef, &n, &y) * *z;
    }
    return dlngam(z) - (hln2pi + (*z - 0.5e0) * std::log(*z) - *z);
}

// ---- Digamma -------------------------------------------------------------------

double psi(double* xx)
{
    static const double piov4 = .785398163397448e0;
    // The positive zero of psi. The form for x up to 3 carries x - dx0 as a factor, so results
    // near this root keep their relative accuracy.
    static const double dx0 = 1.461632144968362341262659542325721325e0;
    static const double p1[7] = {
        .895385022981970e-02, .477762828042627e+01, .142441585084029e+03, .118645200713425e+04,
        .363351846806499e+04, .413810161269013e+04, .130560269827897e+04,
    };
    static const double q1[6] = {
        .448452573429826e+02, .520752771467162e+03, .221000799247830e+04,
        .364127349079381e+04, .190831076596300e+04, .691091682714533e-05,
    };
    static const double p2[4] = {
        -.212940445131011e+01,
        -.701677227766759e+01,
        -.448616543918019e+01,
        -.648157123766197e+00,
    };
    static const double q2[4] = {
        .322703493791143e+02,
        .892920700481861e+02,
        .546117738103215e+02,
        .777788548522962e+01,
    };
    int K1 = 3;
    int K2 = 1;
    // Two limits in one: the size up to which the reflection is attempted and the point from which
    // ln x is used without correction terms. Doubles beyond 1/epsilon have no fractional part left
    // to reduce.
    const double xmax1 = fifdmin1(static_cast<double>(ipmpar(&K1)), 1.0e0 / spmpar(&K2));
    const double xsmall = 1.e-9;
    double x = *xx;
    double aug = 0.0e0;
    if (x < 0.5e0) {
        // Reflection: psi(1 - x) = psi(x) + pi cot(pi x).
        if (std::fabs(x) <= xsmall) {
            if (x == 0.0e0)
                return 0.0e0;
            // Near 0, pi cot(pi x) is 1/x to working precision. Zero itself is a pole, and poles
            // return 0.
            aug = -(1.0e0 / x);
        } else {
            double w = -x;
            double sgn = piov4;
            // sgn carries pi/4 with the sign of -x, and the factor 4 below completes -pi cot(pi
            // x). For x = 0.25, nq is 1 and w becomes 1, so z is pi/4 and aug is -pi.
            if (w <= 0.0e0) {
                w = -w;
                sgn = -sgn;
            }
            if (w >= xmax1)
                return 0.0e0;
            // Reduce w to [0, 1) and then to an octant, so that pi cot(pi x)
            // comes from a sine and a cosine of an angle in [0, pi/4].
            long nq = fifidint(w);
            w -= static_cast<double>(nq);
            nq = fifidint(w * 4.0e0);
            w = 4.0e0 * (w - static_cast<double>(nq) * .25e0);
            long n = nq / 2;
            // In odd quarters the angle is measured back from the end of the quarter, which keeps
            // z within [0, pi/4]. The next test flips the sign in the second half of the period,
            // where the cotangent is negative.
            if (n + n != nq)
                w = 1.0e0 - w;
            const double z = piov4 * w;
            long m = n / 2;
            if (m + m != n)
                sgn = -sgn;
            n = (nq + 1) / 2;
            m = n / 2;
            m += m;
            // The outer quarters, nq = 0 and 3, use the cotangent of z; the middle ones, 1 and 2,
            // use the tangent, because there z is measured from the half-way point.
            if (m == n) {
                if (z == 0.0e0)
                    return 0.0e0;  // a pole
                aug = sgn * 4.0e0 * std::cos(z) / std::sin(z);
            } else {
                aug = sgn * 4.0e0 * std::sin(z) / std::cos(z);
            }
        }
        x = 1.0e0 - x;
    }
    if (x <= 3.0e0) {
        double den = x;
        double upper = p1[0] * x;
        for (int i = 1; i <= 5; ++i) {
            den = (den + q1[i - 1]) * x;
            upper = (upper + p1[i]) * x;
        }
        den = (upper + p1[6]) / (den + q1[5]);
        const double xmx0 = x - dx0;
        return den * xmx0 + aug;
    }
    if (x < xmax1) {
        const double w = 1.0e0 / (x * x);
        double den = w;
        double upper = p2[0] * w;
        for (int i = 1; i <= 3; ++i) {
            den = (den + q2[i - 1]) * w;
            upper = (upper + p2[i]) * w;
        }
        // The asymptotic form ln x - 1/(2x) plus a rational correction in 1/x^2; aug still carries
        // the reflection term when the original argument was negative.
        aug = upper / (den + q2[3]) - 0.5e0 / x + aug;
    }
    return aug + std::log(x);
}

// ---- Error function and its complement -------------------------------------------

// The rational forms shared by erf1 and erfc1: near 0 in x^2, on (0.5, 4]
// in |x|, and beyond 4 in 1/x^2.
namespace {

const double erf_a[5] = {
    .771058495001320e-04, -.133733772997339e-02, .323076579225834e-01, .479137145607681e-01,
    .128379167095513e+00,
};
const double erf_b[3] = {.301048631703895e-02, .538971687740286e-01, .375795757275549e+00};
const double erf_p[8] = {
    -1.36864857382717e-07, 5.64195517478974e-01, 7.21175825088309e+00, 4.31622272220567e+01,
    1.52989285046940e+02,  3.39320816734344e+02, 4.51918953711873e+02, 3.00459261020162e+02,
};
const double erf_q[8] = {
    1.00000000000000e+00, 1.27827273196294e+01, 7.70001529352295e+01, 2.77585444743988e+02,
    6.38980264465631e+02, 9.31354094850610e+02, 7.90950925327898e+02, 3.00459260956983e+02,
};
const double erf_r[5] = {
    2.10144126479064e+00, 2.62370141675169e+01, 2.13688200555087e+01, 4.65807828718470e+00,
    2.82094791773523e-01,
};
const double erf_s[4] = {9.41537750555460e+01, 1.87114811799590e+02, 9.90191814623914e+01,
                         1.80124575948747e+01};
const double erf_c = .564189583547756e0;  // 1/sqrt(pi)

// x top / bot for |x| <= 0.5, t = x^2: erf(x).
double erf_near_zero(double x, double t)
{
    // The constant term is 2/sqrt(pi) split as 1 + 0.128379..., with the 1 added last to preserve
    // the digits of the smaller part.
    const double top = (((erf_a[0] * t + erf_a[1]) * t + erf_a[2]) * t + erf_a[3]) * t + erf_a[4] + 1.0e0;
    const double bot = ((erf_b[0] * t + erf_b[1]) * t + erf_b[2]) * t + 1.0e0;
    return x * top / bot;
}

// e^(x^2) erfc(x) for 0.5 < ax <= 4, ax = |x|.
double erfc_scaled_middle(double ax)
{
    const double top =
        ((((((erf_p[0] * ax + erf_p[1]) * ax + erf_p[2]) * ax + erf_p[3]) * ax + erf_p[4]) * ax + erf_p[5]) * ax +
         erf_p[6]) * ax +
        erf_p[7];
    const double bot =
        ((((((erf_q[0] * ax + erf_q[1]) * ax + erf_q[2]) * ax + erf_q[3]) * ax + erf_q[4]) * ax + erf_q[5]) * ax +
         erf_q[6]) * ax +
        erf_q[7];
    return top / bot;
}

// The numerator and denominator of the form beyond 4, t = 1/x^2.
double erf_far_top(double t)
{
    return (((erf_r[0] * t + erf_r[1]) * t + erf_r[2]) * t + erf_r[3]) * t + erf_r[4];
}

double erf_far_bot(double t)
{
    return (((erf_s[0] * t + erf_s[1]) * t + erf_s[2]) * t + erf_s[3]) * t + 1.0e0;
}

}  // namespace

// Beyond 0.5 it forms 1 - erfc(|x|) and restores the sign at the end, since erf is odd. Only the
// form near zero takes the signed argument.
double erf1(double* x)
{
    const double ax = std::fabs(*x);
    if (ax <= 0.5e0)
        return erf_near_zero(*x, *x * *x);
    if (ax <= 4.0e0) {
        const double result = 0.5e0 + (0.5e0 - std::exp(-(*x * *x)) * erfc_scaled_middle(ax));
        return *x < 0.0e0 ? -result : result;
    }
    if (ax < 5.8e0) {
        const double x2 = *x * *x;
        const double t = 1.0e0 / x2;
        const double top = erf_far_top(t);
        const double bot = erf_far_bot(t);
        const double v = (erf_c - top / (x2 * bot)) / ax;
        const double result = 0.5e0 + (0.5e0 - std::exp(-x2) * v);
        return *x < 0.0e0 ? -result : result;
    }
    // From 5.8 on, erfc(|x|) is at most about 2.4e-16, so the result is taken as 1 with the sign
    // of x.
    return fifdsign(1.0e0, *x);
}

// Returns erfc(x) when ind is 0 and e^(x^2) erfc(x) otherwise. The scaled form remains usable for
// large positive x, where erfc itself underflows. Beyond 0.5, r is the scaled value at |x|, and
// both outputs are derived from it.
double erfc1(int* ind, double* x)
{
    const double ax = std::fabs(*x);
    if (ax <= 0.5e0) {
        const double t = *x * *x;
        double result = 0.5e0 + (0.5e0 - erf_near_zero(*x, t));
        if (*ind != 0)
            result = std::exp(t) * result;
        return result;
    }
    double r;
    if (ax <= 4.0e0) {
        r = erfc_scaled_middle(ax);
    } else {
        if (*x <= -5.6e0) {
            // erfc is 2 to working precision.
            if (*ind == 0)
                return 2.0e0;
            return 2.0e0 * std::exp(*x * *x);
        }
        // A nonzero index makes exparg return the most negative usable exponent, about -708, so
        // the cutoff lies near x = 26.6. It applies to the unscaled result alone.
        int K1 = 1;
        if (*ind == 0 && (*x > 100.0e0 || *x * *x > -exparg(&K1)))
            return 0.0e0;  // e^(-x^2) underflows
        const double t = 1.0e0 / *x * (1.0e0 / *x);
        r = (erf_c - t * erf_far_top(t) / erf_far_bot(t)) / ax;
    }
    if (*ind != 0) {
        // erfc(x) = 2 - erfc(|x|) for negative x; multiplied by e^(x^2), the 2 becomes 2 e^(x^2).
        if (*x < 0.0e0)
            r = 2.0e0 * std::exp(*x * *x) - r;
        return r;
    }
    double result = std::exp(-(*x * *x)) * r;
    if (*x < 0.0e0)
        result = 2.0e0 - result;
    return result;
}

// ---- ln of the upper normal tail -------------------------------------------------

double dlanor(double* x)
{
    static const double dlsqpi = 0.91893853320467274177e0;
    // (-1)^k (2k - 1)!! for k = 1 .. 12: the asymptotic series of the tail.
    static const double coef[12] = {
        -1.0e0,         3.0e0,       -15.0e0,          105.0e0,
        -945.0e0,       10395.0e0,   -135135.0e0,      2027025.0e0,
        -34459425.0e0,  654729075.0e0, -13749310575.e0, 316234143225.0e0,
    };
    // The sign is dropped, so -6 gives the same result as 6. Magnitudes below 5 end the program,
    // because the asymptotic series is not accurate enough there.
    const double xx = std::fabs(*x);
    if (xx < 5.0e0)
        ftnstop(" Argument too small in DLANOR");
    // Logarithm of the leading term e^(-x^2/2) / (x sqrt(2 pi)). Staying in logarithms gives a
    // finite answer even where the tail probability would underflow.
    const double approx = -dlsqpi - 0.5e0 * xx * xx - std::log(xx);
    const double xx2 = xx * xx;
    double y = 1.0e0 / xx2;
    int n = 12;
    // coef starts with the 1/x^2 term, while devlpl treats its first element as the constant,
    // hence the extra division. At x = 5 the first term is -0.04.
    double correc = devlpl(coef, &n, &y) / xx2;
    // The series multiplies the leading term as 1 + correc, so its logarithm is added; dln1px
    // keeps precision when correc is tiny at large x.
    correc = dln1px(&correc);
    return approx + correc;
}

// The machine constants of the distribution library, and the distribution
// functions of namespace mymath built on its entry points.

#include <cmath>

#include "cmymath.h"
#include "xtra_dcdflib.h"

// Integer parameters of the arithmetic: 32-bit two's-complement integers and
// IEEE 754 single and double precision, numbered from 1.
int ipmpar(int* i)
{
    static const int imach[11] = {
        0,
        2,           // 1: base of the integer representation
        31,          // 2: base-2 digits of an integer, sign excluded
        2147483647,  // 3: largest integer
        2,           // 4: base of the floating-point representation
        24,          // 5: single precision, base-2 digits
        -125,        // 6: single precision, smallest exponent
        128,         // 7: single precision, largest exponent
        53,          // 8: double precision, base-2 digits
        -1021,       // 9: double precision, smallest exponent
        1024,        // 10: double precision, largest exponent
    };
    return imach[*i];
}

// ---- Distribution functions of mymath ----------------------------------------
// Short calls over the entry points. Each builds the entry point's argument
// list in locals and returns one of them; status and bound are not read, so
// a rejected argument or a failed search returns what the local held (its
// start value, or the search's last trial value).

namespace mymath {

double normdist(double x)
{
    const double t = 1.0 / (1.0 + 0.2316419 * std::fabs(x));
    const double d = std::exp(-x * x / 2.0) / 2.50662827463;
    const double s =
        t * (0.31938153 +
             t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + t * 1.330274429))));
    if (x >= 0.0)
        return 1.0 - d * s;
    return d * s;  // x < 0, or not a number
}

namespace {

// The critical value of a chi-square test of level a with df degrees of
// freedom (0 when a is not in (0, 1]).
double chi_critical(double a, double df)
{
    int which = 2, status = 0;
    double p = 1.0 - a, q = a, x = 0.0, bound = 1.0;
    cdfchi(&which, &p, &q, &x, &df, &status, &bound);
    return x;
}

// One call of the noncentral chi-square entry point.
struct Nchi {
    int which;
    double p, q, x, df, pnonc;
    double bound;
    void run()
    {
        int status = 0;
        cdfchn(&which, &p, &q, &x, &df, &pnonc, &status, &bound);
    }
};

}  // namespace

double pdf_power(double a, double df, double lambda)
{
    Nchi n{1, 1.0 - a, a, chi_critical(a, df), df, lambda, 0.0};
    n.run();
    return 1.0 - n.p;
}

double pdf_sample(double a, double df, double c, double b)
{
    Nchi n{4, b, 1.0 - b, chi_critical(a, df), df, 0.0, 0.0};
    n.run();
    return n.pnonc / c;
}

double nchi(double x, double df, double lambda)
{
    Nchi n{1, 0.0, 0.0, x, df, lambda, 1.0};
    n.run();
    return n.q;
}

double invnchi(double a, double df, double lambda)
{
    Nchi n{2, 1.0 - a, a, 0.0, df, lambda, 1.0};
    n.run();
    return n.x;
}

double ncpnchi(double a, double df, double x)
{
    Nchi n{4, 1.0 - a, a, x, df, 0.0, 1.0};
    n.run();
    return n.pnonc;
}

double norm(double x, double mean, double sd)
{
    int which = 1, status = 0;
    double p = 0.0, q = 0.0, bound = 1.0;
    cdfnor(&which, &p, &q, &x, &mean, &sd, &status, &bound);
    return q;
}

double invnorm(double a, double mean, double sd)
{
    int which = 2, status = 0;
    double p = 1.0 - a, q = a, x = 0.0, bound = 1.0;
    cdfnor(&which, &p, &q, &x, &mean, &sd, &status, &bound);
    return x;
}

}  // namespace mymath

// Statistics of column vectors, the Wald statistic of a linear hypothesis,
// the multivariate normal density, and uniforms from the platform's rand().

#include <cmath>
#include <cstdlib>

#include "cmatrix.h"
#include "cmymath.h"
#include "cvector.h"
#include "error.h"

namespace mymath {

namespace {

// (d' M^-1) d: the row vector d' times the inverse, then times d.
double quadratic_form(const CColVector& d, const CMatrix& m)
{
    return (d.transpose() * m.inverse()) * d;
}

}  // namespace

double mean(const CColVector& x)
{
    const int n = x.getCol();
    double s = 0.0;
    for (int i = 1; i <= n; ++i) s += x[i];
    return s / n;
}

double variance(const CColVector& x)
{
    return covariance(x, x);
}

double stdev(const CColVector& x)
{
    return std::sqrt(variance(x));
}

double covariance(const CColVector& x, const CColVector& y)
{
    const int n = x.getCol();
    if (n != y.getCol()) error("Covariance: vectors have unequal N");
    const double mx = mean(x);
    const double my = mean(y);
    double s = 0.0;
    for (int i = 1; i <= n; ++i) s += (x[i] - mx) * (y[i] - my);
    return s / (n - 1);
}

double correlation(const CColVector& x, const CColVector& y)
{
    const double cov = covariance(x, y);
    return cov / std::sqrt(variance(x) * variance(y));
}

double linear_hypothesis(CColVector& b, CMatrix& V, CMatrix& A, CColVector& c)
{
    const CColVector d = A * b - c;
    const CMatrix m = (A * V) * A.transpose();
    return quadratic_form(d, m);
}

double normden(CColVector& x, CColVector& mu, CMatrix& S)
{
    const int k = mu.getCol();
    const double f1 = std::pow(two_pi, -k / 2.0);
    const double f2 = std::pow(S.det(), -0.5);
    const double q = quadratic_form(x - mu, S);
    return f2 * f1 * std::exp(-0.5 * q);
}

void init_rnd(long seed)
{
    std::srand(static_cast<unsigned>(seed));
}

double rnd()
{
    // rand() returns 0 .. 2^31 - 1, so the result lies in [0, 1).
    return std::rand() * (1.0 / 2147483648.0);
}

}  // namespace mymath

#pragma once
// Namespace mymath: the library's free numeric functions, without state of
// their own.

#include <vector>

class CColVector;
class CMatrix;

namespace mymath {

// 2 pi, as the densities and the normal variates use it.
inline constexpr double two_pi = 6.283185307179586;

// Scalar helpers and combinations.
double sqr(double x);
// n! as an int; 1 for n <= 0; INT_MAX (saturated) for n > 12, where n! no
// longer fits.
int factorial(int n);
// The binomial coefficient C(n, k); 0 when k > n. Exact whenever it fits in
// 64 bits; ULONG_MAX (saturated) beyond.
unsigned long combin(int n, int k);

// Offset-indexed arrays over malloc'd blocks: v[nl..nh] and
// t[nrl..nrh][ncl..nch][ndl..ndh]. Cells are not initialised. An empty range
// (upper bound below lower bound) is refused with a fatal error.
double* nr_vector(long nl, long nh);
void free_nr_vector(double* v, long nl, long nh);
double*** nr_3tensor(long nrl, long nrh, long ncl, long nch, long ndl, long ndh);
int*** nr_i3tensor(long nrl, long nrh, long ncl, long nch, long ndl, long ndh);
void free_nr_3tensor(double*** t, long nrl, long nrh, long ncl, long nch, long ndl, long ndh);
void free_nr_i3tensor(int*** t, long nrl, long nrh, long ncl, long nch, long ndl, long ndh);

// Statistics of column vectors (divisor n - 1 for the sample moments).
double mean(const CColVector& x);
double variance(const CColVector& x);
double stdev(const CColVector& x);
double covariance(const CColVector& x, const CColVector& y);
double correlation(const CColVector& x, const CColVector& y);
// Wald statistic (A b - c)' (A V A')^-1 (A b - c).
double linear_hypothesis(CColVector& b, CMatrix& V, CMatrix& A, CColVector& c);
// Multivariate normal density of x with mean mu and covariance S.
double normden(CColVector& x, CColVector& mu, CMatrix& S);
// Normal density of x with mean mu and variance var (analysis program's build).
double normden(double x, double mu, double var);

// Random helpers. init_rnd and rnd use the platform's rand(); rndnorm is
// Box-Muller over rnd() in every build but the analysis program's, which
// draws its uniforms from CRandom instead.
void init_rnd(long seed);
double rnd();
double rndnorm();
// Overwrites v with a random cyclic permutation of 0..n-1 drawn from
// CRandom (analysis program's build).
void permute(std::vector<int>& v);

// Distribution functions (defined in the distribution library, over its
// entry points; not reentrant). They report no errors: a rejected argument
// gives 0, a failed search its last trial value.
// Standard normal lower tail by the polynomial of Abramowitz and Stegun
// 26.2.17 (absolute error below 7.5e-8).
double normdist(double x);
// Power of the chi-square test of level a with df degrees of freedom against
// noncentrality lambda.
double pdf_power(double a, double df, double lambda);
// Number of units for the chi-square test of level a with df degrees of
// freedom to leave lower-tail probability b (1 - power) at its critical
// value, c the noncentrality per unit.
double pdf_sample(double a, double df, double c, double b);
// Noncentral chi-square upper tail at x.
double nchi(double x, double df, double lambda);
// The x whose noncentral chi-square upper tail is a.
double invnchi(double a, double df, double lambda);
// The noncentrality whose chi-square upper tail at x is a.
double ncpnchi(double a, double df, double x);
// Normal upper tail at x.
double norm(double x, double mean, double sd);
// The x whose normal upper tail is a.
double invnorm(double a, double mean, double sd);

}  // namespace mymath

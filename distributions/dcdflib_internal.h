#pragma once
// Routines shared between the sources of the distribution library but not
// part of its interface: small numeric helpers, the stop routine, the
// method routines of the incomplete beta and gamma ratios and the search
// engines.

#include "xtra_dcdflib.h"

// ---- Small helpers -------------------------------------------------------
double fifdint(double a);                 // truncation toward zero through a 32-bit int
double fifdmax1(double a, double b);      // b if b > a, else a
double fifdmin1(double a, double b);      // a if b > a, else b
double fifdsign(double mag, double sign); // |mag| with the sign of sign (-0 counts as +)
long fifidint(double a);                  // 0 if a < 1, else truncated toward zero
long fifmod(long a, long b);              // remainder, truncated division
[[noreturn]] void ftnstop(const char* msg);  // one line on standard error, exit 1
double devlpl(const double* a, int* n, double* x);  // a[0] + a[1] x + ... + a[n-1] x^(n-1)

// ---- Gamma family ----------------------------------------------------------
double gsumln(double* a, double* b);  // ln Gamma(a + b), 1 <= a, b <= 2
void grat1(double* a, double* x, double* r, double* p, double* q, double* eps);

// ---- Beta family -----------------------------------------------------------
// del(a) = ln Gamma(a) - ((a - 0.5) ln a - a + 0.5 ln(2 pi)) by its
// asymptotic series, for a >= 8.
double stirling_remainder(double a);
double algdiv(double* a, double* b);
double bcorr(double* a0, double* b0);
double esum(int* mu, double* x);
double brcomp(double* a, double* b, double* x, double* y);
double brcmp1(int* mu, double* a, double* b, double* x, double* y);
// For a0 < 1 < b0 < 8: steps b0 down into (0, 1] and returns ln Gamma(1 + a0)
// plus the log of the factors stepped out; t := 1/Gamma(1 + a0 + b0) at the
// reduced b0.
double beta_shape_reduction(double a0, double* b0, double* t);
// Gamma(1 + a + b) / (Gamma(1 + a) Gamma(1 + b)) for a, b <= 1, through gam1.
double beta_unit_factor(double a, double b);
double bpser(double* a, double* b, double* x, double* eps);
double bup(double* a, double* b, double* x, double* y, int* n, double* eps);
double bfrac(double* a, double* b, double* x, double* y, double* lambda, double* eps);
void bgrat(double* a, double* b, double* x, double* y, double* w, double* eps, int* ierr);
double basym(double* a, double* b, double* lambda, double* eps);
double apser(double* a, double* b, double* x, double* eps);
double fpser(double* a, double* b, double* x, double* eps);

// ---- Searches (reverse communication; one search at a time) ----------------
void dstinv(double* zsmall, double* zbig, double* zabsst, double* zrelst, double* zstpmu,
            double* zabsto, double* zrelto);
void dinvr(int* status, double* x, double* fx, unsigned long* qleft, unsigned long* qhi);
void dstzr(double* zxlo, double* zxhi, double* zabstl, double* zreltl);
void dzror(int* status, double* x, double* fx, double* xlo, double* xhi, unsigned long* qleft,
           unsigned long* qhi);
double stvaln(double* p);
double dt1(double* p, double* q, double* df);

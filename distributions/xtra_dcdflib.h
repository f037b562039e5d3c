#pragma once
// Cumulative distribution functions, their inverses and the special
// functions beneath them.
//
// Calling convention: every argument, input or output, is passed by address.
// The entry points cdf* compute any one quantity of a distribution from the
// others, selected by `which`, and report bad arguments and failed searches
// through `status` and `bound`; they never stop the program. The searches
// behind them keep their state in static storage, so the entry points are not
// reentrant: one call at a time.

// ---- Entry points: one per distribution --------------------------------
void cdfbet(int* which, double* p, double* q, double* x, double* y, double* a, double* b,
            int* status, double* bound);
void cdfbin(int* which, double* p, double* q, double* s, double* xn, double* pr, double* ompr,
            int* status, double* bound);
void cdfchi(int* which, double* p, double* q, double* x, double* df, int* status, double* bound);
void cdfchn(int* which, double* p, double* q, double* x, double* df, double* pnonc, int* status,
            double* bound);
void cdff(int* which, double* p, double* q, double* f, double* dfn, double* dfd, int* status,
          double* bound);
void cdffnc(int* which, double* p, double* q, double* f, double* dfn, double* dfd, double* pnonc,
            int* status, double* bound);
void cdfgam(int* which, double* p, double* q, double* x, double* shape, double* scale,
            int* status, double* bound);
void cdfnbn(int* which, double* p, double* q, double* s, double* xn, double* pr, double* ompr,
            int* status, double* bound);
void cdfnor(int* which, double* p, double* q, double* x, double* mean, double* sd, int* status,
            double* bound);
void cdfpoi(int* which, double* p, double* q, double* s, double* xlam, int* status,
            double* bound);
void cdft(int* which, double* p, double* q, double* t, double* df, int* status, double* bound);

// ---- Cumulative routines: lower tail `cum`, upper tail `ccum` -----------
void cumbet(double* x, double* y, double* a, double* b, double* cum, double* ccum);
void cumbin(double* s, double* xn, double* pr, double* ompr, double* cum, double* ccum);
void cumchi(double* x, double* df, double* cum, double* ccum);
void cumchn(double* x, double* df, double* pnonc, double* cum, double* ccum);
void cumf(double* f, double* dfn, double* dfd, double* cum, double* ccum);
void cumfnc(double* f, double* dfn, double* dfd, double* pnonc, double* cum, double* ccum);
void cumgam(double* x, double* a, double* cum, double* ccum);
void cumnbn(double* s, double* xn, double* pr, double* ompr, double* cum, double* ccum);
void cumnor(double* arg, double* result, double* ccum);
void cumpoi(double* s, double* xlam, double* cum, double* ccum);
void cumt(double* t, double* df, double* cum, double* ccum);

// ---- Incomplete beta and gamma ratios ----------------------------------
// w := I_x(a, b), w1 := 1 - w; ierr 0 on success, 1-7 for bad arguments.
void bratio(double* a, double* b, double* x, double* y, double* w, double* w1, int* ierr);
// ans := P(a, x), qans := Q(a, x) at accuracy level ind (0 finest);
// ans := 2 on error.
void gratio(double* a, double* x, double* ans, double* qans, int* ind);
// x with P(a, x) = p, Q(a, x) = q; x0 > 0 a start value, x0 <= 0 none.
void gaminv(double* a, double* x, double* x0, double* p, double* q, int* ierr);

// ---- Gamma, beta, digamma and error functions --------------------------
double Xgamm(double* a);              // Gamma(a); 0 where it cannot be computed
double gamln(double* a);              // ln Gamma(a), a > 0
double dlngam(double* a);             // ln Gamma(a), a > 0 (twin of gamln)
double alngam(double* x);             // ln Gamma(x), x > 0, second method
double gamln1(double* a);             // ln Gamma(1 + a), -0.2 <= a <= 1.25
double gam1(double* a);               // 1/Gamma(a + 1) - 1, -0.5 <= a <= 1.5
double psi(double* xx);               // digamma; 0 where it cannot be computed
double erf1(double* x);               // erf(x)
double erfc1(int* ind, double* x);    // erfc(x), or e^(x^2) erfc(x) when ind != 0
double rcomp(double* a, double* x);   // e^(-x) x^a / Gamma(a)
double dstrem(double* z);             // ln Gamma(z) minus Stirling's approximation, z > 0
double dlanor(double* x);             // ln(1 - Phi(|x|)), |x| >= 5
double betaln(double* a0, double* b0);  // ln B(a0, b0)
double dlnbet(double* a0, double* b0);  // ln B(a0, b0) (twin of betaln)
double dbetrm(double* a, double* b);    // ln B(a, b) minus its Stirling form

// ---- Machine constants and elementary functions ------------------------
int ipmpar(int* i);         // integer parameters of the arithmetic, 1 <= i <= 10
double spmpar(int* i);      // 1: epsilon, 2: smallest normal, 3: largest double
double exparg(int* l);      // l = 0: largest, else most negative safe exp argument
double alnrel(double* a);   // ln(1 + a)
double dln1px(double* a);   // ln(1 + a) (twin of alnrel)
double dln1mx(double* x);   // ln(1 - x)
double rexp(double* x);     // e^x - 1
double dexpm1(double* x);   // e^x - 1 (twin of rexp)
double rlog(double* x);     // x - 1 - ln x
double rlog1(double* x);    // x - ln(1 + x)

// ---- Normal quantile ----------------------------------------------------
double dinvnr(double* p, double* q);  // standard normal quantile of p, q = 1 - p

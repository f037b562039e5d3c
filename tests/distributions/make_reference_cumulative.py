#!/usr/bin/env python3
"""Reference values for the tests of the cumulative distribution routines.

Needs Python 3 with mpmath (Debian package python3-mpmath). Run from the
repository root:
    python3 tests/distributions/make_reference_cumulative.py
(python3 tests/distributions/make_reference.py regenerates every table).
It writes tests/distributions/reference/cumulative.txt. Every value is
computed with mpmath at 40 significant digits from the exact double values
of the arguments and printed with 20 significant digits:
- the central distributions from the regularized incomplete beta and gamma
  functions (and the normal from erfc);
- the noncentral chi-square and F by summing their Poisson-weighted series
  of central distribution functions term by term until the terms left out
  are below 1e-32 of the sum;
- rows named *_closed: huge noncentrality, far in the lower tail, from
  closed forms: the chi-square with 3 degrees of freedom as the one with 1
  (two normal tails) less twice its density with 3 (a Bessel function of
  order 1/2), and the F with dfd = 2, where the series sums to
  x^(dfn/2) exp(-pnonc (1 - x) / 2);
- rows named *_truncated: huge noncentrality, where the routines' own
  stopping rules (a term below a fixed fraction of the running sum, at most
  1001 terms each way for the chi-square) leave out most of the series; the
  value is the truncated sum that those rules define, with the Poisson
  weights and central terms evaluated at high precision, so the rows check
  the centre of the series and its terms rather than the whole distribution.
Results below the smallest normal double are written as 0, as the normal
routine flushes them.
"""

import os
import sys

import mpmath as mp

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from reference_rows import Table, m  # noqa: E402

mp.mp.dps = 40

TINY = mp.mpf(2.2250738585072014e-308)
ZERO_ONE = (mp.mpf(0), mp.mpf(1))
ONE_ZERO = (mp.mpf(1), mp.mpf(0))

table = Table()
row = table.row
comment = table.comment


def beta_tails(x, y, a, b):
    """I_x(a, b) and 1 - I_x(a, b), taking the smaller of x and y as exact
    (the other is its complement rounded to double); x <= 0 gives 0 and 1,
    y <= 0 gives 1 and 0."""
    if x <= 0:
        return ZERO_ONE
    if y <= 0:
        return ONE_ZERO
    a, b = m(a), m(b)
    if x <= y:
        xs = m(x)
        ys = 1 - xs
    else:
        ys = m(y)
        xs = 1 - ys
    # Each tail from 0, so that a tiny one is not a difference of two near 1.
    lower = mp.betainc(a, b, 0, xs, regularized=True)
    upper = mp.betainc(b, a, 0, ys, regularized=True)
    return lower, upper


def gamma_tails(x, a):
    if x <= 0:
        return ZERO_ONE
    a, x = m(a), m(x)
    return (mp.gammainc(a, 0, x, regularized=True), mp.gammainc(a, x, mp.inf, regularized=True))


def poisson_weights(xnonc):
    """Poisson weights e^-xnonc xnonc^j / j! for j = 0, 1, ... until the
    weight left beyond j is negligible (xnonc = 0: the one weight 1)."""
    if xnonc == 0:
        yield 0, mp.mpf(1)
        return
    j = 0
    w = mp.exp(-xnonc)
    top = xnonc + 40 * mp.sqrt(xnonc) + 200
    while True:
        yield j, w
        j += 1
        w = w * xnonc / j
        if j > top and w < mp.mpf(10) ** -45:
            return


def noncentral_chi2(x, df, pnonc):
    if x <= 0:
        return ZERO_ONE
    xnonc = m(pnonc) / 2
    z = m(x) / 2
    lower = upper = mp.mpf(0)
    for j, w in poisson_weights(xnonc):
        a = m(df) / 2 + j
        lower += w * mp.gammainc(a, 0, z, regularized=True)
        upper += w * mp.gammainc(a, z, mp.inf, regularized=True)
    return lower, upper


def noncentral_f(f, dfn, dfd, pnonc):
    if f <= 0:
        return ZERO_ONE
    xnonc = m(pnonc) / 2
    prod = m(dfn) * m(f)
    x = prod / (m(dfd) + prod)
    y = m(dfd) / (m(dfd) + prod)  # not 1 - x, which loses the digits of a tiny y
    b = m(dfd) / 2
    lower = upper = mp.mpf(0)
    for j, w in poisson_weights(xnonc):
        a = m(dfn) / 2 + j
        term = mp.betainc(a, b, 0, x, regularized=True)
        lower += w * term
        # Where x is far below the working precision, y rounds to 1; the
        # complement then loses nothing that shows at 40 digits.
        upper += w * (1 - term if x < mp.mpf("1e-30") else mp.betainc(b, a, 0, y, regularized=True))
    return lower, upper


def centre_weight(xnonc, icent):
    return mp.exp(-xnonc + icent * mp.log(xnonc) - mp.loggamma(icent + 1))


def chi2_df3_closed(x, pnonc):
    """The noncentral chi-square with 3 degrees of freedom: its lower tail
    with 1 degree of freedom, P(|Z + sqrt(pnonc)| <= sqrt(x)), less twice
    its density with 3 (the tails with df and df + 2 differ by that)."""
    with mp.workdps(80):
        x, lam = m(x), m(pnonc)
        rx, rl = mp.sqrt(x), mp.sqrt(lam)
        df1 = mp.ncdf(rx - rl) - mp.ncdf(-rx - rl)
        density = mp.exp(-(x + lam) / 2) * (x / lam) ** (mp.mpf(1) / 4) * mp.besseli(mp.mpf(1) / 2, mp.sqrt(lam * x)) / 2
        lower = df1 - 2 * density
    return +lower, 1 - lower


def f_dfd2_closed(f, dfn, pnonc):
    """The noncentral F with dfd = 2, where I_x(a, 1) = x^a and the Poisson
    mixture sums to x^(dfn/2) exp(-pnonc y / 2), y = 1 - x."""
    prod = m(dfn) * m(f)
    x = prod / (2 + prod)
    y = 2 / (2 + prod)
    lower = x ** (m(dfn) / 2) * mp.exp(-m(pnonc) * y / 2)
    return lower, 1 - lower


def chi2_truncated_far_above(x, df, pnonc):
    """The chi-square series where every central term is 1 (x far above
    the mass): the sum of the weights from the centre down 1001 terms and
    up 1001 terms (the cap on each direction)."""
    xnonc = m(pnonc) / 2
    icent = int(mp.floor(xnonc))
    total = mp.mpf(0)
    for j in range(icent - 1001, icent + 1002):
        total += centre_weight(xnonc, j)
    return total


def f_truncated_dfd2(f, dfn, pnonc):
    """The F series with dfd = 2, where I_x(a, 1) = x^a, summed from the
    centre outward until a term falls below 1e-4 of the running sum."""
    eps = mp.mpf("1e-4")
    xnonc = m(pnonc) / 2
    icent = int(mp.floor(xnonc))
    prod = m(dfn) * m(f)
    x = prod / (2 + prod)
    a0 = m(dfn) / 2 + icent
    wc = centre_weight(xnonc, icent)
    total = wc * x ** a0
    w, i = wc, icent
    while not (total < mp.mpf("1e-20") or w * x ** (a0 - (icent - i)) < eps * total or i <= 0):
        w = w * i / xnonc
        i -= 1
        total += w * x ** (a0 - (icent - i))
    w, i = wc, icent + 1
    while True:
        w = w * xnonc / i
        term = w * x ** (a0 + (i - icent))
        i += 1
        total += term
        if total < mp.mpf("1e-20") or term < eps * total:
            break
    return total


# ---- Normal -----------------------------------------------------------------
comment("cumnor x  lower upper")
for x in [0.0, 1e-17, -1e-17, 0.3, -0.5, 0.66291, -0.66291, 0.663, 1.0, -2.0, 3.5,
          5.656854248, -5.656854248, 5.66, -6.0, 10.0, -12.5, 20.0, -30.0, 37.0, -37.5, -38.5, 40.0]:
    lower = mp.ncdf(m(x))
    upper = mp.ncdf(-m(x))
    row("cumnor", [x], [lower if lower >= TINY else mp.mpf(0), upper if upper >= TINY else mp.mpf(0)])

# ---- Beta family --------------------------------------------------------------
comment("cumbet x y a b  lower upper")
for x, y, a, b in [(0.25, 0.75, 2.0, 3.0), (0.5, 0.5, 0.5, 0.5), (0.9, 0.09999999999999998, 30.0, 4.0),
                   (0.001, 0.999, 0.01, 5.0), (0.375, 0.625, 200.0, 300.0),
                   (2.0 ** -100, 1.0, 10.0, 5.0), (1.0, 1e-30, 5.0, 10.0),
                   (0.0, 1.0, 2.0, 3.0), (1.0, 0.0, 2.0, 3.0)]:
    lower, upper = beta_tails(x, y, a, b)
    row("cumbet", [x, y, a, b], [lower, upper])

comment("cumbin s xn pr ompr  lower upper (s or fewer successes)")
for s, xn, pr, ompr in [(5.0, 10.0, 0.5, 0.5), (3.0, 20.0, 0.25, 0.75), (0.0, 1000.0, 0.5, 0.5),
                        (999.0, 1000.0, 0.5, 0.5), (0.0, 7.0, 0.125, 0.875), (6.0, 7.0, 0.125, 0.875),
                        (7.0, 7.0, 0.125, 0.875), (9.0, 7.0, 0.125, 0.875), (3.0, 10.0, 0.0, 1.0),
                        (3.0, 10.0, 1.0, 0.0), (40.0, 100.0, 0.375, 0.625)]:
    if s >= xn:
        lower, upper = ONE_ZERO
    else:
        # s or fewer successes: Beta(s + 1, xn - s) above pr
        upper, lower = beta_tails(pr, ompr, s + 1.0, xn - s)
    row("cumbin", [s, xn, pr, ompr], [lower, upper])

comment("cumnbn s xn pr ompr  lower upper (s or fewer failures before the xn-th success)")
for s, xn, pr, ompr in [(3.0, 5.0, 0.5, 0.5), (0.0, 4.0, 0.25, 0.75), (0.0, 1000.0, 0.5, 0.5),
                        (1000.0, 1.0, 0.5, 0.5), (20.0, 3.0, 0.125, 0.875), (3.0, 5.0, 0.0, 1.0),
                        (3.0, 5.0, 1.0, 0.0), (2.5, 2.5, 0.75, 0.25)]:
    lower, upper = beta_tails(pr, ompr, xn, s + 1.0)
    row("cumnbn", [s, xn, pr, ompr], [lower, upper])

comment("cumf f dfn dfd  lower upper")
for f, dfn, dfd in [(1.0, 5.0, 10.0), (3.5, 2.0, 7.0), (0.2, 12.0, 3.0), (1e30, 2.0, 20.0),
                    (1e-30, 20.0, 2.0), (0.0, 3.0, 4.0), (1.25, 300.0, 400.0)]:
    lower, upper = noncentral_f(f, dfn, dfd, 0)
    row("cumf", [f, dfn, dfd], [lower, upper])

comment("cumt t df  lower upper")
for t, df in [(0.0, 5.0), (2.0, 5.0), (-2.0, 5.0), (1.0, 1.0), (-0.125, 30.0), (-1e30, 10.0),
              (1e30, 10.0), (-40.0, 200.0), (4.0, 0.5),
              # beyond |t| = 1.34e154, where t^2 overflows
              (-1e200, 0.1), (1e200, 0.1), (-1e300, 0.5), (-1e160, 1.5), (3e154, 1.0),
              (-1.5e154, 1.0)]:
    tt = m(t) ** 2
    if tt == 0:
        far = mp.mpf(1)
    else:
        far = mp.betainc(m(df) / 2, mp.mpf(0.5), 0, m(df) / (m(df) + tt), regularized=True)
    half = far / 2
    lower, upper = (half, 1 - half) if t <= 0 else (1 - half, half)
    row("cumt", [t, df], [lower, upper])

# ---- Gamma family --------------------------------------------------------------
comment("cumgam x a  lower upper")
for x, a in [(5.0, 5.0), (0.5, 0.5), (3.0, 0.5), (1e-3, 1e-3), (1e-29, 10.0), (690.0, 1.0),
             (1.0, 100.0), (900.0, 300.0), (0.0, 2.0), (40.0, 25.0)]:
    lower, upper = gamma_tails(x, a)
    row("cumgam", [x, a], [lower, upper])

comment("cumchi x df  lower upper")
for x, df in [(3.0, 3.0), (1380.0, 1.0), (2e-29, 20.0), (0.0, 4.0), (130.0, 100.0), (1e-4, 1.0)]:
    lower, upper = gamma_tails(x / 2.0, df / 2.0)
    row("cumchi", [x, df], [lower, upper])

comment("cumpoi s xlam  lower upper (s or fewer events)")
for s, xlam in [(3.0, 3.5), (0.0, 1.0), (0.0, 690.0), (100.0, 0.1), (50.0, 0.01), (5.0, 0.0),
                (0.0, 1e-3), (1000.0, 1000.0)]:
    upper, lower = gamma_tails(xlam, s + 1.0)
    row("cumpoi", [s, xlam], [lower, upper])

# ---- Noncentral series ---------------------------------------------------------
comment("cumchn x df pnonc  lower upper")
for x, df, pnonc in [(5.0, 3.0, 2.0), (0.5, 1.0, 0.5), (50.0, 10.0, 30.0), (1e-5, 60.0, 1.0),
                     (1e-3, 100.0, 1.0), (20.0, 4.0, 1.5), (8.0, 2.0, 4.0), (100.0, 4.0, 10.0),
                     (0.0, 3.0, 2.0)]:
    lower, upper = noncentral_chi2(x, df, pnonc)
    row("cumchn", [x, df, pnonc], [lower, upper])

comment("cumchn_small x df pnonc  lower upper (tiny x and df: the terms below the centre carry the tail)")
for x, df, pnonc in [(1e-30, 1e-10, 4.0), (1e-30, 1e-10, 40.0), (1e-3, 0.01, 30.0), (1e-20, 0.5, 10.0),
                     (0.5, 50.0, 6.0), (0.16296736820019164, 154.9870549345071, 80.39797529543922)]:
    lower, upper = noncentral_chi2(x, df, pnonc)
    row("cumchn_small", [x, df, pnonc], [lower, upper])

comment("cumchn_far_lower x df pnonc  lower upper (x small beside df + pnonc: the terms near index 0 carry the tail)")
for x, df, pnonc in [(0.02, 2.0, 450.0), (1e-3, 0.5, 1200.0), (10.0, 20.0, 1500.0), (0.02, 2.0, 1380.0),
                     (5.0, 1e-3, 800.0), (3.0, 40.0, 300.0)]:
    lower, upper = noncentral_chi2(x, df, pnonc)
    row("cumchn_far_lower", [x, df, pnonc], [lower, upper])

comment("cumchn_thousands x df pnonc  lower upper")
for x, df, pnonc in [(2100.0, 5.0, 2000.0), (1800.0, 5.0, 2000.0), (5200.0, 20.0, 5000.0)]:
    lower, upper = noncentral_chi2(x, df, pnonc)
    row("cumchn_thousands", [x, df, pnonc], [lower, upper])

comment("cumfnc f dfn dfd pnonc  lower upper")
for f, dfn, dfd, pnonc in [(2.0, 4.0, 12.0, 3.0), (1.0, 5.0, 10.0, 0.5), (3e-3, 20.0, 2.0, 1.0),
                           (3.0, 3.0, 30.0, 15.0), (10.0, 6.0, 8.0, 4.0), (0.5, 2.0, 2.0, 1e-10),
                           (0.0, 4.0, 12.0, 3.0)]:
    lower, upper = noncentral_f(f, dfn, dfd, pnonc)
    row("cumfnc", [f, dfn, dfd, pnonc], [lower, upper])

comment("cumfnc_small f dfn dfd pnonc  lower upper (tiny f and dfn: the terms below the centre carry the tail)")
for f, dfn, dfd, pnonc in [(1e-30, 20.0, 2.0, 1.0), (1e-3, 10.0, 4.0, 40.0), (0.5, 1e-100, 10.0, 1.0),
                           (0.5, 1e-300, 10.0, 5.0), (1e-20, 0.5, 10.0, 4.0), (1e-3, 50.0, 0.5, 4.5),
                           (1e-4, 200.0, 10.0, 169.0)]:
    lower, upper = noncentral_f(f, dfn, dfd, pnonc)
    row("cumfnc_small", [f, dfn, dfd, pnonc], [lower, upper])

comment("cumfnc_far_lower f dfn dfd pnonc  lower upper (f small: the terms near index 0 carry the tail;")
comment("dfd below 2, and dfd so small that x rounds to 1)")
for f, dfn, dfd, pnonc in [(0.02, 3.0, 15.0, 350.0), (1e-3, 0.5, 1.0, 1300.0), (0.05, 10.0, 40.0, 1000.0),
                           (0.01, 2.0, 50.0, 1300.0), (0.00574441, 1.50389, 4.47678e-26, 101.881)]:
    lower, upper = noncentral_f(f, dfn, dfd, pnonc)
    row("cumfnc_far_lower", [f, dfn, dfd, pnonc], [lower, upper])

comment("cumfnc_thousands f dfn dfd pnonc  lower upper")
for f, dfn, dfd, pnonc in [(200.0, 10.0, 50.0, 2000.0), (150.0, 10.0, 50.0, 2000.0)]:
    lower, upper = noncentral_f(f, dfn, dfd, pnonc)
    row("cumfnc_thousands", [f, dfn, dfd, pnonc], [lower, upper])

comment("cumchn_closed x df pnonc  lower upper (df 3: x twenty standard deviations below the mean)")
for x, pnonc in [(960000.0, 1e6), (9996000000.0, 1e10)]:
    lower, upper = chi2_df3_closed(x, pnonc)
    row("cumchn_closed", [x, 3.0, pnonc], [lower, upper])

comment("cumfnc_closed f dfn dfd pnonc  lower upper (dfd 2, far in the lower tail)")
for f, dfn, pnonc in [(1e3, 4.0, 1e6), (1.0875e7, 4.0, 1e10)]:
    lower, upper = f_dfd2_closed(f, dfn, pnonc)
    row("cumfnc_closed", [f, dfn, 2.0, pnonc], [lower, upper])

comment("cumchn_truncated x df pnonc  lower (noncentrality beyond 2^32)")
for x, df, pnonc in [(1e12, 3.0, 1e10), (1e13, 3.0, 2.0 ** 40)]:
    row("cumchn_truncated", [x, df, pnonc], [chi2_truncated_far_above(x, df, pnonc)])

comment("cumfnc_truncated f dfn dfd pnonc  lower (noncentrality beyond 2^32)")
for f, dfn, pnonc in [(1e9, 4.0, 1e10), (4e12, 3.0, 2.0 ** 40)]:
    row("cumfnc_truncated", [f, dfn, 2.0, pnonc], [f_truncated_dfd2(f, dfn, pnonc)])

table.write("cumulative.txt", "make_reference_cumulative.py")

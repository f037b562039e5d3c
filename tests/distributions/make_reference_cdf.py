#!/usr/bin/env python3
"""Reference values for the tests of the distribution entry points, the
searches and the mymath distribution functions.

Needs Python 3 with mpmath (Debian package python3-mpmath). Run from the
repository root:
    python3 tests/distributions/make_reference_cdf.py
(python3 tests/distributions/make_reference.py regenerates every table).
It writes tests/distributions/reference/cdf.txt. Every value is computed
with mpmath at 40 significant digits at the exact double value of each
argument, and printed with 20 significant digits.
"""

import os
import sys

import mpmath as mp

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from reference_rows import Table, m  # noqa: E402

mp.mp.dps = 40

table = Table()


def row(name, *values):
    """A row of the name and the quantities in the order the layout gives."""
    table.row(name, values, ())


def ibeta(a, b, x):
    """I_x(a, b) and 1 - I_x(a, b), each computed directly."""
    a, b, x = m(a), m(b), m(x)
    return (mp.betainc(a, b, 0, x, regularized=True),
            mp.betainc(b, a, 0, 1 - x, regularized=True))


def igamma(a, x):
    """P(a, x) and Q(a, x), each computed directly."""
    a, x = m(a), m(x)
    return mp.gammainc(a, 0, x, regularized=True), mp.gammainc(a, x, mp.inf, regularized=True)


def poisson_mix(lam, tails):
    """Poisson(lam)-weighted sum of tails(j) (pairs), j = 0, 1, ..."""
    lam = m(lam)
    lower, upper = mp.mpf(0), mp.mpf(0)
    jmax = int(lam + 40 * mp.sqrt(lam + 1) + 60)
    for j in range(jmax + 1):
        w = mp.exp(-lam + j * mp.log(lam) - mp.loggamma(j + 1)) if lam > 0 else (1 if j == 0 else 0)
        if w == 0:
            continue
        lo, up = tails(j)
        lower += w * lo
        upper += w * up
    return lower, upper


def normal(z):
    z = m(z)
    return mp.ncdf(z), mp.ncdf(-z)


# ---- Entry-point rows: the distribution's quantities in argument order, with
# p and q the exact tails at the others.
# bet p q x y a b  (y = 1 - x exactly for these x)
for x, a, b in [(0.25, 2.0, 3.0), (0.625, 0.5, 0.75), (0.001, 5.0, 3.0),
                (0.9990234375, 4.0, 6.0), (0.5, 200.0, 150.0)]:
    p, q = ibeta(a, b, x)
    row("bet", p, q, x, 1.0 - x, a, b)

# bin p q s xn pr ompr  (ompr = 1 - pr exactly): s or fewer successes
for s, n, pr in [(3.0, 10.0, 0.25), (7.0, 12.0, 0.375), (1.0, 60.0, 0.5),
                 (45.0, 50.0, 0.25), (30.0, 1000.0, 0.0625)]:
    p, q = ibeta(n - s, s + 1, 1 - m(pr))
    row("bin", p, q, s, n, pr, 1.0 - pr)

# chi p q x df
for x, df in [(7.814727903251178, 3.0), (0.5, 1.0), (200.0, 3.0), (1e-6, 4.0), (150.0, 120.0)]:
    p, q = igamma(m(df) / 2, m(x) / 2)
    row("chi", p, q, x, df)

# chn p q x df pnonc
for x, df, lam in [(10.0, 3.0, 4.0), (2.0, 5.0, 0.5), (0.01, 10.0, 2.0), (80.0, 20.0, 30.0),
                   (300.0, 2.0, 250.0)]:
    p, q = poisson_mix(m(lam) / 2, lambda j: igamma(m(df) / 2 + j, m(x) / 2))
    row("chn", p, q, x, df, lam)

# f p q f dfn dfd
for f, dfn, dfd in [(0.9, 4.0, 12.0), (0.5, 4.0, 10.0), (1e-4, 3.0, 7.0), (1000.0, 5.0, 10.0),
                    (0.5, 3.0, 20.0)]:
    xb = m(dfn) * m(f) / (m(dfn) * m(f) + m(dfd))
    p, q = ibeta(m(dfn) / 2, m(dfd) / 2, xb)
    row("f", p, q, f, dfn, dfd)

# fnc p q f dfn dfd pnonc
for f, dfn, dfd, lam in [(2.5, 3.0, 7.0, 2.0), (1.5, 6.0, 12.0, 10.0), (0.05, 4.0, 9.0, 1.5)]:
    xb = m(dfn) * m(f) / (m(dfn) * m(f) + m(dfd))
    p, q = poisson_mix(m(lam) / 2, lambda j: ibeta(m(dfn) / 2 + j, m(dfd) / 2, xb))
    row("fnc", p, q, f, dfn, dfd, lam)

# gam p q x shape scale  (x * scale exact)
for x, shape, scale in [(3.0, 2.0, 0.5), (0.75, 0.5, 2.0), (60.0, 2.0, 1.0), (1e-5, 3.0, 1.0),
                        (120.0, 100.0, 1.0)]:
    p, q = igamma(shape, m(x) * m(scale))
    row("gam", p, q, x, shape, scale)

# nbn p q s xn pr ompr: s or fewer failures before the xn-th success
for s, n, pr in [(4.0, 3.0, 0.375), (10.0, 2.5, 0.25), (2.0, 30.0, 0.25), (200.0, 5.0, 0.5),
                 (60.0, 8.0, 0.5)]:
    p, q = ibeta(n, s + 1, pr)
    row("nbn", p, q, s, n, pr, 1.0 - pr)

# nor p q x mean sd
for x, mean, sd in [(1.5, 0.5, 2.0), (-1.0, 3.0, 0.5), (-30.0, 0.0, 1.0), (20.0, 4.0, 2.0),
                    (0.25, 0.0, 1.0)]:
    p, q = normal((m(x) - m(mean)) / m(sd))
    row("nor", p, q, x, mean, sd)

# poi p q s xlam
for s, lam in [(3.0, 2.5), (10.0, 12.0), (1.0, 40.0), (60.0, 10.0), (0.0, 0.125)]:
    q, p = igamma(s + 1, lam)
    row("poi", p, q, s, lam)

# t p q t df
for t, df in [(1.5, 4.0), (-0.75, 10.0), (-50.0, 3.0), (1000.0, 5.0), (2.0, 0.5), (0.1, 1e6)]:
    t, df = m(t), m(df)
    tail = mp.betainc(df / 2, mp.mpf(1) / 2, 0, df / (df + t * t), regularized=True) / 2
    p, q = (tail, 1 - tail) if t < 0 else (1 - tail, tail)
    row("t", p, q, float(t), float(df))

# ---- Normal quantile: normal_quantile p z (p <= 0.5).
def normal_quantile(p):
    p = m(p)
    if p == 0.5:
        return mp.mpf(0)
    z0 = -mp.sqrt(-2 * mp.log(p)) if p < 0.3 else mp.mpf(0)
    return mp.findroot(lambda z: mp.log(mp.ncdf(z)) - mp.log(p), z0)


for p in [1e-300, 1e-100, 1e-20, 1e-8, 0.001, 0.025, 0.1, 0.3, 0.4999, 0.5]:
    row("normal_quantile", p, normal_quantile(p))

# ---- t quantile: t_quantile p df t.
def t_quantile(p, df):
    p, df = m(p), m(df)
    def lower(t):
        tail = mp.betainc(df / 2, mp.mpf(1) / 2, 0, df / (df + t * t), regularized=True) / 2
        return tail if t < 0 else 1 - tail
    z = mp.sqrt(2) * mp.erfinv(2 * p - 1)
    return mp.findroot(lambda t: lower(t) - p, z * (1 + 1 / df))


for p, df in [(0.975, 10.0), (0.975, 30.0), (0.01, 30.0), (0.999, 100.0), (0.3, 50.0)]:
    row("t_quantile", p, df, t_quantile(p, df))

# ---- Noncentral chi-square for the mymath functions.
# nchi_upper x df lambda q
def nchi_tails(x, df, lam):
    return poisson_mix(m(lam) / 2, lambda j: igamma(m(df) / 2 + j, m(x) / 2))


for x, df, lam in [(7.814727903251178, 3.0, 5.0), (12.0, 4.0, 10.0), (3.0, 2.0, 0.0)]:
    row("nchi_upper", x, df, lam, nchi_tails(x, df, lam)[1])


def chi_quantile(upper, df):
    df = m(df)
    return mp.findroot(lambda x: mp.gammainc(df / 2, x / 2, mp.inf, regularized=True) - upper,
                       df + 2)


# power a df lambda result: critical value of the central test of level a,
# then the noncentral upper tail there.
for a, df, lam in [(0.05, 3.0, 5.0), (0.01, 1.0, 12.0), (0.05, 10.0, 0.0)]:
    crit = chi_quantile(m(a), df)
    row("power", a, df, lam, nchi_tails(crit, df, lam)[1])

# sample a df c b result: the noncentrality whose lower tail at the critical
# value is b, divided by c.
for a, df, c, b in [(0.05, 3.0, 0.25, 0.2), (0.01, 2.0, 2.0, 0.1)]:
    crit = chi_quantile(m(a), df)
    lam = mp.findroot(lambda L: nchi_tails(crit, df, L)[0] - m(b), 10)
    row("sample", a, df, c, b, lam / m(c))

# invnchi a df lambda x: the x whose noncentral upper tail is a.
for a, df, lam in [(0.05, 3.0, 5.0), (0.5, 6.0, 2.0)]:
    x = mp.findroot(lambda x: nchi_tails(x, df, lam)[1] - m(a), m(df) + m(lam) + 3)
    row("invnchi", a, df, lam, x)

# ncpnchi a df x lambda: the noncentrality whose upper tail at x is a.
for a, df, x in [(0.6, 3.0, 7.814727903251178), (0.9, 4.0, 5.0)]:
    lam = mp.findroot(lambda L: nchi_tails(x, df, L)[1] - m(a), 5)
    row("ncpnchi", a, df, x, lam)

table.write("cdf.txt", "make_reference_cdf.py", layout=(
    "<distribution> p q <other quantities in argument order>: exact tails",
    "normal_quantile p z; t_quantile p df t",
    "nchi_upper x df lambda q; power a df lambda power; sample a df c b n;",
    "invnchi a df lambda x; ncpnchi a df x lambda",
))

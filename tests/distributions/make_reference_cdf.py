#!/usr/bin/env python3
"""Reference values for the tests of the distribution entry points, the
searches and the mymath distribution functions.

Needs Python 3 with mpmath (Debian package python3-mpmath). Run from the
repository root:
    python3 tests/distributions/make_reference_cdf.py
(python3 tests/distributions/make_reference.py regenerates every table).
It writes tests/distributions/reference/cdf.txt. Every value is computed
with mpmath at 40 significant digits at the exact double value of each
argument, and printed with 20 significant digits; the answers of the far
targets by bisection on the logarithm of the tail, to 1e-30 relative.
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


def ibeta_lower(a, b, x):
    return mp.betainc(m(a), m(b), 0, m(x), regularized=True)


def ibeta_upper(a, b, x):
    """1 - I_x(a, b), as I_(1-x)(b, a)."""
    return mp.betainc(m(b), m(a), 0, 1 - m(x), regularized=True)


def t_tails(t, df):
    t, df = m(t), m(df)
    tail = mp.betainc(df / 2, mp.mpf(1) / 2, 0, df / (df + t * t), regularized=True) / 2
    return (tail, 1 - tail) if t < 0 else (1 - tail, tail)


def chn_tails(x, df, lam):
    return poisson_mix(m(lam) / 2, lambda j: igamma(m(df) / 2 + j, m(x) / 2))


def chn_lower(x, df, lam):
    return chn_tails(x, df, lam)[0]


def fnc_lower(f, dfn, dfd, lam):
    xb = m(dfn) * m(f) / (m(dfn) * m(f) + m(dfd))
    return poisson_mix(m(lam) / 2, lambda j: (ibeta_lower(m(dfn) / 2 + j, m(dfd) / 2, xb), 0))[0]


def f_upper(f, dfn, dfd):
    yb = m(dfd) / (m(dfn) * m(f) + m(dfd))
    return ibeta_lower(m(dfd) / 2, m(dfn) / 2, yb)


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
    p, q = chn_tails(x, df, lam)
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
    p, q = t_tails(t, df)
    row("t", p, q, t, df)

# ---- Searches to far targets: far_<distribution> which p q <other quantities
# in argument order>, the sought quantity holding the exact answer: the value
# at which the matched tail (the lower one when p <= q, always the lower one
# for the noncentral distributions) is the target of 1e-200 or 1e-300.
def solve(tail, target, lo, hi):
    """The v in [lo, hi] (both of one sign) where the monotone tail(v) is
    target, by bisection on log(tail) against log|v| to 1e-30 relative."""
    lo, hi, target = m(lo), m(hi), m(target)
    sign = 1 if lo > 0 else -1
    a, b = mp.log(abs(lo)), mp.log(abs(hi))
    g = lambda u: mp.log(tail(sign * mp.exp(u))) - mp.log(target)
    ga = g(a)
    assert ga * g(b) < 0, (lo, hi)
    while abs(b - a) > mp.mpf(10) ** -30 * max(1, abs(a)):
        c = (a + b) / 2
        gc = g(c)
        if (gc < 0) == (ga < 0):
            a, ga = c, gc
        else:
            b = c
    return sign * mp.exp((a + b) / 2)


def far_row(dist, which, p, q, quantities, tail, lo, hi):
    """A far-target row: quantities in argument order with None for the
    sought one (two Nones: a pair, the second 1 minus the first); tail(v)
    the matched tail at the sought value v."""
    target = p if p <= q else q
    v = solve(tail, target, lo, hi)
    values, pair = [], False
    for x in quantities:
        values.append(x if x is not None else (1 - v if pair else v))
        pair = pair or x is None
    row("far_" + dist, which, p, q, *values)


for p, chn_df, fnc_dfn in ((1e-200, 200.0, 130.0), (1e-300, 280.0, 200.0)):
    P = 1.0 - p  # the complement, as a caller computes it
    # bet: x (on the lower tail), a, b (on the upper tail)
    # (the answers above the searches' absolute tolerance of 1e-50)
    far_row("bet", 2, p, P, [None, None, 20.0, 3.0], lambda x: ibeta_lower(20.0, 3.0, x), 1e-40, 0.5)
    far_row("bet", 3, p, P, [0.5, 0.5, None, 3.0], lambda a: ibeta_lower(a, 3.0, 0.5), 10.0, 1e5)
    far_row("bet", 4, P, p, [0.5, 0.5, 3.0, None], lambda b: ibeta_upper(3.0, b, 0.5), 10.0, 1e5)
    # bin: s, xn (lower tail), pr (lower and upper tails)
    far_row("bin", 2, p, P, [None, 1000.0, 0.5, 0.5],
            lambda s: ibeta_lower(1000.0 - s, s + 1, 0.5), 1e-3, 400.0)
    far_row("bin", 3, p, P, [10.0, None, 0.5, 0.5],
            lambda n: ibeta_lower(n - 10.0, 11.0, 0.5), 50.0, 1e5)
    far_row("bin", 4, p, P, [0.0, 1000.0, None, None],
            lambda pr: ibeta_lower(1000.0, 1.0, 1 - pr), 1e-3, 0.999)
    far_row("bin", 4, P, p, [999.0, 1000.0, None, None],
            lambda pr: ibeta_upper(1.0, 1000.0, 1 - pr), 1e-3, 0.999)
    # chi: x on both tails, df
    far_row("chi", 2, p, P, [None, 100.0], lambda x: igamma(50.0, x / 2)[0], 1e-12, 100.0)
    far_row("chi", 2, P, p, [None, 10.0], lambda x: igamma(5.0, x / 2)[1], 100.0, 1e5)
    far_row("chi", 3, p, P, [1.0, None], lambda df: igamma(df / 2, mp.mpf(0.5))[0], 10.0, 1e4)
    # chn: x, df, pnonc
    far_row("chn", 2, p, P, [None, 100.0, 2.0], lambda x: chn_lower(x, 100.0, 2.0), 1e-12, 100.0)
    far_row("chn", 3, p, P, [1.0, None, 2.0], lambda df: chn_lower(1.0, df, 2.0), 10.0, 1e4)
    far_row("chn", 4, p, P, [1.0, chn_df, None], lambda lam: chn_lower(1.0, chn_df, lam),
            1.0, 1e4)
    # f: f on both tails
    far_row("f", 2, p, P, [None, 100.0, 10.0], lambda f: fnc_lower(f, 100.0, 10.0, 0), 1e-10, 1.0)
    far_row("f", 2, P, p, [None, 10.0, 100.0], lambda f: f_upper(f, 10.0, 100.0), 10.0, 1e10)
    # fnc: f, pnonc
    far_row("fnc", 2, p, P, [None, 100.0, 10.0, 2.0], lambda f: fnc_lower(f, 100.0, 10.0, 2.0),
            1e-10, 1.0)
    far_row("fnc", 5, p, P, [1e-4, fnc_dfn, 10.0, None],
            lambda lam: fnc_lower(1e-4, fnc_dfn, 10.0, lam), 1.0, 1e4)
    # gam: shape
    far_row("gam", 3, p, P, [1.0, None, 1.0], lambda a: igamma(a, 1.0)[0], 10.0, 1e4)
    # nbn: s, xn (upper tail), pr
    far_row("nbn", 2, P, p, [None, 2.0, 0.5, 0.5], lambda s: ibeta_upper(2.0, s + 1, 0.5), 10.0, 1e5)
    far_row("nbn", 3, p, P, [10.0, None, 0.5, 0.5], lambda n: ibeta_lower(n, 11.0, 0.5), 10.0, 1e5)
    far_row("nbn", 4, p, P, [0.0, 1000.0, None, None], lambda pr: ibeta_lower(1000.0, 1.0, pr), 1e-3, 0.999)
    # poi: s, xlam (upper tail)
    far_row("poi", 2, p, P, [None, 700.0], lambda s: igamma(s + 1, 700.0)[1], 1e-3, 100.0)
    far_row("poi", 3, p, P, [10.0, None], lambda lam: igamma(11.0, lam)[1], 10.0, 1e4)
    # t: t on both tails, df
    far_row("t", 2, p, P, [None, 5.0], lambda t: t_tails(t, 5.0)[0], -1e100, -10.0)
    far_row("t", 2, P, p, [None, 5.0], lambda t: t_tails(t, 5.0)[1], 10.0, 1e100)
    far_row("t", 3, p, P, [-1e10, None], lambda df: t_tails(-1e10, df)[0], 5.0, 1e3)

# chn and fnc where x (or f) is small beside df + pnonc: the terms near index
# 0 of the series, far below the centre of the Poisson weights, carry the
# tail.
far_row("chn", 2, 1e-80, 1.0 - 1e-80, [None, 3.0, 500.0], lambda x: chn_lower(x, 3.0, 500.0), 1.0, 100.0)
far_row("chn", 3, 1e-100, 1.0 - 1e-100, [0.02, None, 450.0], lambda df: chn_lower(0.02, df, 450.0), 0.5, 10.0)
far_row("chn", 4, 1e-200, 1.0 - 1e-200, [1e-3, 4.0, None], lambda lam: chn_lower(1e-3, 4.0, lam), 100.0, 2000.0)
far_row("fnc", 2, 1e-78, 1.0 - 1e-78, [None, 3.0, 15.0, 350.0], lambda f: fnc_lower(f, 3.0, 15.0, 350.0),
        1e-3, 0.1)
far_row("fnc", 5, 1e-100, 1.0 - 1e-100, [0.02, 3.0, 15.0, None], lambda lam: fnc_lower(0.02, 3.0, 15.0, lam),
        350.0, 2000.0)

# t beyond |t| = 1.34e154, where t^2 overflows
for p in (1e-20, 1e-25):
    far_row("t", 2, p, 1.0 - p, [None, 0.1], lambda t: t_tails(t, 0.1)[0], -1e300, -1e160)

# ---- Noncentral F degrees of freedom of the numerator at f = 0.5, dfd = 10:
# fnc_dfn p q f dfn dfd pnonc, dfn the exact answer. The tail falls from
# e^(-pnonc/2) at dfn -> 0 to about 0.029 as dfn grows.
for p, lam in [(0.2, 1.0), (0.05, 5.0), (0.3, 0.5), (0.1, 3.0), (0.04, 6.0), (0.1, 1.0)]:
    dfn = solve(lambda d: fnc_lower(0.5, d, 10.0, lam), p, 1e-3, 1e3)
    row("fnc_dfn", p, 1.0 - p, 0.5, dfn, 10.0, lam)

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
    z = mp.sqrt(2) * mp.erfinv(2 * p - 1)
    return mp.findroot(lambda t: t_tails(t, df)[0] - p, z * (1 + 1 / df))


for p, df in [(0.975, 10.0), (0.975, 30.0), (0.01, 30.0), (0.999, 100.0), (0.3, 50.0)]:
    row("t_quantile", p, df, t_quantile(p, df))

# ---- Noncentral chi-square for the mymath functions.
# nchi_upper x df lambda q
for x, df, lam in [(7.814727903251178, 3.0, 5.0), (12.0, 4.0, 10.0), (3.0, 2.0, 0.0)]:
    row("nchi_upper", x, df, lam, chn_tails(x, df, lam)[1])


def chi_quantile(upper, df):
    df = m(df)
    return mp.findroot(lambda x: mp.gammainc(df / 2, x / 2, mp.inf, regularized=True) - upper,
                       df + 2)


# power a df lambda result: critical value of the central test of level a,
# then the noncentral upper tail there.
for a, df, lam in [(0.05, 3.0, 5.0), (0.01, 1.0, 12.0), (0.05, 10.0, 0.0)]:
    crit = chi_quantile(m(a), df)
    row("power", a, df, lam, chn_tails(crit, df, lam)[1])

# sample a df c b result: the noncentrality whose lower tail at the critical
# value is b, divided by c.
for a, df, c, b in [(0.05, 3.0, 0.25, 0.2), (0.01, 2.0, 2.0, 0.1)]:
    crit = chi_quantile(m(a), df)
    lam = mp.findroot(lambda L: chn_tails(crit, df, L)[0] - m(b), 10)
    row("sample", a, df, c, b, lam / m(c))

# invnchi a df lambda x: the x whose noncentral upper tail is a.
for a, df, lam in [(0.05, 3.0, 5.0), (0.5, 6.0, 2.0)]:
    x = mp.findroot(lambda x: chn_tails(x, df, lam)[1] - m(a), m(df) + m(lam) + 3)
    row("invnchi", a, df, lam, x)

# ncpnchi a df x lambda: the noncentrality whose upper tail at x is a.
for a, df, x in [(0.6, 3.0, 7.814727903251178), (0.9, 4.0, 5.0)]:
    lam = mp.findroot(lambda L: chn_tails(x, df, L)[1] - m(a), 5)
    row("ncpnchi", a, df, x, lam)

table.write("cdf.txt", "make_reference_cdf.py", layout=(
    "<distribution> p q <other quantities in argument order>: exact tails",
    "far_<distribution> which p q <quantities>: the sought one the exact answer",
    "fnc_dfn p q f dfn dfd pnonc: dfn the exact answer",
    "normal_quantile p z; t_quantile p df t",
    "nchi_upper x df lambda q; power a df lambda power; sample a df c b n;",
    "invnchi a df lambda x; ncpnchi a df x lambda",
))

#!/usr/bin/env python3
"""Reference values for the tests of the beta-function logarithms, the
leading factor of the incomplete beta ratio and the incomplete beta ratio
with its evaluation methods.

Needs Python 3 with mpmath (Debian package python3-mpmath). Run from the
repository root:
    python3 tests/distributions/make_reference_beta.py
(python3 tests/distributions/make_reference.py regenerates every table).
It writes tests/distributions/reference/beta.txt. Every value is computed
with mpmath at 60 significant digits at the exact double value of each
argument, and printed with 20 significant digits.

The incomplete beta ratio comes from the positive-term series
    I_x(a, b) = x^a (1-x)^b / (a B(a, b)) * sum_n prod_{k<n} (a+b+k)/(a+1+k) x,
summed on the side where it converges fast (the other tail is 1 minus it, which at
this precision loses nothing unless it is tiny, and a tiny tail is summed
directly).
Where mpmath's own betainc converges it is used as a cross-check.
"""

import os
import sys

import mpmath as mp

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from reference_rows import Table, m  # noqa: E402

mp.mp.dps = 60

table = Table()
row = table.row
comment = table.comment


def logbeta(a, b):
    a, b = m(a), m(b)
    return mp.loggamma(a) + mp.loggamma(b) - mp.loggamma(a + b)


def stirling_remainder(z):
    """del(z) = ln Gamma(z) - ((z - 1/2) ln z - z + ln(2 pi)/2)."""
    z = m(z)
    return mp.loggamma(z) - ((z - mp.mpf(1) / 2) * mp.log(z) - z + mp.log(2 * mp.pi) / 2)


def lower_tail(a, b, x):
    """I_x(a, b) for exact mp arguments, 0 < x < 1, by the series above."""
    lead = mp.exp(a * mp.log(x) + b * mp.log1p(-x) - logbeta(a, b)) / a
    term = mp.mpf(1)
    total = mp.mpf(1)
    n = 0
    small = mp.mpf(10) ** (-(mp.mp.dps + 5))
    while True:
        ratio = (a + b + n) / (a + 1 + n) * x
        term *= ratio
        total += term
        n += 1
        if ratio < 1 and term * ratio / (1 - ratio) < small * total:
            break
    return lead * total


def beta_pair(a, b, x):
    """(I_x(a, b), 1 - I_x(a, b)) at the exact x, each to full relative
    accuracy. The series is summed on the side where its argument is at most
    1/2 (it then converges at least geometrically by 1/2); a tail that comes
    out small as 1 minus the other is summed again directly from its own
    side, where the series then converges fast."""
    a, b, x = m(a), m(b), m(x)
    if x == 0:
        return mp.mpf(0), mp.mpf(1)
    if x == 1:
        return mp.mpf(1), mp.mpf(0)
    y = 1 - x
    small = mp.mpf(10) ** -25
    if x <= 0.5:
        w = lower_tail(a, b, x)
        w1 = 1 - w
        if w1 < small:
            w1 = lower_tail(b, a, y)
    else:
        w1 = lower_tail(b, a, y)
        w = 1 - w1
        if w < small:
            w = lower_tail(a, b, x)
    cross_check(a, b, x, w, w1)
    return w, w1


def cross_check(a, b, x, w, w1):
    """Compare with mpmath's betainc where it converges quickly (moderate
    shapes)."""
    if a + b > 200:
        return
    try:
        v = mp.betainc(a, b, 0, x, regularized=True)
        vc = mp.betainc(b, a, 0, 1 - x, regularized=True)
    except mp.libmp.NoConvergence:
        return
    for mine, theirs in ((w, v), (w1, vc)):
        if mine != 0 and abs(mine - theirs) > mp.mpf(10) ** -30 * abs(mine):
            raise SystemExit("series and betainc disagree at a=%s b=%s x=%s" % (a, b, x))


def complementary(x):
    """x and y = 1 - x as doubles whose exact sum is 1 (x snapped so that it
    is 1 - y exactly), unless x is too small for that; y is then 1.0."""
    y = 1.0 - x
    if y == 1.0:
        return x, y
    return 1.0 - y, y


# ---------------------------------------------------------------------------
comment("betaln a b lnB(a,b): every branch of the choice by min and max")
for a, b in [
    (1.0, 1.0),                        # a = 1, b <= 2: gsumln
    (1.5, 2.0), (2.0, 1.5),            # gsumln, and the same pair reversed
    (1.5, 2.5),                        # b reduced once, then gsumln(1.5, 1.5)
    (1.25, 7.75),                      # 1 <= a <= 2, 2 < b < 8: b reduced
    (2.0, 8.0), (1.0, 100.0),          # 1 <= a <= 2, b >= 8: algdiv
    (0.5, 0.5), (0.3, 3.7), (1e-10, 2.0), (0.999, 7.999),  # a < 1, b < 8
    (0.5, 8.0), (1e-5, 1e10), (0.25, 123.5),               # a < 1, b >= 8
    (3.0, 4.0), (7.5, 7.75), (2.5, 3.0),                   # 2 < a < 8, b < 8
    (3.5, 8.0), (5.0, 1000.0), (7.999, 500.0),             # 2 < a < 8, 8 <= b <= 1000
    (2.5, 1000.0000000000001), (6.0, 1e6), (4.5, 1e15),    # 2 < a < 8, b > 1000
    (8.0, 8.0), (8.0, 20.0), (30.0, 40.0), (100.0, 1e5), (1e6, 1e6), (1e10, 3e12),  # a >= 8
]:
    row("betaln", [a, b], [logbeta(a, b)])

comment("algdiv a b ln(Gamma(b)/Gamma(a+b)), b >= 8, both orders of a against b")
for a, b in [(0.0, 8.0), (0.0, 50.0), (0.5, 8.0), (3.0, 10.0), (20.0, 10.0), (1e4, 8.0),
             (1e-8, 1e8), (12.5, 1e6)]:
    row("algdiv", [a, b], [mp.loggamma(m(b)) - mp.loggamma(m(a) + m(b))])

comment("bcorr a b del(a)+del(b)-del(a+b), a, b >= 8")
for a, b in [(8.0, 8.0), (8.0, 1e3), (1e3, 8.0), (50.0, 70.0), (1e6, 2e6), (1e15, 10.0)]:
    row("bcorr", [a, b],
        [stirling_remainder(a) + stirling_remainder(b) - stirling_remainder(m(a) + m(b))])

comment("dbetrm a b del(a)+del(b)-del(a+b), any positive a, b")
for a, b in [(0.5, 0.5), (1.0, 1.0), (3.0, 0.25), (10.0, 20.0), (1e-3, 1e3), (100.0, 1e4)]:
    row("dbetrm", [a, b],
        [stirling_remainder(a) + stirling_remainder(b) - stirling_remainder(m(a) + m(b))])

comment("esum mu x e^(mu+x): single exponentials and products, and results near the range ends")
for mu, x in [(0, 1.5), (0, -2.25), (3, -5.0), (-3, 5.0), (5, -3.0), (-5, 3.0), (2, 1.0),
              (-2, -1.0), (700, 9.0), (-700, -40.0), (708, -700.0), (-700, 30.5)]:
    row("esum", [mu, x], [mp.exp(mu + m(x))])

comment("brcomp a b x y x^a y^b/B(a,b) (x + y = 1 exactly); brcmp1 mu a b x y with e^mu")
brcomp_cases = [
    (2.0, 3.0, 0.25), (2.0, 3.0, 0.8), (2.0, 3.0, 0.5),          # min >= 1, the three log forms
    (0.5, 20.0, 0.05), (0.3, 2.5, 0.4), (0.3, 7.5, 0.7),          # min < 1, max >= 8 and 1 < max < 8
    (0.3, 1.5, 0.2), (0.5, 0.5, 0.3), (0.2, 0.9, 0.6), (0.7, 0.8, 0.5),  # max near or below 1
    (10.0, 12.0, 0.45), (12.0, 10.0, 0.55), (8.0, 8.0, 0.5),      # both >= 8, rlog1 forms
    (30.0, 20.0, 0.1), (20.0, 30.0, 0.95), (1e4, 1e4, 0.3),       # both >= 8, far from the centre
    (1e5, 2e5, 0.33),
]
for a, b, x in brcomp_cases:
    x, y = complementary(x)
    mx, my = m(x), 1 - m(x)
    v = mp.exp(m(a) * mp.log(mx) + m(b) * mp.log(my) - logbeta(a, b))
    row("brcomp", [a, b, x, y], [v])
for mu in (0, 50, 700):
    for a, b, x in [(2.0, 3.0, 0.25), (0.3, 2.5, 0.4), (0.5, 0.5, 0.3), (0.5, 20.0, 0.05),
                    (10.0, 12.0, 0.45), (1e4, 1e4, 0.3)]:
        x, y = complementary(x)
        mx, my = m(x), 1 - m(x)
        v = mp.exp(mu + m(a) * mp.log(mx) + m(b) * mp.log(my) - logbeta(a, b))
        row("brcmp1", [mu, a, b, x, y], [v])

# ---------------------------------------------------------------------------
comment("bratio.<method> a b x y w w1: a case in each region of the method choice;")
comment("the method named is the one the choice reaches (after an exchange where x is")
comment("above 0.5, or above the mean with both shapes above 1)")
bratio_cases = [
    # both shapes negligible: b/(a+b), a/(a+b)
    ("tiny", 1e-20, 1e-20, 0.3), ("tiny", 1e-19, 3e-19, 0.9),
    # b0 negligible: fpser, direct and after the exchange; its underflow to 0
    ("fpser", 2.0, 1e-17, 0.3), ("fpser", 1e-17, 2.0, 0.7), ("fpser", 0.5, 1e-18, 0.01),
    ("fpser", 1000.0, 1e-20, 0.1), ("shift", 1e-20, 5e-16, 0.25),
    # a0 negligible: apser, with the digamma form and the ln(bx) form
    ("apser", 1e-17, 2.0, 0.3), ("apser", 2.0, 1e-17, 0.7), ("apser", 1e-17, 1e14, 5e-15),
    ("apser", 1e-18, 0.5, 0.5),
    # both at most 1
    ("bpser", 0.5, 0.5, 0.3), ("bpser", 0.5, 0.5, 0.8), ("bpser", 1.0, 1.0, 0.5),
    ("bpser", 1.0, 1.0, 0.75), ("bpser", 0.1, 0.5, 0.2), ("bpser", 0.2, 0.7, 1e-30),
    ("bpser", 0.05, 0.9, 0.4), ("bpser", 0.9, 0.05, 0.6),
    ("shift", 0.01, 0.5, 0.2), ("shift", 0.5, 0.01, 0.8), ("shift", 0.001, 1.0, 0.25),
    # the larger above 1
    ("bpser", 5.0, 0.5, 0.3), ("bpser", 0.5, 5.0, 0.4), ("bpser", 0.5, 5.0, 0.05),
    ("bpser", 5.0, 0.5, 0.95), ("bpser", 1e3, 0.5, 1e-5), ("bpser", 0.5, 1e3, 0.3),
    ("bpser", 0.25, 2.0, 0.3),
    ("bgrat", 0.5, 20.0, 0.2), ("bgrat", 0.5, 100.0, 0.05), ("bgrat", 20.0, 0.5, 0.8),
    ("bgrat", 0.9, 1000.0, 0.01), ("bgrat", 0.5, 30.0, 0.29),
    ("shift", 0.5, 5.0, 0.2), ("shift", 0.5, 15.0, 0.2), ("shift", 5.0, 0.5, 0.85),
    ("shift", 0.999, 14.5, 0.1),
    # both above 1
    ("bpser", 3.0, 2.0, 0.2), ("bpser", 2.0, 3.0, 0.8), ("bpser", 5.0, 5.0, 1e-30),
    ("bpser", 30.0, 20.0, 0.01),
    ("bup_bpser", 30.0, 10.0, 0.5), ("bup_bpser", 30.0, 10.5, 0.6), ("bup_bpser", 10.0, 30.0, 0.5),
    ("bup_bpser", 2.0, 2.0, 0.5), ("bup_bpser", 1.5, 39.5, 0.03),
    ("bup_bgrat", 10.0, 2.5, 0.75), ("bup_bgrat", 30.0, 5.0, 0.8), ("bup_bgrat", 100.0, 2.0, 0.975),
    ("bup_bgrat", 15.0, 3.0, 0.8), ("bup_bgrat", 1e4, 20.0, 0.997),
    ("bfrac", 50.0, 60.0, 0.4), ("bfrac", 60.0, 50.0, 0.6), ("bfrac", 50.0, 40.0, 0.5),
    ("bfrac", 200.0, 300.0, 0.3), ("bfrac", 100.0, 150.0, 0.39), ("bfrac", 50.0, 60.0, 0.05),
    ("bfrac", 50.0, 60.0, 0.95), ("bfrac", 1e4, 50.0, 0.999), ("bfrac", 80.0, 1e6, 1e-4),
    ("basym", 200.0, 300.0, 0.39), ("basym", 1000.0, 1000.0, 0.495), ("basym", 1000.0, 1000.0, 0.505),
    ("basym", 1e5, 1e5, 0.49), ("basym", 3e3, 1e3, 0.745),
]
for method, a, b, x in bratio_cases:
    x, y = complementary(x)
    w, w1 = beta_pair(a, b, x)
    row("bratio." + method, [a, b, x, y], [w, w1])

comment("bratio.sweep a b x y w w1: a grid over the shapes and x")
for a in (0.3, 1.0, 2.5, 14.0, 45.0, 150.0):
    for b in (0.7, 3.0, 16.0, 60.0, 500.0):
        for x in (1e-3, 0.1, 0.35, 0.6, 0.9, 0.999):
            x, y = complementary(x)
            w, w1 = beta_pair(a, b, x)
            row("bratio.sweep", [a, b, x, y], [w, w1])

# ---------------------------------------------------------------------------
comment("method routines called directly, inside their domains")
comment("bpser a b x I_x(a,b)")
for a, b, x in [(0.5, 0.5, 0.3), (2.0, 0.3, 0.6), (3.0, 2.0, 0.2), (0.3, 20.0, 0.02)]:
    x, _ = complementary(x)
    row("bpser", [a, b, x], [beta_pair(a, b, x)[0]])
comment("bup a b x y n I_x(a,b) - I_x(a+n,b)")
for a, b, x, n in [(1.0, 30.0, 0.5, 9), (0.5, 10.0, 0.25, 2), (10.0, 0.5, 0.75, 20),
                   (2.0, 3.0, 0.4, 1), (3.0, 40.0, 0.05, 50)]:
    x, y = complementary(x)
    diff = beta_pair(a, b, x)[0] - beta_pair(m(a) + n, b, x)[0]
    row("bup", [a, b, x, y, n], [diff])
comment("bfrac a b x y lambda I_x(a,b), lambda = (a+b) y - b")
for a, b, x in [(50.0, 60.0, 0.375), (3.0, 5.0, 0.25), (200.0, 300.0, 0.3125)]:
    x, y = complementary(x)
    lam = (a + b) * y - b  # exact here: the products and sums below are exact
    assert m(lam) == (m(a) + m(b)) * m(y) - m(b)
    row("bfrac", [a, b, x, y, lam], [beta_pair(a, b, x)[0]])
comment("bgrat a b x y I_x(a,b), added to w = 0")
for a, b, x in [(30.0, 0.5, 0.8), (100.0, 1.0, 0.98), (20.5, 0.25, 0.95)]:
    x, y = complementary(x)
    row("bgrat", [a, b, x, y], [beta_pair(a, b, x)[0]])
comment("basym a b lambda I_x(a,b) at x = 1 - (lambda + b)/(a + b)")
for a, b, lam in [(200.0, 300.0, 5.0), (1000.0, 1000.0, 10.0), (500.0, 100.0, 2.5)]:
    x = 1 - (m(lam) + m(b)) / (m(a) + m(b))
    w = lower_tail(m(a), m(b), x) if x <= m(a) / (m(a) + m(b)) else 1 - lower_tail(m(b), m(a), 1 - x)
    row("basym", [a, b, lam], [w])
comment("apser a b x 1-I_x(a,b)")
for a, b, x in [(1e-17, 2.0, 0.3), (1e-20, 0.5, 0.5), (1e-16, 1e14, 5e-15)]:
    x, _ = complementary(x)
    row("apser", [a, b, x], [beta_pair(a, b, x)[1]])
comment("fpser a b x I_x(a,b)")
for a, b, x in [(2.0, 1e-17, 0.3), (1e-10, 1e-30, 0.5), (0.5, 1e-18, 1e-3)]:
    x, _ = complementary(x)
    row("fpser", [a, b, x], [beta_pair(a, b, x)[0]])

table.write("beta.txt", "make_reference_beta.py")

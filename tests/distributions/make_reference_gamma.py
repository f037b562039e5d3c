#!/usr/bin/env python3
"""Reference values for the tests of the elementary, gamma-family and
incomplete gamma routines of the distribution library.

Needs Python 3 with mpmath (Debian package python3-mpmath). Run from the
repository root:
    python3 tests/distributions/make_reference_gamma.py
(python3 tests/distributions/make_reference.py regenerates every table).
It writes tests/distributions/reference/gamma.txt. Every value is computed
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
row = table.row
comment = table.comment


# ---- Elementary functions --------------------------------------------------
comment("rexp x  e^x - 1")
for x in [0.0, 1e-10, -1e-10, 0.01, -0.1, 0.15, -0.15, 0.15000001, -0.15000001,
          0.5, -0.5, 5.0, -20.0, 700.0]:
    row("rexp", [x], [mp.expm1(m(x))])

comment("rlog x  x - 1 - ln x")
for x in [1e-5, 0.3, 0.6, 0.61, 0.7, 0.75, 0.82, 0.9, 1.0, 1.0 + 2**-30, 1.1, 1.18,
          1.3, 4.0 / 3.0, 1.57, 1.6, 10.0, 1e10]:
    row("rlog", [x], [m(x) - 1 - mp.log(m(x))])

comment("rlog1 x  x - ln(1 + x)")
for x in [-0.9, -0.39, -0.3, -0.2, -0.18, -0.1, 1e-8, 0.0, 0.1, 0.18, 0.3, 0.57, 0.6, 100.0]:
    row("rlog1", [x], [m(x) - mp.log1p(m(x))])

comment("alnrel a  ln(1 + a)")
for x in [-0.99, -0.375, -0.2, -1e-10, 1e-300, 0.001, 0.375, 0.3750001, 10.0, 1e100]:
    row("alnrel", [x], [mp.log1p(m(x))])


# ---- Gamma, digamma and error functions ------------------------------------
def lgam(x):
    return mp.loggamma(m(x))


comment("gamln a  ln Gamma(a)  (also dlngam, alngam)")
for a in [1e-300, 1e-10, 0.1, 0.5, 0.8, 0.80000001, 1.0, 1.5, 2.0, 2.25, 2.2500001, 3.0,
          3.7, 6.0, 6.5, 9.99, 10.0, 11.5, 15.5, 100.0, 1e5, 1e300]:
    row("gamln", [a], [lgam(a)])

comment("gamln1 a  ln Gamma(1 + a)")
for a in [-0.2, -0.1, 0.0, 1e-10, 0.3, 0.5999, 0.6, 0.9, 1.0, 1.25]:
    row("gamln1", [a], [mp.loggamma(1 + m(a))])

comment("gam1 a  1/Gamma(a + 1) - 1")
for a in [-0.5, -0.2, -1e-10, 0.0, 1e-10, 0.3, 0.5, 0.50001, 0.8, 0.99, 1.0, 1.2, 1.5]:
    row("gam1", [a], [1 / mp.gamma(1 + m(a)) - 1])

comment("Xgamm a  Gamma(a)")
for a in [1e-40, 1e-20, 0.25, 0.5, 0.999999, 1.0, 1.5, 2.0, 3.5, 10.0, 14.9, -1e-40, -0.5,
          -2.5, -3.0000001, -14.5, 15.0, 20.5, 100.0, 171.0, -15.5, -20.5, -100.5, -170.5]:
    row("Xgamm", [a], [mp.gamma(m(a))])

comment("rcomp a x  e^(-x) x^a / Gamma(a)")
for a, x in [(0.01, 0.001), (0.5, 2.0), (0.9, 30.0), (1.0, 1.0), (5.0, 3.0), (19.9, 20.0),
             (20.0, 20.0), (50.0, 45.0), (100.0, 150.0), (1000.0, 1010.0)]:
    row("rcomp", [a, x], [mp.exp(-m(x)) * m(x) ** m(a) / mp.gamma(m(a))])

comment("gsumln a b  ln Gamma(a + b)")
for a, b in [(1.0, 1.1), (1.05, 1.2), (1.1, 1.15), (1.5, 1.5), (1.3, 1.95), (2.0, 1.25),
             (2.0, 2.0), (1.7, 2.0)]:
    row("gsumln", [a, b], [mp.loggamma(m(a) + m(b))])

comment("dstrem z  ln Gamma(z) - (ln sqrt(2 pi) + (z - 0.5) ln z - z)  bound")
comment("bound: the first term of the Stirling series left out for z > 6, else 0")
b20 = mp.bernoulli(20) / (20 * 19)
for z in [1e-3, 0.5, 1.0, 3.0, 6.0, 6.0001, 7.5, 10.0, 100.0, 1e4]:
    zz = m(z)
    exact = mp.loggamma(zz) - (mp.log(2 * mp.pi) / 2 + (zz - 0.5) * mp.log(zz) - zz)
    bound = abs(b20) * zz ** -19 if z > 6 else mp.mpf(0)
    row("dstrem", [z], [exact, bound])

comment("psi x  digamma(x)")
for x in [1.0, 1e-10, -1e-10, 1e-9, 0.25, 0.5, 0.75, -0.25, -0.9, -1.5, -2.5, -7.3,
          -1e5 + 0.25, 2.5, 3.0, 3.0000001, 10.0, 1e3, 2e9]:
    row("psi", [x], [mp.digamma(m(x))])

comment("erf1 x  erf(x)")
for x in [1e-10, 0.3, -0.5, 0.5, 0.50001, 1.0, -1.0, 2.0, 3.9, 4.0, 4.0000001, 4.5, -5.0,
          5.7, 5.79]:
    row("erf1", [x], [mp.erf(m(x))])

comment("erfc1 ind x  erfc(x) (ind 0) or e^(x^2) erfc(x) (ind != 0)")
for x in [-5.5, -4.5, -2.0, -0.5, 0.0, 0.3, 0.5, 1.0, 2.5, 4.0, 4.5, 10.0, 26.5]:
    row("erfc1", [0, x], [mp.erfc(m(x))])
for ind in [1, -3]:
    for x in [-5.5, -2.0, -0.25, 0.3, 1.0, 4.0, 4.5, 30.0, 150.0, 1e5]:
        row("erfc1", [ind, x], [mp.exp(m(x) ** 2) * mp.erfc(m(x))])

comment("dlanor x  ln(1 - Phi(|x|))  bound")
comment("bound: the first term of the asymptotic series left out, 25!!/x^26")
for x in [5.0, -5.0, 6.0, 8.0, 10.0, 20.0, 40.0, 1e3]:
    xx = abs(m(x))
    exact = mp.log(mp.erfc(xx / mp.sqrt(2)) / 2)
    bound = mp.fac2(25) / xx ** 26
    row("dlanor", [x], [exact, bound])


# ---- Incomplete gamma ratio --------------------------------------------------
def p_and_q(a, x):
    a, x = m(a), m(x)
    return (mp.gammainc(a, 0, x, regularized=True), mp.gammainc(a, x, mp.inf, regularized=True))


comment("gratio.<method> a x ind  P(a, x) Q(a, x); the name says which method the")
comment("level of ind selects for a and x")
GRATIO = [
    # ind 0: level 1 (big 20, x0 31, e00 0.00025)
    ("erf", 0.5, 0.1, 0), ("erfc", 0.5, 0.25, 0), ("erfc", 0.5, 3.0, 0),
    ("smallx_direct", 0.1, 0.01, 0), ("smallx_direct", 0.9, 0.1, 0),
    ("smallx_direct", 0.3, 0.5, 0), ("smallx_viaq", 0.01, 0.1, 0),
    ("smallx_viaq", 0.1, 1.0, 0), ("smallx_viaq", 1e-8, 1.05, 0),
    ("smalla_fraction", 0.3, 2.0, 0), ("smalla_fraction", 0.7, 50.0, 0),
    ("smalla_fraction", 1e-5, 1.2, 0),
    ("series", 3.0, 1.0, 0), ("series", 7.5, 2.0, 0), ("series", 1.2, 2.0, 0),
    ("series", 19.5, 15.0, 0), ("series", 1.0, 0.5, 0),
    ("fraction", 3.3, 5.0, 0), ("fraction", 1.7, 25.0, 0), ("fraction", 20.0, 30.0, 0),
    ("asymptotic", 3.0, 40.0, 0), ("asymptotic", 15.3, 35.0, 0), ("asymptotic", 100.0, 200.0, 0),
    ("asymptotic", 25.0, 40.0, 0), ("asymptotic", 19.5, 31.0, 0),
    ("sum_whole", 3.0, 5.0, 0), ("sum_whole", 1.0, 3.0, 0), ("sum_whole", 10.0, 10.0, 0),
    ("sum_whole", 19.0, 25.0, 0), ("sum_half", 2.5, 4.0, 0), ("sum_half", 1.5, 1.5, 0),
    ("sum_half", 12.5, 30.0, 0),
    ("temme_at_a", 25.0, 25.0, 0), ("temme_at_a", 1000.0, 1000.0, 0),
    ("temme_at_a", 400.0, 400.001, 0),
    ("temme_short", 100.0, 100.05, 0), ("temme_short", 100.0, 99.95, 0),
    ("temme", 100.0, 110.0, 0), ("temme", 100.0, 60.0, 0), ("temme", 25.0, 30.0, 0),
    ("temme", 1e4, 1e4 + 150.0, 0), ("temme", 50.0, 35.0, 0),
    ("large_series", 100.0, 50.0, 0), ("large_series", 20.0, 2.0, 0),
    ("exponent_limit", 1000.0, 1e6, 0), ("exponent_limit", 1000.0, 1.0, 0),
    # ind 1: level 2 (big 14, x0 17, e00 0.025)
    ("series", 5.0, 2.0, 1), ("series", 15.0, 5.0, 1), ("sum_whole", 3.0, 5.0, 1),
    ("asymptotic", 5.0, 20.0, 1), ("asymptotic", 15.0, 40.0, 1), ("fraction", 13.3, 16.0, 1),
    ("temme_at_a", 15.0, 15.0, 1), ("temme_at_a", 15.0, 15.05, 1),
    ("temme", 15.0, 16.0, 1), ("temme", 15.0, 10.0, 1), ("smallx_direct", 0.3, 0.5, 1),
    # ind 7 and -1: level 3 (big 10, x0 9.7, e00 0.14)
    ("series", 5.0, 2.0, 7), ("asymptotic", 5.0, 12.0, 7), ("asymptotic", 12.0, 20.0, -1),
    ("temme_at_a", 12.0, 12.0, 7), ("temme_at_a", 12.0, 12.3, -1),
    ("temme", 12.0, 15.0, 7), ("temme", 12.0, 11.0, -1), ("fraction", 7.3, 9.0, -1),
    ("sum_half", 2.5, 4.0, 7),
]
for method, a, x, ind in GRATIO:
    pa, qa = p_and_q(a, x)
    row("gratio." + method, [a, x, ind], [pa, qa])

comment("grat1 a x eps  P(a, x) Q(a, x); r = e^(-x) x^a / Gamma(a) is computed by the test")
for a, x, eps in [(0.5, 0.2, 1e-15), (0.5, 2.0, 1e-15), (0.3, 0.5, 1e-15), (0.01, 0.1, 1e-15),
                  (1.0, 0.7, 1e-15), (0.7, 3.0, 1e-15), (0.2, 30.0, 1e-15), (0.95, 1.5, 1e-15)]:
    pa, qa = p_and_q(a, x)
    row("grat1", [a, x, eps], [pa, qa])


# ---- Inverse incomplete gamma ratio ------------------------------------------
# q is a dyadic fraction with few bits, so p = 1 - q is exact in double and
# P(a, x) = p and Q(a, x) = q are the same equation.
def inverse(a, q):
    a, q = m(a), m(q)

    def f(x):
        return mp.gammainc(a, x, mp.inf, regularized=True) - q

    # bracket the root on a log scale, then refine
    lo, hi = mp.mpf("1e-300"), max(4 * a + 100, mp.mpf(10))
    while f(hi) > 0:
        hi *= 2
    for _ in range(4000):
        mid = mp.sqrt(lo * hi) if hi / lo > 4 else (lo + hi) / 2
        if f(mid) > 0:
            lo = mid
        else:
            hi = mid
        if hi - lo <= hi * mp.mpf("1e-35"):
            break
    return (lo + hi) / 2


comment("gaminv.<start> a q x0  x with Q(a, x) = q (p = 1 - q exactly); the name says")
comment("which start the routine takes")
GAMINV = [
    ("small_a_from_p", 0.5, 0.75, 0.0), ("small_a_from_p_near1", 0.05, 0.0625, 0.0),
    ("small_a_tiny_q", 1e-10, 2.0 ** -30, 0.0), ("small_a_exp_start", 0.2, 0.125, 0.0),
    ("small_a_b_ge_045", 0.5, 0.3125, 0.0), ("small_a_b_ge_015", 0.5, 0.125, 0.0),
    ("small_a_b_gt_001", 0.5, 2.0 ** -5, 0.0), ("small_a_series", 0.5, 2.0 ** -10, 0.0),
    ("small_a_series_exact", 0.5, 2.0 ** -100, 0.0),
    ("large_a_normal_start", 1e8, 0.5, 0.0), ("q_iteration", 5.0, 0.25, 0.0),
    ("q_series_start", 2.0, 2.0 ** -40, 0.0), ("q_two_steps_start", 3.0, 2.0 ** -10, 0.0),
    ("p_iteration", 5.0, 0.75, 0.0), ("p_small_exact", 2.0, 1.0 - 2.0 ** -40, 0.0),
    ("p_small", 2.0, 1.0 - 2.0 ** -12, 0.0), ("p_small_refined", 2.0, 1.0 - 2.0 ** -5, 0.0),
    ("p_sum_refined", 2.0, 0.875, 0.0), ("p_iteration", 50.0, 0.9375, 0.0),
    ("q_iteration", 50.0, 2.0 ** -20, 0.0), ("q_iteration", 700.0, 0.125, 0.0),
    ("given_start", 5.0, 0.75, 3.0), ("given_start", 5.0, 0.25, 7.0),
    ("given_start", 0.5, 0.5, 0.1), ("a_one", 1.0, 0.5, 0.0), ("a_one", 1.0, 0.9375, 0.0),
]
for start, a, q, x0 in GAMINV:
    row("gaminv." + start, [a, q, x0], [inverse(a, q)])


table.write("gamma.txt", "make_reference_gamma.py")

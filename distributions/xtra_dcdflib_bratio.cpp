// The incomplete beta function ratio I_x(a, b) and its complement, computed
// together to full relative accuracy: bratio picks one of seven methods by
// the sizes of a, b, x and their products, possibly after exchanging the
// roles of (a, x) and (b, y) by I_x(a, b) = 1 - I_y(b, a).
//
// The series loops below test "continue while the term is above the
// tolerance" rather than "stop once it is at or below": the two agree on
// numbers, and a NaN term then ends the loop instead of running it forever.

#include "dcdflib_internal.h"

#include <cmath>
#include <limits>

// I_x(a, b) by its power series, for b <= 1 or b x <= 0.7 (0 <= x < 1).
double bpser(double* a, double* b, double* x, double* eps)
{
    if (*x == 0.0)
        return 0.0;

    // f = x^a / (a B(a, b)), formed by the sizes of the smaller argument a0
    // and the larger b0.
    double f;
    double a0 = fifdmin1(*a, *b);
    if (a0 >= 1.0) {
        const double z = *a * std::log(*x) - betaln(a, b);
        f = std::exp(z) / *a;
    } else {
        double b0 = fifdmax1(*a, *b);
        if (b0 >= 8.0) {
            const double u = gamln1(&a0) + algdiv(&a0, &b0);
            f = a0 / *a * std::exp(*a * std::log(*x) - u);
        } else if (b0 > 1.0) {
            double t;
            const double u = beta_shape_reduction(a0, &b0, &t);
            const double z = *a * std::log(*x) - u;
            f = std::exp(z) * (a0 / *a) * (1.0 + gam1(&b0)) / t;
        } else {
            f = std::pow(*x, *a);
            if (f == 0.0)
                return f;
            const double apb = *a + *b;
            const double c = beta_unit_factor(*a, *b);
            f = f * c * (*b / apb);
        }
    }

    if (f == 0.0 || *a <= 0.1 * *eps)
        return f;

    // The series 1 + a sum c(n)/(a + n), c(n) = c(n-1) (1 - b/n) x.
    double n = 0.0;
    double c = 1.0;
    double sum = 0.0;
    const double tol = *eps / *a;
    double w;
    do {
        n += 1.0;
        c = c * (0.5 + (0.5 - *b / n)) * *x;
        w = c / (*a + n);
        sum += w;
    } while (std::fabs(w) > tol);
    return f * (1.0 + *a * sum);
}

// I_x(a, b) - I_x(a + n, b): n terms relative to the first one,
// x^a y^b / (a B(a, b)), which brcmp1 returns scaled by e^mu so that it
// cannot underflow while the sum of the terms is representable.
double bup(double* a, double* b, double* x, double* y, int* n, double* eps)
{
    const double apb = *a + *b;
    const double ap1 = *a + 1.0;
    int mu = 0;
    double d = 1.0;
    if (*n != 1 && *a >= 1.0 && apb >= 1.1 * ap1) {
        int K1 = 1;
        int K2 = 0;
        mu = static_cast<int>(std::fabs(exparg(&K1)));
        const int k = static_cast<int>(exparg(&K2));
        if (k < mu)
            mu = k;
        d = std::exp(-static_cast<double>(mu));
    }

    const double first = brcmp1(&mu, a, b, x, y) / *a;
    if (*n == 1 || first == 0.0)
        return first;

    // k: the index of the largest term; the terms up to it are all added,
    // the rest only until they no longer matter.
    const int nm1 = *n - 1;
    int k;
    if (*b <= 1.0) {
        k = 0;
    } else if (*y <= 1.0e-4) {
        k = nm1;
    } else {
        const double r = (*b - 1.0) * *x / *y - *a;
        if (r < 1.0) {
            k = 0;
        } else {
            k = nm1;
            if (r < static_cast<double>(nm1))
                k = static_cast<int>(r);
        }
    }

    double w = d;
    for (int i = 1; i <= k; ++i) {
        const double l = i - 1;
        d = ((apb + l) / (ap1 + l)) * *x * d;
        w += d;
    }
    if (k != nm1) {
        for (int i = k + 1; i <= nm1; ++i) {
            const double l = i - 1;
            d = ((apb + l) / (ap1 + l)) * *x * d;
            w += d;
            if (d <= *eps * w)
                break;
        }
    }
    return first * w;
}

// I_x(a, b) by a continued fraction for a, b > 1, lambda = (a + b) y - b,
// evaluated by its convergents and renormalised at every step.
double bfrac(double* a, double* b, double* x, double* y, double* lambda, double* eps)
{
    const double f = brcomp(a, b, x, y);
    if (f == 0.0)
        return 0.0;

    const double c = 1.0 + *lambda;
    const double c0 = *b / *a;
    const double c1 = 1.0 + 1.0 / *a;
    const double yp1 = *y + 1.0;
    double n = 0.0;
    double p = 1.0;
    double s = *a + 1.0;
    double an = 0.0;
    double bn = 1.0;
    double anp1 = 1.0;
    double bnp1 = c / c1;
    double r = c1 / c;
    for (;;) {
        n += 1.0;
        double t = n / *a;
        const double w = n * (*b - n) * *x;
        double e = *a / s;
        const double alpha = p * (p + c0) * e * e * (w * *x);
        e = (1.0 + t) / (c1 + t + t);
        const double beta = n + w / s + e * (c + n * yp1);
        p = 1.0 + t;
        s += 2.0;

        t = alpha * an + beta * anp1;
        an = anp1;
        anp1 = t;
        t = alpha * bn + beta * bnp1;
        bn = bnp1;
        bnp1 = t;
        const double r0 = r;
        r = anp1 / bnp1;
        if (!(std::fabs(r - r0) > *eps * r))
            break;
        an /= bnp1;
        bn /= bnp1;
        anp1 = r;
        bnp1 = 1.0;
    }
    return f * r;
}

// Adds to w the expansion of I_x(a, b) in incomplete gamma ratios of shape
// b, for a >= 15 and b <= 1. ierr 1 (w untouched) when the expansion
// cannot be formed.
void bgrat(double* a, double* b, double* x, double* y, double* w, double* eps, int* ierr)
{
    double c[30];
    double d[30];

    const double bm1 = (*b - 0.5) - 0.5;
    const double nu = *a + 0.5 * bm1;
    double lnx;
    if (*y > 0.375) {
        lnx = std::log(*x);
    } else {
        double my = -*y;
        lnx = alnrel(&my);
    }
    double z = -nu * lnx;
    if (*b * z == 0.0) {
        *ierr = 1;
        return;
    }

    // r = e^(-z) z^b / Gamma(b); u the scale of the expansion.
    double r = *b * (1.0 + gam1(b)) * std::exp(*b * std::log(z)) * std::exp(*a * lnx) *
               std::exp(0.5 * bm1 * lnx);
    double u = algdiv(b, a) + *b * std::log(nu);
    u = r * std::exp(-u);
    if (u == 0.0) {
        *ierr = 1;
        return;
    }
    double p, q;
    grat1(b, &z, &r, &p, &q, eps);

    const double rnu = 1.0 / nu;
    const double v = 0.25 * (rnu * rnu);
    const double t2 = 0.25 * (lnx * lnx);
    const double l = *w / u;
    double j = q / r;
    double sum = j;
    double t = 1.0;
    double cn = 1.0;
    for (int n = 1; n <= 30; ++n) {
        const double bp2n = *b + 2 * (n - 1);
        j = (bp2n * (bp2n + 1.0) * j + (z + bp2n + 1.0) * t) * v;
        t = t * t2;
        cn = cn / (2.0 * n * (2.0 * n + 1.0));
        c[n - 1] = cn;
        double s = 0.0;
        for (int i = 1; i <= n - 1; ++i)
            s += (i * *b - n) * c[i - 1] * d[n - i - 1];
        d[n - 1] = bm1 * cn + s / n;
        const double dj = d[n - 1] * j;
        sum += dj;
        if (sum <= 0.0) {
            *ierr = 1;
            return;
        }
        if (std::fabs(dj) <= *eps * (sum + l))
            break;
    }
    *ierr = 0;
    *w += u * sum;
}

// I_x(a, b) for a, b >= 15 by the asymptotic expansion in the scaled
// complementary error function, lambda = (a + b)(1 - x) - b >= 0.
double basym(double* a, double* b, double* lambda, double* eps)
{
    static const double e0 = 1.12837916709551e0;   // 2/sqrt(pi)
    static const double e1 = .353553390593274e0;   // 2^(-3/2)
    const int num = 20;  // largest term index, even
    // Indexed from 1 as the recurrences are written; element 0 is unused.
    double a0[num + 2];
    double b0[num + 2];
    double c[num + 2];
    double d[num + 2];

    double h, r0, r1, w0;
    if (*a >= *b) {
        h = *b / *a;
        r0 = 1.0 / (1.0 + h);
        r1 = (*b - *a) / *a;
        w0 = 1.0 / std::sqrt(*b * (1.0 + h));
    } else {
        h = *a / *b;
        r0 = 1.0 / (1.0 + h);
        r1 = (*b - *a) / *b;
        w0 = 1.0 / std::sqrt(*a * (1.0 + h));
    }
    double ua = -*lambda / *a;
    double ub = *lambda / *b;
    const double f = *a * rlog1(&ua) + *b * rlog1(&ub);
    const double t = std::exp(-f);
    if (t == 0.0)
        return 0.0;

    double z0 = std::sqrt(f);
    const double z = 0.5 * (z0 / e1);
    const double z2 = f + f;

    a0[1] = 2.0 / 3.0 * r1;
    c[1] = -0.5 * a0[1];
    d[1] = -c[1];
    int K1 = 1;
    double j0 = 0.5 / e0 * erfc1(&K1, &z0);
    double j1 = e1;
    double sum = j0 + d[1] * w0 * j1;

    double s = 1.0;
    const double h2 = h * h;
    double hn = 1.0;
    double w = w0;
    double znm1 = z;
    double zn = z2;
    for (int n = 2; n <= num; n += 2) {
        hn = h2 * hn;
        a0[n] = 2.0 * r0 * (1.0 + h * hn) / (n + 2.0);
        s += hn;
        a0[n + 1] = 2.0 * r1 * s / (n + 3.0);

        for (int i = n; i <= n + 1; ++i) {
            const double r = -0.5 * (i + 1.0);
            b0[1] = r * a0[1];
            for (int m = 2; m <= i; ++m) {
                double bsum = 0.0;
                for (int jj = 1; jj <= m - 1; ++jj)
                    bsum += (jj * r - (m - jj)) * a0[jj] * b0[m - jj];
                b0[m] = r * a0[m] + bsum / m;
            }
            c[i] = b0[i] / (i + 1.0);
            double dsum = 0.0;
            for (int jj = 1; jj <= i - 1; ++jj)
                dsum += d[i - jj] * c[jj];
            d[i] = -(dsum + c[i]);
        }

        j0 = e1 * znm1 + (n - 1.0) * j0;
        j1 = e1 * zn + n * j1;
        znm1 = z2 * znm1;
        zn = z2 * zn;
        w = w0 * w;
        const double t0 = d[n] * w * j0;
        w = w0 * w;
        const double t1 = d[n + 1] * w * j1;
        sum += (t0 + t1);
        if (std::fabs(t0) + std::fabs(t1) <= *eps * sum)
            break;
    }

    const double u = std::exp(-bcorr(a, b));
    return e0 * t * u * sum;
}

// 1 - I_x(a, b) for a negligibly small a (a <= min(eps, eps b), b x <= 1,
// x <= 0.5).
double apser(double* a, double* b, double* x, double* eps)
{
    static const double g = .577215664901533e0;  // Euler's constant
    const double bx = *b * *x;
    double t = *x - bx;
    double c;
    if (*b * *eps <= 2.0e-2)
        c = std::log(*x) + psi(b) + g + t;
    else
        c = std::log(bx) + g + t;

    const double tol = 5.0 * *eps * std::fabs(c);
    double j = 1.0;
    double s = 0.0;
    double aj;
    do {
        j += 1.0;
        t = t * (*x - bx / j);
        aj = t / j;
        s += aj;
    } while (std::fabs(aj) > tol);
    return -*a * (c + s);
}

// I_x(a, b) for a negligibly small b (b < min(eps, eps a), x <= 0.5);
// 1/B(a, b) is taken as b.
double fpser(double* a, double* b, double* x, double* eps)
{
    double f = 1.0;
    if (*a > 1.0e-3 * *eps) {
        const double t = *a * std::log(*x);
        int K1 = 1;
        if (t < exparg(&K1))
            return 0.0;
        f = std::exp(t);
    }
    f = *b / *a * f;

    const double tol = *eps / *a;
    double an = *a + 1.0;
    double t = *x;
    double s = t / an;
    double c;
    do {
        an += 1.0;
        t = *x * t;
        c = t / an;
        s += c;
    } while (std::fabs(c) > tol);
    return f * (1.0 + *a * s);
}

// The working arguments of bratio after a possible exchange of roles.
struct BetaArgs {
    double a0, b0, x0, y0;
    bool exchanged;
};

static void exchange_roles(BetaArgs& v, double a, double b, double x, double y)
{
    v.exchanged = true;
    v.a0 = b;
    v.b0 = a;
    v.x0 = y;
    v.y0 = x;
}

void bratio(double* a, double* b, double* x, double* y, double* w, double* w1, int* ierr)
{
    int K1 = 1;
    double eps = spmpar(&K1);
    *w = 0.0;
    *w1 = 0.0;

    if (*a < 0.0 || *b < 0.0) {
        *ierr = 1;
        return;
    }
    if (*a == 0.0 && *b == 0.0) {
        *ierr = 2;
        return;
    }
    if (*x < 0.0 || *x > 1.0) {
        *ierr = 3;
        return;
    }
    if (*y < 0.0 || *y > 1.0) {
        *ierr = 4;
        return;
    }
    const double z = ((*x + *y) - 0.5) - 0.5;
    if (std::fabs(z) > 3.0 * eps) {
        *ierr = 5;
        return;
    }

    *ierr = 0;
    if (*x == 0.0 && *a == 0.0) {
        *ierr = 6;
        return;
    }
    if (*x != 0.0 && *y == 0.0 && *b == 0.0) {
        *ierr = 7;
        return;
    }
    // A NaN passes every check above but has no value to give.
    if (std::isnan(*a) || std::isnan(*b) || std::isnan(*x) || std::isnan(*y)) {
        *w = std::numeric_limits<double>::quiet_NaN();
        *w1 = *w;
        return;
    }
    if (*x == 0.0) {
        *w1 = 1.0;
        return;
    }
    if (*y == 0.0) {
        *w = 1.0;
        return;
    }
    if (*a == 0.0) {
        *w = 1.0;
        return;
    }
    if (*b == 0.0) {
        *w1 = 1.0;
        return;
    }

    eps = fifdmax1(eps, 1.0e-15);
    if (fifdmax1(*a, *b) < 1.0e-3 * eps) {
        *w = *b / (*a + *b);
        *w1 = *a / (*a + *b);
        return;
    }

    BetaArgs v{*a, *b, *x, *y, false};
    double eps15 = 15.0 * eps;
    double wv = 0.0;   // I at the working arguments
    double w1v = 0.0;  // its complement
    bool have_w = true;  // which of the two the method computed
    int ierr1 = 0;       // bgrat's status; the value stays as it was when it fails
    int n = 0;

    // The shift of b0 by 20 before the expansion for large shape.
    auto shift_then_expand = [&]() {
        n = 20;
        w1v = bup(&v.b0, &v.a0, &v.y0, &v.x0, &n, &eps);
        v.b0 += 20.0;
        bgrat(&v.b0, &v.a0, &v.y0, &v.x0, &w1v, &eps15, &ierr1);
        have_w = false;
    };

    if (fifdmin1(v.a0, v.b0) <= 1.0) {
        if (*x > 0.5)
            exchange_roles(v, *a, *b, *x, *y);
        if (v.b0 < fifdmin1(eps, eps * v.a0)) {
            wv = fpser(&v.a0, &v.b0, &v.x0, &eps);
        } else if (v.a0 < fifdmin1(eps, eps * v.b0) && v.b0 * v.x0 <= 1.0) {
            w1v = apser(&v.a0, &v.b0, &v.x0, &eps);
            have_w = false;
        } else if (fifdmax1(v.a0, v.b0) <= 1.0) {
            if (v.a0 >= fifdmin1(0.2, v.b0) || std::pow(v.x0, v.a0) <= 0.9) {
                wv = bpser(&v.a0, &v.b0, &v.x0, &eps);
            } else if (v.x0 >= 0.3) {
                w1v = bpser(&v.b0, &v.a0, &v.y0, &eps);
                have_w = false;
            } else {
                shift_then_expand();
            }
        } else if (v.b0 <= 1.0) {
            wv = bpser(&v.a0, &v.b0, &v.x0, &eps);
        } else if (v.x0 >= 0.3) {
            w1v = bpser(&v.b0, &v.a0, &v.y0, &eps);
            have_w = false;
        } else if (v.x0 < 0.1 && std::pow(v.x0 * v.b0, v.a0) <= 0.7) {
            wv = bpser(&v.a0, &v.b0, &v.x0, &eps);
        } else if (v.b0 > 15.0) {
            w1v = 0.0;
            bgrat(&v.b0, &v.a0, &v.y0, &v.x0, &w1v, &eps15, &ierr1);
            have_w = false;
        } else {
            shift_then_expand();
        }
    } else {
        // Both arguments above 1: lambda measures x against the mean
        // a/(a + b); the roles are exchanged so that x lies below it.
        double lambda = *a > *b ? (*a + *b) * *y - *b : *a - (*a + *b) * *x;
        if (lambda < 0.0) {
            exchange_roles(v, *a, *b, *x, *y);
            lambda = std::fabs(lambda);
        }
        if (v.b0 < 40.0 && v.b0 * v.x0 <= 0.7) {
            wv = bpser(&v.a0, &v.b0, &v.x0, &eps);
        } else if (v.b0 < 40.0) {
            // Split b0 into an integer shift and a rest in (0, 1].
            n = static_cast<int>(v.b0);
            v.b0 -= n;
            if (v.b0 == 0.0) {
                n -= 1;
                v.b0 = 1.0;
            }
            wv = bup(&v.b0, &v.a0, &v.y0, &v.x0, &n, &eps);
            if (v.x0 <= 0.7) {
                wv += bpser(&v.a0, &v.b0, &v.x0, &eps);
            } else {
                if (v.a0 <= 15.0) {
                    n = 20;
                    wv += bup(&v.a0, &v.b0, &v.x0, &v.y0, &n, &eps);
                    v.a0 += 20.0;
                }
                bgrat(&v.a0, &v.b0, &v.x0, &v.y0, &wv, &eps15, &ierr1);
            }
        } else {
            const double m = fifdmin1(v.a0, v.b0);
            if (m <= 100.0 || lambda > 0.03 * m) {
                wv = bfrac(&v.a0, &v.b0, &v.x0, &v.y0, &lambda, &eps15);
            } else {
                double eps100 = 100.0 * eps;
                wv = basym(&v.a0, &v.b0, &lambda, &eps100);
            }
        }
    }

    if (have_w)
        w1v = (0.5 - wv) + 0.5;
    else
        wv = (0.5 - w1v) + 0.5;
    if (v.exchanged) {
        *w = w1v;
        *w1 = wv;
    } else {
        *w = wv;
        *w1 = w1v;
    }
}

// LU decomposition (Crout's method with partial pivoting on implicitly
// scaled rows), the substitution that solves with it, and the inverse,
// determinant, trace, sums and chi-square statistic of a matrix.

#include <algorithm>
#include <cmath>
#include <utility>

#include "cmatrix.h"
#include "cmymath.h"
#include "error.h"

namespace {

// A zero pivot is replaced by this, so a matrix that is singular without
// having a zero row still decomposes.
const double TINY = 1.0e-20;

}  // namespace

void CMatrix::ludcmp(CMatrix& a, IntArray& indx, double& d)
{
    const int n = a.getCol();
    // a(i, j) with i, j counted from 1.
    auto at = [&a](int i, int j) -> double& { return a.data[static_cast<size_t>(i - 1)][j]; };

    d = 1.0;
    // The scale of each row: the reciprocal of its largest absolute value.
    // Every row is scanned before the matrix changes.
    CVector vv(n);
    for (int i = 1; i <= n; ++i) {
        double big = 0.0;
        for (int j = 1; j <= n; ++j) big = std::max(big, std::fabs(at(i, j)));
        if (big == 0.0) error("singular matrix in ludcmp");
        vv[i] = 1.0 / big;
    }

    for (int j = 1; j <= n; ++j) {
        for (int i = 1; i < j; ++i) {
            double s = at(i, j);
            for (int k = 1; k < i; ++k) s -= at(i, k) * at(k, j);
            at(i, j) = s;
        }
        // The pivot is the candidate largest relative to its row's scale; of
        // equal candidates the last row wins.
        double big = 0.0;
        int imax = n;
        for (int i = j; i <= n; ++i) {
            double s = at(i, j);
            for (int k = 1; k < j; ++k) s -= at(i, k) * at(k, j);
            at(i, j) = s;
            const double scaled = vv[i] * std::fabs(s);
            if (scaled >= big) {
                big = scaled;
                imax = i;
            }
        }
        if (imax != j) {
            for (int k = 1; k <= n; ++k) std::swap(at(imax, k), at(j, k));
            d = -d;
            vv[imax] = vv[j];
        }
        indx[static_cast<size_t>(j - 1)] = imax;
        if (at(j, j) == 0.0) at(j, j) = TINY;
        if (j < n) {
            const double factor = 1.0 / at(j, j);
            for (int i = j + 1; i <= n; ++i) at(i, j) *= factor;
        }
    }
}

void CMatrix::lubksb(CMatrix& a, IntArray& indx, CVector& b)
{
    const int n = a.getCol();
    auto at = [&a](int i, int j) { return a.data[static_cast<size_t>(i - 1)][j]; };

    // Forward substitution on the permuted right-hand side, skipping its
    // leading zeros.
    int ii = 0;
    for (int i = 1; i <= n; ++i) {
        const int ip = indx[static_cast<size_t>(i - 1)];
        double s = b[ip];
        b[ip] = b[i];
        if (ii != 0)
            for (int j = ii; j < i; ++j) s -= at(i, j) * b[j];
        else if (s != 0.0)
            ii = i;
        b[i] = s;
    }
    for (int i = n; i >= 1; --i) {
        double s = b[i];
        for (int j = i + 1; j <= n; ++j) s -= at(i, j) * b[j];
        b[i] = s / at(i, i);
    }
}

CMatrix CMatrix::inverse() const
{
    if (nrow != getCol()) error("Cannot invert non-square matrix");
    const int n = getCol();
    IntArray indx(static_cast<size_t>(n), 0);
    CMatrix a(*this);
    CMatrix y(n, n);
    double d = 0.0;
    ludcmp(a, indx, d);
    for (int j = 1; j <= n; ++j) {
        CVector col(n);
        col[j] = 1.0;
        lubksb(a, indx, col);
        for (int i = 1; i <= n; ++i) y.data[static_cast<size_t>(i - 1)][j] = col[i];
    }
    return y;
}

double CMatrix::det() const
{
    if (nrow != getCol()) error("Cannot get determinant for non-square matrix");
    const int n = getCol();
    IntArray indx(static_cast<size_t>(n), 0);
    CMatrix a(*this);
    double d = 0.0;
    ludcmp(a, indx, d);
    for (int j = 1; j <= n; ++j) d *= a.data[static_cast<size_t>(j - 1)][j];
    return d;
}

double CMatrix::trace() const
{
    if (nrow != getCol()) error("Cannot calculate trace for non-square matrix");
    double s = 0.0;
    for (int i = 1; i <= nrow; ++i) s += data[static_cast<size_t>(i - 1)][i];
    return s;
}

double CMatrix::sumRow(int i) const
{
    double s = 0.0;
    const int cols = getCol();
    for (int j = 1; j <= cols; ++j) s += data[static_cast<size_t>(i - 1)][j];
    return s;
}

double CMatrix::sumCol(int j) const
{
    double s = 0.0;
    for (int i = 1; i <= nrow; ++i) s += data[static_cast<size_t>(i - 1)][j];
    return s;
}

double CMatrix::sum() const
{
    double s = 0.0;
    const int cols = getCol();
    for (int i = 1; i <= nrow; ++i)
        for (int j = 1; j <= cols; ++j) s += data[static_cast<size_t>(i - 1)][j];
    return s;
}

double CMatrix::chisq() const
{
    // Observed against expected counts of a contingency table; a row or
    // column summing to 0 gives E = 0 and a statistic that is not a number.
    const double total = sum();
    const int cols = getCol();
    double x2 = 0.0;
    for (int i = 1; i <= nrow; ++i)
        for (int j = 1; j <= cols; ++j) {
            const double e = sumCol(j) * sumRow(i) / total;
            x2 += mymath::sqr(data[static_cast<size_t>(i - 1)][j] - e) / e;
        }
    return x2;
}

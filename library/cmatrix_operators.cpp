// The matrix operators: negation, sum, difference, the products with a
// matrix and with a column vector, the Kronecker product, the joins with
// matrices and vectors, the transpose and the diagonal. Each operator checks
// conformity before it builds its result; a mismatch ends the program.

#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>

#include "cmatrix.h"
#include "error.h"

namespace {

// The two products report a mismatch of their inner dimension with their own
// line rather than through error(); the exit status is the same.
[[noreturn]] void not_conformable_for_product()
{
    std::cout << "\nMatrices not conformable!\n";
    std::cout.flush();
    std::exit(1);
}

}  // namespace

CMatrix CMatrix::negate() const
{
    CMatrix r(*this);
    r.negate();
    return r;
}

void CMatrix::negate()
{
    for (auto& row : data)
        for (int j = 1; j <= row.getCol(); ++j) row[j] = -row[j];
}

CMatrix CMatrix::operator+(const CMatrix& b) const
{
    if (nrow != b.getRow() || getCol() != b.getCol()) error("Matrices not conformable for addition");
    const int cols = getCol();
    CMatrix r(nrow, cols);
    for (int i = 0; i < nrow; ++i)
        for (int j = 1; j <= cols; ++j) r.data[i][j] = data[i][j] + b.data[i][j];
    return r;
}

CMatrix CMatrix::operator-(const CMatrix& b) const
{
    if (nrow != b.getRow() || getCol() != b.getCol()) error("Matrices not conformable for subtraction");
    return *this + std::as_const(b).negate();
}

CMatrix CMatrix::operator*(const CMatrix& b) const
{
    const int inner = getCol();
    if (inner != b.getRow()) not_conformable_for_product();
    const int cols = b.getCol();
    CMatrix r(nrow, cols);
    for (int i = 0; i < nrow; ++i)
        for (int j = 1; j <= cols; ++j)
            for (int k = 1; k <= inner; ++k) r.data[i][j] += data[i][k] * b.data[k - 1][j];
    return r;
}

CColVector CMatrix::operator*(const CColVector& v) const
{
    const int inner = getCol();
    if (inner != v.getCol()) not_conformable_for_product();
    CColVector r(nrow);
    for (int i = 1; i <= nrow; ++i)
        for (int k = 1; k <= inner; ++k) r[i] += data[i - 1][k] * v[k];
    return r;
}

CMatrix CMatrix::operator&(const CMatrix& b) const
{
    const int cols = getCol();
    const int brows = b.getRow();
    const int bcols = b.getCol();
    CMatrix r(nrow * brows, cols * bcols);
    for (int i = 1; i <= nrow; ++i)
        for (int k = 1; k <= brows; ++k)
            for (int j = 1; j <= cols; ++j)
                for (int l = 1; l <= bcols; ++l)
                    r.data[(i - 1) * brows + k - 1][(j - 1) * bcols + l] = data[i - 1][j] * b.data[k - 1][l];
    return r;
}

CMatrix CMatrix::operator|(const CMatrix& b) const
{
    if (nrow != b.getRow()) error("Matrices must have same # of rows for | adhesion.");
    const int cols = getCol();
    const int bcols = b.getCol();
    CMatrix r(nrow, cols + bcols);
    for (int i = 0; i < nrow; ++i) {
        for (int j = 1; j <= cols; ++j) r.data[i][j] = data[i][j];
        for (int j = 1; j <= bcols; ++j) r.data[i][cols + j] = b.data[i][j];
    }
    return r;
}

CMatrix CMatrix::operator||(const CMatrix& b) const
{
    const int cols = getCol();
    if (cols != b.getCol()) error("Matrices must have same # of cols for || adhesion.");
    const int brows = b.getRow();
    CMatrix r(nrow + brows, cols);
    for (int i = 0; i < nrow; ++i) r.data[i].copy(data[i]);
    for (int i = 0; i < brows; ++i) r.data[nrow + i].copy(b.data[i]);
    return r;
}

CMatrix CMatrix::operator|(const CColVector& v) const
{
    if (nrow != v.getCol()) error("Matrices must have same # of rows for | adhesion.");
    const int cols = getCol();
    CMatrix r(nrow, cols + 1);
    for (int i = 0; i < nrow; ++i) {
        for (int j = 1; j <= cols; ++j) r.data[i][j] = data[i][j];
        r.data[i][cols + 1] = v[i + 1];
    }
    return r;
}

CMatrix CMatrix::operator||(const CRowVector& v) const
{
    const int cols = getCol();
    // The message speaks of rows although the test is on the column count.
    if (cols != v.getCol()) error("Matrices must have same # of rows for || adhesion.");
    CMatrix r(nrow + 1, cols);
    for (int i = 0; i < nrow; ++i) r.data[i].copy(data[i]);
    r.data[nrow].copy(v);
    return r;
}

CMatrix CMatrix::transpose() const
{
    const int cols = getCol();
    CMatrix r(cols, nrow);
    for (int i = 1; i <= nrow; ++i)
        for (int j = 1; j <= cols; ++j) r.data[j - 1][i] = data[i - 1][j];
    return r;
}

CVector CMatrix::d2v() const
{
    // The diagonal has one element per row; with more rows than columns the
    // last rows have no diagonal element.
    if (nrow > getCol())
        error("Cannot take the diagonal of a matrix with more rows (" + std::to_string(nrow) +
              ") than columns (" + std::to_string(getCol()) + ")");
    CVector d(nrow);
    for (int i = 1; i <= nrow; ++i) d[i] = data[i - 1][i];
    return d;
}

/*
 * Handles a matrix's shape, copying and in-place arithmetic on a list of row vectors. The row
 * count is held in nrow beside the list, so the two must change together, while the width is read
 * from row 1 and must be the same in every row. Constructors and copies therefore size the rows
 * before the columns.
 */
#include "cmatrix.h"

#include <cstdarg>
#include <iostream>

CMatrix::CMatrix()
{
    setRow(2);
    setCol(2);
}

CMatrix::CMatrix(int r, int c)
{
    setRow(r);
    setCol(c);
}

CMatrix::CMatrix(const CMatrix& m)
{
    copy(m);
}

CMatrix::~CMatrix() = default;

void CMatrix::setRow(int r)
{
    nrow = r;
    data.resize(static_cast<size_t>(r));  // appended rows are default vectors
    // Growing from zero rows gives the default vector's two columns; growing 2 x 5 to three rows
    // makes row 3 five wide.
    if (r > 0) {
        const int width = data[0].getCol();
        for (auto& row : data) row.setCol(width);
    }
}

void CMatrix::setCol(int c)
{
    for (auto& row : data) row.setCol(c);
}

void CMatrix::copy(const CMatrix& m)
{
    if (this == &m) return;
    setRow(m.getRow());
    const int cols = m.getCol();
    // setRow kept this matrix's old width, so the rows take the source's width before elements are
    // copied.
    for (auto& row : data) row.setCol(cols);
    for (int i = 0; i < nrow; ++i)
        for (int j = 1; j <= cols; ++j) data[i][j] = m.data[i][j];
}

CMatrix& CMatrix::operator=(const CMatrix& m)
{
    copy(m);
    return *this;
}

CMatrix& CMatrix::operator=(double v)
{
    nrow = 1;
    data.resize(1);
    data[0].setCol(1);
    data[0][1] = v;
    return *this;
}

void CMatrix::load(int n, ...)
{
    // The count argument is not used: the shape decides how many are read.
    va_list args;
    // Each argument must be passed as a double, 1.0 rather than 1, because va_arg does not
    // convert.
    va_start(args, n);
    const int cols = getCol();
    for (int i = 0; i < nrow; ++i)
        for (int j = 1; j <= cols; ++j) data[i][j] = va_arg(args, double);
    va_end(args);
}

void CMatrix::display()
{
    const int cols = getCol();
    for (int i = 0; i < nrow; ++i) {
        std::cout << "\n[ ";
        for (int j = 1; j <= cols; ++j) std::cout << data[i][j] << " ";
        std::cout << "]";
    }
}

void CMatrix::clear()
{
    for (auto& row : data) row.clear();
}

void CMatrix::unit(double v)
{
    // A 2 x 3 matrix gets v at (1, 1) and (2, 2) only.
    const int n = nrow < getCol() ? nrow : getCol();
    for (int i = 1; i <= n; ++i) data[i - 1][i] = v;
}

void CMatrix::add(int x) { add(static_cast<double>(x)); }
void CMatrix::add(double x)
{
    for (auto& row : data) row.add(x);
}
// Converting before negating keeps the lowest int from overflowing.
void CMatrix::subtract(int x) { add(-static_cast<double>(x)); }
void CMatrix::subtract(double x) { add(-x); }
void CMatrix::multiply(int x) { multiply(static_cast<double>(x)); }
void CMatrix::multiply(double x)
{
    for (auto& row : data) row.multiply(x);
}

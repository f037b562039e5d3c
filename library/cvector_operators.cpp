// The vector algebra: elementwise arithmetic in the three orientations,
// products with matrices and vectors, joins, transposes and the diagonal
// matrix of a vector. Every operator builds a new object; operands that do
// not conform end the program through error().

#include <functional>
#include <string>

#include "cmatrix.h"
#include "cvector.h"
#include "error.h"

namespace {

// Element i of the result is op(a[i], b[i]); both operands must be as long.
template <class Result, class Op>
Result elementwise(const CVector& a, const CVector& b, Op op, const char* what)
{
    // Must come before the loop, whose indexing is unchecked; error() does not return.
    if (a.getCol() != b.getCol()) error(std::string("Vectors not conformable for ") + what);
    Result r(a.getCol());
    // With std::minus, (5, 7) and (2, 3) give (3, 4).
    for (int i = 1; i <= a.getCol(); ++i) r[i] = op(a[i], b[i]);
    return r;
}

// These complete the message in elementwise, as in "Vectors not conformable for addition".
const char* const ADDITION = "addition";
const char* const SUBTRACTION = "subtraction";
const char* const ELEMENT_MULTIPLICATION = "element multiplication";
const char* const ELEMENT_DIVISION = "element division";

// The elements of a, then those of b.
template <class Result>
Result concatenated(const CVector& a, const CVector& b)
{
    const int n = a.getCol();
    Result r(n + b.getCol());
    for (int i = 1; i <= n; ++i) r[i] = a[i];
    // Continues right after a: with n = 2, the first element of b lands in r[3].
    for (int i = 1; i <= b.getCol(); ++i) r[n + i] = b[i];
    return r;
}

// The same elements in the other orientation.
template <class Result>
Result reoriented(const CVector& v)
{
    // Orientation lives only in the type, so a transpose is a plain copy into the other class.
    Result r(v.getCol());
    for (int i = 1; i <= v.getCol(); ++i) r[i] = v[i];
    return r;
}

}  // namespace

// The row and column classes declare their own versions, which hide these four, so that adding two
// rows gives a CRowVector and not a plain CVector.
CVector CVector::operator+(const CVector& b) const
{
    return elementwise<CVector>(*this, b, std::plus<double>(), ADDITION);
}
CVector CVector::operator-(const CVector& b) const
{
    return elementwise<CVector>(*this, b, std::minus<double>(), SUBTRACTION);
}
CVector CVector::operator%(const CVector& b) const
{
    return elementwise<CVector>(*this, b, std::multiplies<double>(), ELEMENT_MULTIPLICATION);
}
CVector CVector::operator/(const CVector& b) const
{
    // A zero divisor is not refused: in IEEE arithmetic 1/0 gives infinity and 0/0 gives NaN.
    return elementwise<CVector>(*this, b, std::divides<double>(), ELEMENT_DIVISION);
}

CRowVector CRowVector::operator+(const CRowVector& b) const
{
    return elementwise<CRowVector>(*this, b, std::plus<double>(), ADDITION);
}
CRowVector CRowVector::operator-(const CRowVector& b) const
{
    return elementwise<CRowVector>(*this, b, std::minus<double>(), SUBTRACTION);
}
CRowVector CRowVector::operator%(const CRowVector& b) const
{
    return elementwise<CRowVector>(*this, b, std::multiplies<double>(), ELEMENT_MULTIPLICATION);
}
CRowVector CRowVector::operator/(const CRowVector& b) const
{
    return elementwise<CRowVector>(*this, b, std::divides<double>(), ELEMENT_DIVISION);
}

CColVector CColVector::operator+(const CColVector& b) const
{
    return elementwise<CColVector>(*this, b, std::plus<double>(), ADDITION);
}
CColVector CColVector::operator-(const CColVector& b) const
{
    return elementwise<CColVector>(*this, b, std::minus<double>(), SUBTRACTION);
}
CColVector CColVector::operator%(const CColVector& b) const
{
    return elementwise<CColVector>(*this, b, std::multiplies<double>(), ELEMENT_MULTIPLICATION);
}
CColVector CColVector::operator/(const CColVector& b) const
{
    return elementwise<CColVector>(*this, b, std::divides<double>(), ELEMENT_DIVISION);
}

CMatrix CVector::v2d() const
{
    CMatrix m(ncol, ncol);
    // Matrix rows are counted from 0 in data but the elements within a row from 1, so the third
    // diagonal entry is data[2][3].
    for (int i = 1; i <= ncol; ++i) m.data[static_cast<size_t>(i - 1)][i] = (*this)[i];
    return m;
}

CRowVector CRowVector::operator*(const CMatrix& m) const
{
    // A row of n elements needs a matrix of n rows; the result has one element per matrix column.
    if (ncol != m.getRow()) error("Vector and matrix not conformable for multiplication.");
    const int cols = m.getCol();
    CRowVector r(cols);
    for (int j = 1; j <= cols; ++j) {
        r[j] = 0.0;
        // Element j is the row times column j: (1, 2) times the rows (3, 4) and (5, 6) gives 1*3 +
        // 2*5 = 13 and 1*4 + 2*6 = 16.
        for (int i = 1; i <= ncol; ++i) r[j] += (*this)[i] * m.data[static_cast<size_t>(i - 1)][j];
    }
    return r;
}

double CRowVector::operator*(const CColVector& c) const
{
    if (ncol != c.getCol()) error("Vectors not conformable for multiplication.");
    // The running sum is kept in long double to limit rounding and is narrowed to double once, on
    // return.
    long double s = 0.0L;
    for (int i = 1; i <= ncol; ++i) s += (*this)[i] * c[i];
    return static_cast<double>(s);
}

CMatrix CColVector::operator*(const CRowVector& r) const
{
    if (ncol != r.getCol()) error("Vectors not conformable for multiplication.");
    CMatrix m(ncol, ncol);
    // The equal lengths checked above let ncol bound both loops. The column (1, 2) times the row
    // (3, 4) gives the rows (3, 4) and (6, 8).
    for (int i = 1; i <= ncol; ++i)
        for (int j = 1; j <= ncol; ++j) m.data[static_cast<size_t>(i - 1)][j] = (*this)[i] * r[j];
    return m;
}

// Joins end to end, so the lengths may differ: 2 and 3 elements give 5.
CRowVector CRowVector::operator|(const CRowVector& b) const
{
    return concatenated<CRowVector>(*this, b);
}

// For columns the end-to-end join is ||, while | sets them side by side as a matrix.
CColVector CColVector::operator||(const CColVector& b) const
{
    return concatenated<CColVector>(*this, b);
}

CMatrix CRowVector::operator||(const CRowVector& b) const
{
    if (ncol != b.getCol()) error("RowVectors must have same # of rows for || adhesion.");
    CMatrix m(2, ncol);
    // copy resizes its target to the source's length, so the check above is what keeps both rows
    // at the matrix's column count.
    m.data[0].copy(*this);
    m.data[1].copy(b);
    return m;
}

CMatrix CColVector::operator|(const CColVector& b) const
{
    if (ncol != b.getCol()) error("ColVectors must have same # of cols for | adhesion.");
    CMatrix m(ncol, 2);
    // The matrix is stored by rows, so the two columns are filled a pair at a time: (1, 2) and (3,
    // 4) give the rows (1, 3) and (2, 4).
    for (int i = 1; i <= ncol; ++i) {
        m.data[static_cast<size_t>(i - 1)][1] = (*this)[i];
        m.data[static_cast<size_t>(i - 1)][2] = b[i];
    }
    return m;
}

CColVector CRowVector::transpose() const
{
    return reoriented<CColVector>(*this);
}

CRowVector CColVector::transpose() const
{
    return reoriented<CRowVector>(*this);
}

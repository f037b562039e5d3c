// The library members that only the analysis program's build has: vector
// equality, the default constructors and assignments of the two vector
// orientations, the joins of a vector with a matrix, the zero-row test, the
// per-variable flags of CData, a random cyclic permutation, the normal
// density of one value, and mymath::rndnorm drawn from CRandom.

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "cdata.h"
#include "cmatrix.h"
#include "cmymath.h"
#include "crandom.h"
#include "cvector.h"
#include "error.h"

bool CVector::operator==(const CVector& v) const
{
    if (ncol != v.getCol()) return false;
    for (int i = 1; i <= ncol; ++i)
        if (!((*this)[i] == v[i])) return false;
    return true;
}

CRowVector::CRowVector() = default;
CColVector::CColVector() = default;

CRowVector& CRowVector::operator=(const CRowVector& v)
{
    copy(v);
    return *this;
}

CRowVector& CRowVector::operator=(const CVector& v)
{
    copy(v);
    return *this;
}

CColVector& CColVector::operator=(const CColVector& v)
{
    copy(v);
    return *this;
}

CColVector& CColVector::operator=(const CVector& v)
{
    copy(v);
    return *this;
}

CMatrix CRowVector::operator||(const CMatrix& m) const
{
    if (ncol != m.getCol())
        error("RowVector must have same # of elements as cols in Matrix for || adhesion.");
    const int rows = m.getRow();
    CMatrix r(rows + 1, ncol);
    r.data[0].copy(*this);
    for (int i = 0; i < rows; ++i) r.data[static_cast<std::size_t>(i) + 1].copy(m.data[static_cast<std::size_t>(i)]);
    return r;
}

CMatrix CColVector::operator|(const CMatrix& m) const
{
    if (ncol != m.getRow())
        error("ColVector must have same # of elements as rows in Matrix for | adhesion.");
    const int cols = m.getCol();
    CMatrix r(ncol, cols + 1);
    for (int i = 1; i <= ncol; ++i) {
        CVector& row = r.data[static_cast<std::size_t>(i - 1)];
        row[1] = (*this)[i];
        for (int j = 1; j <= cols; ++j) row[j + 1] = m.data[static_cast<std::size_t>(i - 1)][j];
    }
    return r;
}

bool CMatrix::singular() const
{
    if (nrow != getCol()) error("matrix must be square");
    for (const CVector& row : data) {
        double big = 0.0;
        for (int j = 1; j <= row.getCol(); ++j)
            if (std::fabs(row[j]) > big) big = std::fabs(row[j]);
        if (big == 0.0) return true;
    }
    return false;
}

void CData::include_var(int j) { varflag[static_cast<std::size_t>(j - 1)] = 1; }
void CData::exclude_var(int j) { varflag[static_cast<std::size_t>(j - 1)] = 0; }
void CData::include_all_var()
{
    for (int j = 1; j <= getVar(); ++j) include_var(j);
}
void CData::exclude_all_var()
{
    for (int j = 1; j <= getVar(); ++j) exclude_var(j);
}

namespace mymath {

void permute(std::vector<int>& v)
{
    // Sattolo's algorithm: j always lies below i, so the permutation is one
    // cycle through every position.
    const int n = static_cast<int>(v.size());
    for (int p = 0; p < n; ++p) v[static_cast<std::size_t>(p)] = p;
    for (int i = 1; i < n; ++i) {
        const int j = CRandom::rand(i);
        std::swap(v[static_cast<std::size_t>(i)], v[static_cast<std::size_t>(j)]);
    }
}

double normden(double x, double mu, double var)
{
    const double root = std::sqrt(two_pi * var);
    return std::exp(-(x - mu) * (x - mu) / (2.0 * var)) * (1.0 / root);
}

double rndnorm()
{
    // CRandom::rand() never returns 0, so the logarithm is always finite.
    const double u1 = CRandom::rand();
    const double u2 = CRandom::rand();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(two_pi * u2);
}

}  // namespace mymath

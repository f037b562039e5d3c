#pragma once
// Helpers for tests of the vector and matrix operators: build operands from
// plain lists and read results back as plain lists, so expectations can be
// written as literals.

#include <cstddef>
#include <vector>

#include "cmatrix.h"
#include "cvector.h"

using Values = std::vector<double>;
using Rows = std::vector<Values>;

// A vector of the given orientation holding the values in order.
template <class V = CVector>
V vec(const Values& values)
{
    V v(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) v[static_cast<int>(i) + 1] = values[i];
    return v;
}

inline Values values(const CVector& v)
{
    Values out;
    for (int i = 1; i <= v.getCol(); ++i) out.push_back(v[i]);
    return out;
}

// A matrix with the given rows, all as long as the first.
inline CMatrix matrix(const Rows& rows)
{
    const int cols = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    CMatrix m(static_cast<int>(rows.size()), cols);
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows[i].size(); ++j) m.data[i][static_cast<int>(j) + 1] = rows[i][j];
    return m;
}

inline Rows rows(const CMatrix& m)
{
    Rows out;
    for (int i = 1; i <= m.getRow(); ++i) out.push_back(values(m.data[static_cast<std::size_t>(i - 1)]));
    return out;
}

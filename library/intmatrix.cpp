/*
 * Either setter leaves data an nrow by ncol table.
 */
#include "intmatrix.h"

IntMatrix::IntMatrix(int r, int c)
{
    setRow(r);
    setCol(c);
}

void IntMatrix::setRow(int r)
{
    nrow = r;
    data.resize(static_cast<std::size_t>(r));
    // Rows just added are empty until this widens them.
    setCol(ncol);
}

void IntMatrix::setCol(int c)
{
    ncol = c;
    for (auto& row : data) row.resize(static_cast<std::size_t>(c), 0);
}

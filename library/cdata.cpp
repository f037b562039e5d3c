/*
 * Keeps a table as one vector per individual; the rows are stored from 0 while callers count
 * individuals and variables from 1, so row lookups subtract one. Sizing goes rows first, then
 * columns, because setting the columns reaches only rows that already exist. The individuals'
 * inclusion flags leave the stored values alone: they mark rows in the printout and pick the
 * values extractVarIf returns.
 */
#include "cdata.h"

#include <iostream>

#include "error.h"

std::string CData::missing = ".";

CData::CData() : delimiters(" ,\t"), eol("\n")
{
    setInd(0);
    setVar(0);
}

CData::CData(int n, int m) : delimiters(" ,\t"), eol("\n")
{
    setInd(n);
    setVar(m);
}

CData::~CData() = default;

void CData::setInd(int n)
{
    nind = n;
    // Appended rows keep their default width until setVar runs: growing a 3 x 5 table to four rows
    // leaves row 4 two wide.
    data.resize(static_cast<size_t>(n));
    indflag.resize(static_cast<size_t>(n), 0);
}

void CData::setVar(int m)
{
    for (auto& row : data) row.setCol(m);
    // Names and flags take m entries even without rows, though getVar() then still returns 0.
    varname.resize(static_cast<size_t>(m));
    varflag.resize(static_cast<size_t>(m), 0);
}

void CData::include(int i) { indflag[static_cast<size_t>(i - 1)] = 1; }
void CData::exclude(int i) { indflag[static_cast<size_t>(i - 1)] = 0; }
void CData::include_all()
{
    for (int i = 1; i <= nind; ++i) include(i);
}
void CData::exclude_all()
{
    for (int i = 1; i <= nind; ++i) exclude(i);
}

void CData::display()
{
    std::cout << "\tF";
    for (int j = 1; j <= getVar(); ++j) std::cout << "\t" << varname[static_cast<size_t>(j - 1)];
    for (int i = 1; i <= nind; ++i) {
        std::cout << "\nInd " << i << "\t";
        if (!indflag[static_cast<size_t>(i - 1)]) std::cout << "X";
        const CVector& row = data[static_cast<size_t>(i - 1)];
        for (int j = 1; j <= row.getCol(); ++j) std::cout << "\t" << row[j];
    }
    std::cout << "\n";
}

CMatrix CData::extractMatrix(int r1, int c1, int r2, int c2)
{
    if (r2 < r1 || c2 < c1) error("Matrix not properly specified");
    if (r1 < 1 || r2 > nind || c1 < 1 || c2 > getVar())
        error("Matrix block outside the table: rows " + std::to_string(r1) + ".." +
              std::to_string(r2) + " of " + std::to_string(nind) + ", variables " +
              std::to_string(c1) + ".." + std::to_string(c2) + " of " + std::to_string(getVar()));
    CMatrix m(r2 - r1 + 1, c2 - c1 + 1);
    // Target positions restart at the block's corner: with r1 = 2 and c1 = 3, element (2, 3) lands
    // in m.data[0][1].
    for (int i = r1; i <= r2; ++i)
        for (int j = c1; j <= c2; ++j) m.data[static_cast<size_t>(i - r1)][j - c1 + 1] = data[static_cast<size_t>(i - 1)][j];
    return m;
}

CRowVector CData::extractInd(int i)
{
    const int m = getVar();
    CRowVector r(m);
    for (int j = 1; j <= m; ++j) r[j] = data[static_cast<size_t>(i - 1)][j];
    return r;
}

CColVector CData::extractVar(int j)
{
    CColVector c(nind);
    for (int i = 1; i <= nind; ++i) c[i] = data[static_cast<size_t>(i - 1)][j];
    return c;
}

CColVector CData::extractVarIf(int j)
{
    // The result's length is known only once the flags are read: flags 1, 0, 1 give two values,
    // from rows 1 and 3.
    std::vector<double> kept;
    for (int i = 1; i <= nind; ++i)
        if (indflag[static_cast<size_t>(i - 1)]) kept.push_back(data[static_cast<size_t>(i - 1)][j]);
    CColVector c(static_cast<int>(kept.size()));
    for (size_t k = 0; k < kept.size(); ++k) c[static_cast<int>(k) + 1] = kept[k];
    return c;
}

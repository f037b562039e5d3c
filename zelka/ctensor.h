#pragma once
// CTensor: a three-index array of doubles held as a list of equally shaped
// CMatrix slices. Element (d, r, c), counted from 1, is data[d-1].data[r-1][c].
// Sized with setDep, then setRow, then setCol; new cells are 0.

#include <vector>

#include "cmatrix.h"

class CTensor {
public:
    std::vector<CMatrix> data;
    int ndep = 0;

    CTensor();
    CTensor(int d, int r, int c);
    ~CTensor();

    void setDep(int d);
    int getDep() const;
    void setRow(int r);
    int getRow() const;
    void setCol(int c);
    int getCol() const;
    void clear();
};

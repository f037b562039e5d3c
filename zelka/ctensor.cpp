/*
 * Applies each size change to the whole list of slices, so that slice 1 can answer for the shape
 * of all.
 */
#include "ctensor.h"

#include <cstddef>

CTensor::CTensor() : CTensor(2, 2, 2) {}

CTensor::CTensor(int d, int r, int c)
{
    // Depth goes first because setRow and setCol reach only existing slices: (3, 4, 5) gives three
    // slices of 2 x 2, then 4 x 2, then 4 x 5.
    setDep(d);
    setRow(r);
    setCol(c);
}

CTensor::~CTensor() = default;

void CTensor::setDep(int d)
{
    ndep = d;
    data.resize(static_cast<std::size_t>(d));  // appended slices are 2 x 2 zeros
    if (d < 1) return;
    // Every slice takes the shape of slice 1; cells inside it keep their values.
    const int rows = data[0].getRow();
    for (auto& slice : data) slice.setRow(rows);
    const int cols = data[0].getCol();
    for (auto& slice : data) slice.setCol(cols);
}

int CTensor::getDep() const { return ndep; }

void CTensor::setRow(int r)
{
    for (auto& slice : data) slice.setRow(r);
}

// Without slices the shape is lost: a later setDep starts again from 2 x 2.
int CTensor::getRow() const { return ndep > 0 ? data[0].getRow() : 0; }

void CTensor::setCol(int c)
{
    for (auto& slice : data) slice.setCol(c);
}

int CTensor::getCol() const { return ndep > 0 ? data[0].getCol() : 0; }

// Zeroes the counted cells and keeps the shape; index 0 of each row is left untouched.
void CTensor::clear()
{
    const int rows = getRow();
    const int cols = getCol();
    for (auto& slice : data)
        for (int r = 0; r < rows; ++r)
            for (int c = 1; c <= cols; ++c) slice.data[static_cast<std::size_t>(r)][c] = 0.0;
}

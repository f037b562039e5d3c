#pragma once
// Plain integer containers: IntArray (zero-based vector of ints) and
// IntMatrix (a list of IntArray rows with row and column counts).

#include <cstddef>
#include <vector>

// A vector of ints under its own name; indexed from 0.
class IntArray : public std::vector<int> {
public:
    using std::vector<int>::vector;
};

// A table of ints. Element (i, j), both counted from 1, is data[i-1][j-1].
// Access is unchecked; resizing keeps what lies inside both shapes and
// fills every new entry with 0.
class IntMatrix {
public:
    std::vector<IntArray> data;
    int nrow = 0;
    int ncol = 0;

    IntMatrix() = default;
    IntMatrix(int r, int c);

    void setRow(int r);
    void setCol(int c);
};

#pragma once
// CMatrix, the library's dense matrix of doubles: a list of CVector rows.
// Element (i, j), both counted from 1, is data[i-1][j]. The column count is
// the length of row 1 (0 without rows); a default matrix is 2 x 2 zeros.

#include <string>
#include <vector>

#include "cvector.h"
#include "intmatrix.h"

class CMatrix {
public:
    std::vector<CVector> data;

    CMatrix();
    CMatrix(int r, int c);
    CMatrix(const CMatrix& m);
    ~CMatrix();

    int getRow() const { return nrow; }
    int getCol() const { return nrow > 0 ? data[0].getCol() : 0; }
    // Keeps rows 1..min(r, old), appends rows of zeros as wide as row 1.
    void setRow(int r);
    // Resizes every row to c elements.
    void setCol(int c);

    void copy(const CMatrix& m);
    CMatrix& operator=(const CMatrix& m);
    // Makes the matrix 1 x 1 holding v.
    CMatrix& operator=(double v);
    // Fills the existing shape row by row from getRow() x getCol() double
    // arguments; n is not used.
    void load(int n, ...);
    void display();
    void clear();
    // Element (i, i) := v for i = 1..min(rows, cols); the rest unchanged.
    void unit(double v);
    void add(int x);
    void add(double x);
    void subtract(int x);
    void subtract(double x);
    void multiply(int x);
    void multiply(double x);

    // Reads the whole text table in the named file.
    void import(std::string file);

    // True when some row of the square matrix is all zeros (analysis
    // program's build).
    bool singular() const;

    // Operators that build new matrices and vectors.
    CMatrix negate() const;
    void negate();
    CMatrix operator+(const CMatrix& b) const;
    CMatrix operator-(const CMatrix& b) const;
    CMatrix operator*(const CMatrix& b) const;
    CColVector operator*(const CColVector& v) const;
    CMatrix operator&(const CMatrix& b) const;  // Kronecker product
    CMatrix operator|(const CMatrix& b) const;  // side by side
    CMatrix operator||(const CMatrix& b) const; // one under the other
    CMatrix operator|(const CColVector& v) const;
    CMatrix operator||(const CRowVector& v) const;
    CMatrix transpose() const;
    CVector d2v() const;

    // LU decomposition (Crout, partial pivoting on implicitly scaled rows)
    // and the reductions built on it.
    static void ludcmp(CMatrix& a, IntArray& indx, double& d);
    static void lubksb(CMatrix& a, IntArray& indx, CVector& b);
    CMatrix inverse() const;
    double det() const;
    double trace() const;
    double sumRow(int i) const;
    double sumCol(int j) const;
    double sum() const;
    double chisq() const;

private:
    int nrow = 0;
};

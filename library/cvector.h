#pragma once
// CVector, the library's vector of doubles, and its two orientations
// CRowVector and CColVector. Elements are counted from 1 and unchecked;
// copies are deep; a default vector holds two zeros.

#include <cstddef>
#include <vector>

class CMatrix;
class CRowVector;
class CColVector;

class CVector {
public:
    CVector();
    explicit CVector(int n);
    CVector(const CVector& v);
    CVector(CVector&&) noexcept = default;
    virtual ~CVector();

    int getCol() const { return ncol; }
    // Resizes to n elements: the first min(n, old) keep their values,
    // new elements are 0.
    void setCol(int n);

    double& operator[](int i) { return data[static_cast<std::size_t>(i - 1)]; }
    double operator[](int i) const { return data[static_cast<std::size_t>(i - 1)]; }

    void copy(const CVector& v);
    CVector& operator=(const CVector& v);
    CVector& operator=(CVector&&) noexcept = default;
    // Resizes to n and fills from the n double arguments that follow.
    void load(int n, ...);
    // "\n[ " then every element followed by " ", then "]".
    void display();

    CVector negate() const;
    void add(int a);
    void add(double a);
    void subtract(int a);
    void subtract(double a);
    void multiply(int a);
    void multiply(double a);
    void power(double p);
    void sqrt();
    void clear();
    // Sum in index order, accumulated in long double.
    double sum() const;

    // Same element count and every element equal (analysis program's build).
    bool operator==(const CVector& v) const;

    // The n x n diagonal matrix of the vector.
    CMatrix v2d() const;
    CVector operator+(const CVector& b) const;
    CVector operator-(const CVector& b) const;
    CVector operator%(const CVector& b) const;  // elementwise product
    CVector operator/(const CVector& b) const;  // elementwise quotient

protected:
    std::vector<double> data;
    int ncol = 0;
};

class CRowVector : public CVector {
public:
    CRowVector();  // analysis program's build
    explicit CRowVector(int n);
    CRowVector(const CRowVector&) = default;
    CRowVector& operator=(const CRowVector& v);  // analysis program's build
    CRowVector& operator=(const CVector& v);     // analysis program's build

    CRowVector operator+(const CRowVector& b) const;
    CRowVector operator-(const CRowVector& b) const;
    CRowVector operator%(const CRowVector& b) const;
    CRowVector operator/(const CRowVector& b) const;

    CRowVector operator*(const CMatrix& m) const;
    double operator*(const CColVector& c) const;
    CRowVector operator|(const CRowVector& b) const;
    CMatrix operator||(const CRowVector& b) const;
    CMatrix operator||(const CMatrix& m) const;  // analysis program's build
    CColVector transpose() const;
};

class CColVector : public CVector {
public:
    CColVector();  // analysis program's build
    explicit CColVector(int n);
    CColVector(const CColVector&) = default;
    CColVector& operator=(const CColVector& v);  // analysis program's build
    CColVector& operator=(const CVector& v);     // analysis program's build

    CColVector operator+(const CColVector& b) const;
    CColVector operator-(const CColVector& b) const;
    CColVector operator%(const CColVector& b) const;
    CColVector operator/(const CColVector& b) const;

    CMatrix operator*(const CRowVector& r) const;
    CMatrix operator|(const CColVector& b) const;
    CColVector operator||(const CColVector& b) const;
    CMatrix operator|(const CMatrix& m) const;  // analysis program's build
    CRowVector transpose() const;

    // One line "\n[ value ]" per element.
    void display();
};

/*
 * Sizing, copying and in-place arithmetic of the vectors. The constructors defined here, copy and
 * load set the length through setCol, which changes ncol and data together. That matters because
 * some loops count to ncol while the in-place operations walk data itself.
 */
#include "cvector.h"

#include <cmath>
#include <cstdarg>
#include <iostream>

CVector::CVector()
{
    setCol(2);
}

CVector::CVector(int n)
{
    setCol(n);
}

CVector::CVector(const CVector& v)
{
    copy(v);
}

CVector::~CVector() = default;

void CVector::setCol(int n)
{
    ncol = n;
    data.resize(static_cast<size_t>(n), 0.0);
}

void CVector::copy(const CVector& v)
{
    if (this == &v) return;
    setCol(v.getCol());
    for (int i = 1; i <= ncol; ++i) (*this)[i] = v[i];
}

CVector& CVector::operator=(const CVector& v)
{
    copy(v);
    return *this;
}

void CVector::load(int n, ...)
{
    setCol(n);
    va_list args;
    va_start(args, n);
    // Each argument must be a double: a bare 3 in place of 3.0 would be read wrongly, since
    // variadic arguments are not converted.
    for (int i = 1; i <= n; ++i) (*this)[i] = va_arg(args, double);
    va_end(args);
}

void CVector::display()
{
    std::cout << "\n[ ";
    for (int i = 1; i <= ncol; ++i) std::cout << (*this)[i] << " ";
    std::cout << "]";
}

// Not virtual, so a call through a CVector reference prints the row form.
void CColVector::display()
{
    for (int i = 1; i <= ncol; ++i) std::cout << "\n[ " << (*this)[i] << " ]";
}

CVector CVector::negate() const
{
    CVector r(ncol);
    for (int i = 1; i <= ncol; ++i) r[i] = -(*this)[i];
    return r;
}

void CVector::add(int a) { add(static_cast<double>(a)); }
void CVector::add(double a)
{
    for (double& x : data) x += a;
}
// Converting before negating keeps the smallest int from overflowing.
void CVector::subtract(int a) { add(-static_cast<double>(a)); }
void CVector::subtract(double a) { add(-a); }
void CVector::multiply(int a) { multiply(static_cast<double>(a)); }
void CVector::multiply(double a)
{
    for (double& x : data) x *= a;
}
void CVector::power(double p)
{
    for (double& x : data) x = std::pow(x, p);
}
void CVector::sqrt()
{
    // Unqualified, sqrt would name this member.
    for (double& x : data) x = std::sqrt(x);
}
void CVector::clear()
{
    for (double& x : data) x = 0.0;
}

double CVector::sum() const
{
    long double s = 0.0L;
    for (int i = 1; i <= ncol; ++i) s += (*this)[i];
    return static_cast<double>(s);
}

CRowVector::CRowVector(int n) : CVector() { setCol(n); }
CColVector::CColVector(int n) : CVector() { setCol(n); }

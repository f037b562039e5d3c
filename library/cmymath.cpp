#include "cmymath.h"

#include <climits>
#include <cstdlib>
#include <iostream>

#include "error.h"

namespace mymath {

double sqr(double x)
{
    return x * x;
}

int factorial(int n)
{
    if (n > 12) return INT_MAX;  // 13! and beyond do not fit an int
    int f = 1;
    for (int i = 2; i <= n; ++i) f *= i;
    return f;
}

unsigned long combin(int n, int k)
{
    if (k > n) return 0;
    const int kk = (k < n - k) ? k : n - k;
    // C(n, i + 1) = C(n, i) * (n - i) / (i + 1) is exact at every step; the
    // 128-bit intermediate keeps it exact while the result fits 64 bits.
    // The coefficients grow with i up to kk <= n / 2, so once a step
    // exceeds the 64-bit range the final one does as well.
    unsigned __int128 c = 1;
    for (int i = 0; i < kk; ++i) {
        c = c * static_cast<unsigned>(n - i) / static_cast<unsigned>(i + 1);
        if (c > ULONG_MAX) return ULONG_MAX;
    }
    return static_cast<unsigned long>(c);
}

// Every block keeps one spare slot at its start; the pointer handed out is
// offset so that the first valid index addresses slot 1.

double* nr_vector(long nl, long nh)
{
    if (nh < nl) error("empty index range in vector()");
    auto* v = static_cast<double*>(std::malloc(static_cast<size_t>(nh - nl + 2) * sizeof(double)));
    std::cout << "\nAllocated VAR\n";
    if (!v) error("allocation failure in vector()");
    return v + 1 - nl;
}

void free_nr_vector(double* v, long nl, long /*nh*/)
{
    std::free(v + nl - 1);
}

namespace {

template <typename T>
T*** alloc_3tensor(long nrl, long nrh, long ncl, long nch, long ndl, long ndh, const char* name)
{
    const std::string fn = std::string(" in ") + name + "()";
    if (nrh < nrl || nch < ncl || ndh < ndl) error("empty index range" + fn);
    const long nrow = nrh - nrl + 1;
    const long ncol = nch - ncl + 1;
    const long ndep = ndh - ndl + 1;

    auto* t = static_cast<T***>(std::malloc(static_cast<size_t>(nrow + 1) * sizeof(T**)));
    if (!t) error("allocation failure 1" + fn);
    t += 1 - nrl;

    t[nrl] = static_cast<T**>(std::malloc(static_cast<size_t>(nrow * ncol + 1) * sizeof(T*)));
    if (!t[nrl]) error("allocation failure 2" + fn);
    t[nrl] += 1 - ncl;

    t[nrl][ncl] = static_cast<T*>(std::malloc(static_cast<size_t>(nrow * ncol * ndep + 1) * sizeof(T)));
    if (!t[nrl][ncl]) error("allocation failure 3" + fn);
    t[nrl][ncl] += 1 - ndl;

    for (long j = ncl + 1; j <= nch; ++j) t[nrl][j] = t[nrl][j - 1] + ndep;
    for (long i = nrl + 1; i <= nrh; ++i) {
        t[i] = t[i - 1] + ncol;
        t[i][ncl] = t[i - 1][ncl] + ncol * ndep;
        for (long j = ncl + 1; j <= nch; ++j) t[i][j] = t[i][j - 1] + ndep;
    }
    return t;
}

template <typename T>
void release_3tensor(T*** t, long nrl, long ncl, long ndl)
{
    std::free(t[nrl][ncl] + ndl - 1);
    std::free(t[nrl] + ncl - 1);
    std::free(t + nrl - 1);
}

}  // namespace

double*** nr_3tensor(long nrl, long nrh, long ncl, long nch, long ndl, long ndh)
{
    return alloc_3tensor<double>(nrl, nrh, ncl, nch, ndl, ndh, "f3tensor");
}

int*** nr_i3tensor(long nrl, long nrh, long ncl, long nch, long ndl, long ndh)
{
    return alloc_3tensor<int>(nrl, nrh, ncl, nch, ndl, ndh, "i3tensor");
}

void free_nr_3tensor(double*** t, long nrl, long, long ncl, long, long ndl, long)
{
    release_3tensor(t, nrl, ncl, ndl);
}

void free_nr_i3tensor(int*** t, long nrl, long, long ncl, long, long ndl, long)
{
    release_3tensor(t, nrl, ncl, ndl);
}

}  // namespace mymath

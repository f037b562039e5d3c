#pragma once
// CRandom: the analysis program's one uniform generator on (0, 1): the
// minimal standard congruential generator (16807, 2^31 - 1) by Schrage's
// method behind a 32-entry shuffle table. All state is static.

#include <cstdint>
#include <vector>

class CRandom {
public:
    CRandom() = delete;

    static void srand(unsigned long seed);
    static double rand();
    // A uniform integer in 0 .. n - 1 from one rand() value; n >= 1.
    static int rand(int n);

    static const int IA = 16807;
    static const int IM = 2147483647;
    static const int IQ = 127773;
    static const int IR = 2836;
    static const int NTAB = 32;
    static const int NDIV = 1 + (IM - 1) / NTAB;
    static constexpr double EPS = 3.0e-16;
    static constexpr double AM = 1.0 / IM;
    static constexpr double RNMX = 1.0 - EPS;

private:
    static std::int32_t idum;
    static std::int32_t iy;
    static std::vector<int> iv;
};

// The machine constants of the distribution library, and the distribution
// functions of namespace mymath built on its entry points.

#include "xtra_dcdflib.h"

// Integer parameters of the arithmetic: 32-bit two's-complement integers and
// IEEE 754 single and double precision, numbered from 1.
int ipmpar(int* i)
{
    static const int imach[11] = {
        0,
        2,           // 1: base of the integer representation
        31,          // 2: base-2 digits of an integer, sign excluded
        2147483647,  // 3: largest integer
        2,           // 4: base of the floating-point representation
        24,          // 5: single precision, base-2 digits
        -125,        // 6: single precision, smallest exponent
        128,         // 7: single precision, largest exponent
        53,          // 8: double precision, base-2 digits
        -1021,       // 9: double precision, smallest exponent
        1024,        // 10: double precision, largest exponent
    };
    return imach[*i];
}

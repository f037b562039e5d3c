#include "misc.h"

#include <cstdint>

std::string int2str(int n)
{
    return std::to_string(n);
}

unsigned long graycode(unsigned long n, int is)
{
    // Values are 32-bit: the higher bits of a wider unsigned long are dropped.
    std::uint32_t value = static_cast<std::uint32_t>(n);
    if (is >= 0) return value ^ (value >> 1);

    // The inverse is the XOR of all right shifts of n, built by doubling.
    for (int shift = 1;; shift <<= 1) {
        const std::uint32_t t = value >> shift;
        value ^= t;
        if (t <= 1 || shift == 16) return value;
    }
}

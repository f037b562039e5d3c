// mymath::rndnorm over the platform's rand(), for every program but the
// analysis program, which draws its uniforms from its own generator.

#include <cmath>

#include "cmymath.h"

double mymath::rndnorm()
{
    // rnd() can return exactly 0, whose logarithm is infinite: draw again.
    double u1 = rnd();
    while (u1 == 0.0) u1 = rnd();
    const double u2 = rnd();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(two_pi * u2);
}

#include "crandom.h"

std::int32_t CRandom::idum = 0;
std::int32_t CRandom::iy = 0;
std::vector<int> CRandom::iv;

namespace {

// idum := idum * IA mod IM by Schrage's method, without 32-bit overflow.
void step(std::int32_t& state)
{
    const std::int32_t k = state / CRandom::IQ;
    state = CRandom::IA * (state - k * CRandom::IQ) - CRandom::IR * k;
    if (state < 0) state += CRandom::IM;
}

}  // namespace

void CRandom::srand(unsigned long seed)
{
    // The seed's low 32 bits as a signed value, and its negation, both in
    // two's complement (done in unsigned arithmetic, which cannot overflow).
    const auto low = static_cast<std::uint32_t>(seed);
    const auto signed_seed = static_cast<std::int32_t>(low);
    idum = static_cast<std::int32_t>(0u - low);
    iv.resize(NTAB);

    // A negative seed after an earlier seeding only replaces the state.
    if (idum > 0 && iy != 0) return;

    // The state must lie in 1 .. IM - 1: a seed of 0, a negative seed and the
    // seed IM itself (whose state would stay 0 for ever) start from 1.
    idum = signed_seed >= 1 && signed_seed < IM ? signed_seed : 1;
    // Eight warm-up steps, then 32 steps that fill the table from its end.
    for (int j = NTAB + 7; j >= 0; --j) {
        step(idum);
        if (j < NTAB) iv[static_cast<std::size_t>(j)] = idum;
    }
    iy = iv[0];
}

double CRandom::rand()
{
    step(idum);
    const auto j = static_cast<std::size_t>(iy / NDIV);
    iy = iv[j];
    iv[j] = idum;
    const double value = AM * iy;
    return value > RNMX ? RNMX : value;
}

int CRandom::rand(int n)
{
    const double x = rand();
    const int r = static_cast<int>(x * n);
    return r == n ? n - 1 : r;
}

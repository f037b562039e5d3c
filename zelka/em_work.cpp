#include "em_work.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "crandom.h"
#include "data.h"
#include "lcaparam.h"
#include "output.h"
#include "param.h"

namespace {

const long double LN2 = 0.693147180559945309417232121458176568L;
// A running product below this is brought back to [0.5, 1) and its
// exponent kept apart. A genotype term is a double, at least 2^-1074 unless
// it is 0, so a block of LOCUS_BLOCK = 8 loci takes a product from 2^-4096
// down to no less than 2^-12688, still inside the normal range of the long
// double (down to 2^-16382): the scaling is exact.
const long double RESCALE_BELOW = 0x1p-4096L;
// Exponent differences beyond this give 0 in any long double.
const long LDEXP_FLOOR = -20000;

long double scale(long double x, long e)
{
    return std::ldexp(x, static_cast<int>(std::max(e, LDEXP_FLOOR)));
}

}  // namespace

EmWork::EmWork(const Param& par, const LCAParam& lp, const Data& data)
    : nunit(data.nunit),
      nloci(data.nloci),
      nclass(lp.nclass),
      nsource(lp.nsource),
      kmax(std::min(lp.nclass, lp.npure + static_cast<int>(lp.nadmix1))),
      nallele(par.allele),
      nind(data.nind),
      haploid(par.haploid),
      fixed(par.fix2class),
      prior(static_cast<std::size_t>(nclass), 0.0),
      post(static_cast<std::size_t>(nunit) * nclass, 0.0),
      width(std::max(nsource, kmax))
{
    // Code indices are held in 16 bits: the set-up refuses an ALLELE
    // count above LCAParam::MAXALLELE.

    static const BlockStep e_table[] = {
        &EmWork::e_block<0>, &EmWork::e_block<1>, &EmWork::e_block<2>, &EmWork::e_block<3>, &EmWork::e_block<4>,
        &EmWork::e_block<5>, &EmWork::e_block<6>, &EmWork::e_block<7>, &EmWork::e_block<8>};
    static const BlockStep product_table[] = {
        &EmWork::product_block<0>, &EmWork::product_block<1>, &EmWork::product_block<2>,
        &EmWork::product_block<3>, &EmWork::product_block<4>, &EmWork::product_block<5>,
        &EmWork::product_block<6>, &EmWork::product_block<7>, &EmWork::product_block<8>};
    e_kernel = width <= MAX_FIXED_WIDTH ? e_table[width] : e_table[0];
    product_kernel = nclass <= MAX_FIXED_WIDTH ? product_table[nclass] : product_table[0];

    const auto K = static_cast<std::size_t>(nclass);
    const auto P = static_cast<std::size_t>(nsource);
    const auto W = static_cast<std::size_t>(width);
    const auto A = static_cast<std::size_t>(nallele);
    const auto L = static_cast<std::size_t>(nloci);
    const auto N = static_cast<std::size_t>(nunit);

    mix.resize(K * P);
    for (int k = 0; k < nclass; ++k)
        for (int m = 0; m < nsource; ++m) mix[k * P + m] = lp.mix.data[k][m + 1];

    weight.resize(N);
    unitclass.assign(N, 0);
    for (int j = 0; j < nunit; ++j) {
        weight[j] = data.weight[j];
        unitclass[j] = data.unitclass[j];
    }
    ncode.assign(data.ncode.begin(), data.ncode.begin() + nloci);

    // Genotype codes in blocks of loci; the slots of a last, partial block
    // stay missing (index 0) and are never read.
    const std::size_t nblock = (L + LOCUS_BLOCK - 1) / LOCUS_BLOCK;
    codes.assign(nblock * N * LOCUS_BLOCK * 2, 0);
    for (int j = 0; j < nunit; ++j) {
        const IntArray& row1 = data.ucode1.data[j];
        const IntArray& row2 = data.ucode2.data[j];
        for (int l = 0; l < nloci; ++l) {
            const std::size_t at = ((l / LOCUS_BLOCK * N + j) * LOCUS_BLOCK + l % LOCUS_BLOCK) * 2;
            codes[at] = static_cast<std::uint16_t>(row1[l] - 1);
            codes[at + 1] = static_cast<std::uint16_t>(haploid && row1[l] != 1 ? 1 : row2[l] - 1);
        }
    }

    // The count part of the starting frequencies: copies of each code over
    // the allele copies read at the locus (two per individual, one where the
    // second allele is absent).
    startcount.assign(L * A, 0.0);
    for (int l = 0; l < nloci; ++l) {
        const int copies = data.allele_copies(l + 1);
        for (int c = 2; c < ncode[l]; ++c)
            startcount[l * A + c] = data.codecount.data[l][c] / static_cast<double>(copies);
    }

    sourcefreq.assign(L * P * A, 0.0);
    classfreq.assign(L * A * K, 0.0);
    numer.assign(L * A * W, 0.0);
    denom.assign(L * W, 0.0);
    cweight.assign(K, 0.0);
    unitlik.assign(N, 0.0);
    share.assign(A, 0.0);
    coef.assign(LOCUS_BLOCK * A * W * W, 0.0);
    postpad.assign(W, 0.0);
    rbuf.assign(2 * W, 0.0);
    gterm.assign(LOCUS_BLOCK * K, 1.0);
    prod.assign(N * K, 1.0L);
    prodexp.assign(N * K, 0);
    term.assign(K, 0.0L);
    termexp.assign(K, 0);
}

void EmWork::fix_posteriors(int j)
{
    if (!fixed || unitclass[j] < 1) return;
    double* pj = &post[static_cast<std::size_t>(j) * nclass];
    for (int k = 0; k < nclass; ++k) pj[k] = k + 1 == unitclass[j] ? 1.0 : 0.0;
}

void EmWork::random_start()
{
    // Posteriors: K - 1 draws per unit, the last class takes the rest. The
    // draws are made for fixed units too, so the sequence of random values
    // does not depend on the fixed classes.
    for (int j = 0; j < nunit; ++j) {
        double* pj = &post[static_cast<std::size_t>(j) * nclass];
        double sum = 0.0;
        for (int k = 0; k < nclass - 1; ++k) {
            pj[k] = CRandom::rand() / (nclass - 1);
            sum += pj[k];
        }
        pj[nclass - 1] = 1.0 - sum;
        fix_posteriors(j);
    }
    std::fill(cweight.begin(), cweight.end(), 0.0);
    std::fill(denom.begin(), denom.end(), 0.0);

    // Source frequencies: the sample frequency of each observed code plus a
    // random tenth, the same in every source (not normalised: the first M
    // step does that).
    for (int l = 0; l < nloci; ++l)
        for (int c = 2; c < ncode[l]; ++c) {
            const double v = startcount[static_cast<std::size_t>(l) * nallele + c] + CRandom::rand() / 10.0;
            for (int m = 0; m < nsource; ++m) {
                q(l, m, c) = v;
                num(l, m, c) = 0.0;
            }
        }

    for (int l = 0; l < nloci; ++l)
        for (int k = 0; k < nclass; ++k) {
            p(l, k, 0) = 1.0;
            p(l, k, 1) = 1.0;
            for (int c = 2; c < ncode[l]; ++c) {
                double s = 0.0;
                for (int m = 0; m < nsource; ++m) s += mix[k * nsource + m] * q(l, m, c);
                p(l, k, c) = s;
            }
        }
}

long double EmWork::iterate()
{
    e_step();
    m_step();
    return likelihood();
}

void EmWork::block_shares(int block)
{
    // coef[slot][c][k][m] = q[l][m][c] M[k][m] / s(l, k, c), with
    // s(l, k, c) = sum over sources of q M (taken as 1 when it is 0): the
    // share of source m in a copy of code c that class k carries. Only the
    // pure and admix1 classes take shares; the padding stays 0.
    const std::size_t W = static_cast<std::size_t>(width);
    const int first = block * LOCUS_BLOCK;
    const int last = std::min(first + LOCUS_BLOCK, nloci);
    for (int l = first; l < last; ++l) {
        double* cf = coef.data() + static_cast<std::size_t>(l - first) * nallele * W * W;
        for (int c = 2; c < ncode[l]; ++c)
            for (int k = 0; k < kmax; ++k) {
                const double* mk = &mix[static_cast<std::size_t>(k) * nsource];
                long double s = 0.0L;
                for (int m = 0; m < nsource; ++m) s += q(l, m, c) * mk[m];
                if (s == 0.0L) s = 1.0L;
                double* row = cf + (c * W + k) * W;
                for (int m = 0; m < nsource; ++m) row[m] = static_cast<double>(q(l, m, c) * mk[m] / s);
            }
    }
}

void EmWork::impute_missing(int l, int slot, const double* pj, double w)
{
    // A missing genotype counts every observed code by its expected share.
    const std::size_t W = static_cast<std::size_t>(width);
    const double copies_per_unit = haploid ? 1.0 : 2.0;
    const double* cf = coef.data() + static_cast<std::size_t>(slot) * nallele * W * W;
    for (int m = 0; m < nsource; ++m) {
        double& d = denom[l * W + m];
        for (int c = 2; c < ncode[l]; ++c) {
            double r = 0.0;
            for (std::size_t k = 0; k < W; ++k) r += postpad[k] * cf[(c * W + k) * W + m];
            double& nm = num(l, m, c);
            for (int k = 0; k < nclass; ++k) {
                const double t = copies_per_unit * w * r * p(l, k, c) * pj[k] * mix[k * nsource + m];
                nm += t;
                d += t;
            }
        }
    }
}

template <int WC>
void EmWork::e_block(int b)
{
    // W is the padded width, known at compile time except in the kernel for
    // any width (WC = 0).
    const std::size_t W = WC > 0 ? WC : static_cast<std::size_t>(width);
    const std::size_t N = static_cast<std::size_t>(nunit);
    const std::size_t slotstride = static_cast<std::size_t>(nallele) * W * W;
    const int first = b * LOCUS_BLOCK;
    const int nslot = std::min(LOCUS_BLOCK, nloci - first);
    block_shares(b);

    double local[2 * (WC > 0 ? WC : 1)];
    double* r1 = WC > 0 ? local : rbuf.data();
    double* r2 = r1 + W;
    double* pk = postpad.data();
    for (std::size_t j = 0; j < N; ++j) {
        const double* pj = &post[j * nclass];
        for (std::size_t k = 0; k < W; ++k) pk[k] = k < static_cast<std::size_t>(kmax) ? pj[k] : 0.0;
        const double w = weight[j];
        const std::uint16_t* g = &codes[(b * N + j) * LOCUS_BLOCK * 2];
        for (int s = 0; s < nslot; ++s) {
            const int l = first + s;
            const std::size_t c1 = g[2 * s];
            const std::size_t c2 = g[2 * s + 1];
            if (c1 == 0) {
                impute_missing(l, s, pj, w);
                continue;
            }
            if (c1 == 1) continue;  // no allele copy: nothing to count

            // r(c) = sum over the sharing classes, in class order, of the
            // unit's posterior times the coefficient.
            const double* cf1 = coef.data() + s * slotstride + c1 * W * W;
            for (std::size_t m = 0; m < W; ++m) r1[m] = 0.0;
            for (std::size_t k = 0; k < W; ++k)
                for (std::size_t m = 0; m < W; ++m) r1[m] += pk[k] * cf1[k * W + m];
            double* nl = numer.data() + static_cast<std::size_t>(l) * nallele * W;
            double* dl = denom.data() + static_cast<std::size_t>(l) * W;
            if (c2 == 1) {
                // One copy.
                for (std::size_t m = 0; m < W; ++m) {
                    nl[c1 * W + m] += w * r1[m];
                    dl[m] += w * r1[m];
                }
            } else {
                // Two copies: c1's, then c2's (onto c1's when they are the same).
                const double* cf2 = coef.data() + s * slotstride + c2 * W * W;
                for (std::size_t m = 0; m < W; ++m) r2[m] = 0.0;
                for (std::size_t k = 0; k < W; ++k)
                    for (std::size_t m = 0; m < W; ++m) r2[m] += pk[k] * cf2[k * W + m];
                for (std::size_t m = 0; m < W; ++m) nl[c1 * W + m] += w * r1[m];
                for (std::size_t m = 0; m < W; ++m) nl[c2 * W + m] += w * r2[m];
                for (std::size_t m = 0; m < W; ++m) dl[m] += w * (r1[m] + r2[m]);
            }
        }
    }
}

void EmWork::e_step()
{
    for (int j = 0; j < nunit; ++j) {
        const double* pj = &post[static_cast<std::size_t>(j) * nclass];
        for (int k = 0; k < nclass; ++k) cweight[k] += weight[j] * pj[k];
    }

    // Locus-major: every expected count sums over the units in unit order.
    const int nblock = (nloci + LOCUS_BLOCK - 1) / LOCUS_BLOCK;
    for (int b = 0; b < nblock; ++b) (this->*e_kernel)(b);

    // The shares of the last unit (postpad holds its posteriors) at the last
    // locus for the last source, kept for the model's scratch vector.
    if (nunit > 0 && nloci > 0) {
        const std::size_t W = static_cast<std::size_t>(width);
        const int l = nloci - 1;
        const double* cf = coef.data() + static_cast<std::size_t>(l % LOCUS_BLOCK) * nallele * W * W;
        for (int c = 2; c < ncode[l]; ++c) {
            double r = 0.0;
            for (std::size_t k = 0; k < W; ++k) r += postpad[k] * cf[(c * W + k) * W + nsource - 1];
            share[c] = r;
        }
    }
}

void EmWork::m_step()
{
    for (int l = 0; l < nloci; ++l)
        for (int c = 2; c < ncode[l]; ++c)
            for (int k = 0; k < nclass; ++k) p(l, k, c) = 0.0;

    for (int l = 0; l < nloci; ++l)
        for (int m = 0; m < nsource; ++m) {
            double& d = denom[static_cast<std::size_t>(l) * width + m];
            for (int c = 2; c < ncode[l]; ++c) {
                const double v = d > 0.0 ? num(l, m, c) / d : 0.0;
                q(l, m, c) = v;
                for (int k = 0; k < nclass; ++k) p(l, k, c) += mix[k * nsource + m] * v;
                num(l, m, c) = 0.0;
            }
            d = 0.0;
        }

    // The weights sum to the number of individuals, grouped or not.
    for (int k = 0; k < nclass; ++k) {
        prior[k] = cweight[k] / nind;
        cweight[k] = 0.0;
    }
}

template <int KC>
void EmWork::product_block(int b)
{
    // The genotype terms of a unit in the block are formed first, as
    // doubles: p(c1) p(c2), times 2 for a heterozygote; with one copy the
    // second index has frequency 1, so the term is p(c1); a missing genotype
    // or one without allele copies gives 1; the admix2 classes have no term
    // (1) for two copies. Then each class's running product takes the terms
    // in locus order (a term of 1 leaves it exactly as it is).
    const std::size_t K = KC > 0 ? KC : static_cast<std::size_t>(nclass);
    const std::size_t N = static_cast<std::size_t>(nunit);
    const std::size_t sharing = static_cast<std::size_t>(kmax);
    const int first = b * LOCUS_BLOCK;
    const int nslot = std::min(LOCUS_BLOCK, nloci - first);

    double local[LOCUS_BLOCK * (KC > 0 ? KC : 1)];
    double* gt = KC > 0 ? local : gterm.data();
    for (std::size_t j = 0; j < N; ++j) {
        const std::uint16_t* g = &codes[(b * N + j) * LOCUS_BLOCK * 2];
        for (int s = 0; s < nslot; ++s) {
            const std::size_t c1 = g[2 * s];
            const std::size_t c2 = g[2 * s + 1];
            const double* pl = &classfreq[static_cast<std::size_t>(first + s) * nallele * K];
            const double* p1 = pl + c1 * K;
            const double* p2 = pl + c2 * K;
            const bool two = c2 > 1;
            const double h = static_cast<double>(1 + (two && c1 != c2));
            double* gs = gt + s * K;
            for (std::size_t k = 0; k < K; ++k) {
                const double v = p1[k] * p2[k] * h;
                gs[k] = two && k >= sharing ? 1.0 : v;
            }
        }
        long double* pr = &prod[j * K];
        long* pe = &prodexp[j * K];
        for (std::size_t k = 0; k < K; ++k) {
            long double x = pr[k];
            for (int s = 0; s < nslot; ++s) x *= gt[s * K + k];
            if (x < RESCALE_BELOW && x > 0.0L) {
                int e = 0;
                x = std::frexp(x, &e);
                pe[k] += e;
            }
            pr[k] = x;
        }
    }
}

long double EmWork::likelihood()
{
    std::fill(prod.begin(), prod.end(), 1.0L);
    std::fill(prodexp.begin(), prodexp.end(), 0);

    // The product over loci of every unit and class, in locus order, once
    // for both the likelihood and the posteriors.
    const int nblock = (nloci + LOCUS_BLOCK - 1) / LOCUS_BLOCK;
    for (int b = 0; b < nblock; ++b) (this->*product_kernel)(b);

    long double LL = 0.0L;
    for (int j = 0; j < nunit; ++j) {
        const long double* pr = &prod[static_cast<std::size_t>(j) * nclass];
        const long* pe = &prodexp[static_cast<std::size_t>(j) * nclass];
        double* pj = &post[static_cast<std::size_t>(j) * nclass];

        // The class terms P(C=k) x product, each as mantissa and exponent,
        // and the largest exponent among the terms that are not 0.
        long emax = 0;
        bool any = false;
        for (int k = 0; k < nclass; ++k) {
            const long double t = prior[k] * pr[k];
            if (t != 0.0L && std::isfinite(t)) {
                int e = 0;
                term[k] = std::frexp(t, &e);
                termexp[k] = pe[k] + e;
                emax = any ? std::max(emax, termexp[k]) : termexp[k];
                any = true;
            } else {
                term[k] = t;  // 0, or not a number: it stays what it is
                termexp[k] = 0;
            }
        }
        // Each term brought to the scale 2^emax (0 and NaN stay what they
        // are); their sum S x 2^emax is the unit likelihood L_j.
        long double S = 0.0L;
        for (int k = 0; k < nclass; ++k) {
            if (std::isfinite(term[k]) && term[k] != 0.0L) term[k] = scale(term[k], termexp[k] - emax);
            S += term[k];
        }
        const long double L = scale(S, emax);

        if (L >= DBL_MIN) {
            // L_j is a normal double: the plain arithmetic, unscaled.
            const double Lj = static_cast<double>(L);
            unitlik[j] = Lj;
            LL += weight[j] * static_cast<long double>(std::log(Lj));
            for (int k = 0; k < nclass; ++k)
                pj[k] = static_cast<double>(prior[k] * scale(pr[k], pe[k]) / static_cast<long double>(Lj));
        } else {
            // L_j would underflow: its logarithm from mantissa and exponent,
            // the posteriors as ratios of the scaled terms. A unit that no
            // class can produce (S = 0) gets ln 0 = -inf and 0 / 0.
            unitlik[j] = static_cast<double>(L);
            LL += weight[j] * (std::log(S) + emax * LN2);
            for (int k = 0; k < nclass; ++k) pj[k] = static_cast<double>(term[k] / S);
        }
        fix_posteriors(j);
    }
    return LL;
}

void EmWork::keep(Output& out) const
{
    for (int k = 0; k < nclass; ++k) {
        out.prior[k + 1] = prior[k];
        CVector& row = out.posterior.data[k];
        for (int j = 0; j < nunit; ++j) row[j + 1] = post[static_cast<std::size_t>(j) * nclass + k];
    }
    for (int l = 0; l < nloci; ++l)
        for (int k = 0; k < nclass; ++k)
            for (int c = 0; c < ncode[l]; ++c) out.freq[l + 1][k + 1][c + 1] = classfreq[at_p(l, k, c)];
}

void EmWork::store(LCAParam& lp) const
{
    for (int k = 0; k < nclass; ++k) {
        lp.prior[k + 1] = prior[k];
        lp.cweight[k + 1] = cweight[k];
        for (int j = 0; j < nunit; ++j) lp.post.data[k][j + 1] = post[static_cast<std::size_t>(j) * nclass + k];
    }
    for (int j = 0; j < nunit; ++j) lp.unitlik[j + 1] = unitlik[j];
    for (int c = 0; c < nallele; ++c) lp.share[c + 1] = share[c];
    for (int l = 0; l < nloci; ++l) {
        for (int m = 0; m < nsource; ++m) {
            lp.denom.data[l][m + 1] = denom[static_cast<std::size_t>(l) * width + m];
            for (int c = 0; c < nallele; ++c) {
                lp.sourcefreq.data[l].data[m][c + 1] = sourcefreq[at_q(l, m, c)];
                lp.numer.data[l].data[m][c + 1] = numer[at_num(l, m, c)];
            }
        }
        for (int k = 0; k < nclass; ++k)
            for (int c = 0; c < nallele; ++c) lp.classfreq.data[l].data[k][c + 1] = classfreq[at_p(l, k, c)];
    }
}

#include "em_work.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "crandom.h"
#include "data.h"
#include "error.h"
#include "lcaparam.h"
#include "output.h"
#include "param.h"

namespace {

const long double LN2 = 0.693147180559945309417232121458176568L;
// A running product below this is brought back to [0.5, 1) and its
// exponent kept apart. A genotype term is at least 2^-2148 (the product of
// two positive doubles) unless it is 0, so a block of LOCUS_BLOCK = 4 loci
// takes a product from 2^-4096 down to no less than 2^-12688, still far
// inside the normal range of the long double (2^-16382).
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
      post(static_cast<std::size_t>(nunit) * nclass, 0.0)
{
    // Code indices are held in 16 bits.
    if (nallele > 65536) error("ALLELE count above 65536 is not supported.");

    const auto K = static_cast<std::size_t>(nclass);
    const auto P = static_cast<std::size_t>(nsource);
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
    // stay missing (index 0), which adds nothing anywhere.
    const std::size_t nblock = (L + LOCUS_BLOCK - 1) / LOCUS_BLOCK;
    codes.assign(nblock * N * LOCUS_BLOCK * 2, 0);
    for (int j = 0; j < nunit; ++j) {
        const IntArray& row1 = data.ucode1.data[j];
        const IntArray& row2 = data.ucode2.data[j];
        for (int l = 0; l < nloci; ++l) {
            const std::size_t at =
                ((l / LOCUS_BLOCK * N + j) * LOCUS_BLOCK + l % LOCUS_BLOCK) * 2;
            codes[at] = static_cast<std::uint16_t>(row1[l] - 1);
            codes[at + 1] = static_cast<std::uint16_t>(row2[l] - 1);
        }
    }

    // Allele copies read at each locus: two per individual, one where the
    // second allele is absent.
    copies.assign(L, 0.0);
    for (int l = 0; l < nloci; ++l) {
        int n = 0;
        for (int i = 0; i < nind; ++i) n += data.code2.data[i][l] == 2 ? 1 : 2;
        copies[l] = n;
    }
    startcount.assign(L * A, 0.0);
    for (int l = 0; l < nloci; ++l)
        for (int c = 2; c < ncode[l]; ++c)
            startcount[l * A + c] = data.codecount.data[l][c] / copies[l];

    sourcefreq.assign(L * P * A, 0.0);
    classfreq.assign(L * K * A, 0.0);
    numer.assign(L * P * A, 0.0);
    denom.assign(L * P, 0.0);
    cweight.assign(K, 0.0);
    unitlik.assign(N, 0.0);
    share.assign(A, 0.0);
    coef.assign(LOCUS_BLOCK * P * A * static_cast<std::size_t>(kmax), 0.0);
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
            const double v = startcount[static_cast<std::size_t>(l) * nallele + c] +
                             CRandom::rand() / 10.0;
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
    // coef[slot][m][c][k] = q[l][m][c] M[k][m] / s(l, k, c), with
    // s(l, k, c) = sum over sources of q M (taken as 1 when it is 0): the
    // share of source m in a copy of code c that class k carries.
    const int first = block * LOCUS_BLOCK;
    const int last = std::min(first + LOCUS_BLOCK, nloci);
    for (int l = first; l < last; ++l) {
        double* cf = coef.data() + (static_cast<std::size_t>(l - first) * nsource * nallele * kmax);
        for (int c = 2; c < ncode[l]; ++c)
            for (int k = 0; k < kmax; ++k) {
                const double* mk = &mix[static_cast<std::size_t>(k) * nsource];
                long double s = 0.0L;
                for (int m = 0; m < nsource; ++m) s += q(l, m, c) * mk[m];
                if (s == 0.0L) s = 1.0L;
                for (int m = 0; m < nsource; ++m)
                    cf[(static_cast<std::size_t>(m) * nallele + c) * kmax + k] =
                        static_cast<double>(q(l, m, c) * mk[m] / s);
            }
    }
}

namespace {

// r(c): the expected share of a source in a copy of code c for a unit with
// posteriors pj, from that source's coefficients cf (kmax per code).
inline double share_of(const double* cf, const double* pj, int kmax)
{
    double r = 0.0;
    for (int k = 0; k < kmax; ++k) r += pj[k] * cf[k];
    return r;
}

}  // namespace

void EmWork::impute_missing(int l, const double* pj, double w)
{
    // A missing genotype counts every observed code by its expected share.
    const double copies_per_unit = haploid ? 1.0 : 2.0;
    const double* cf = coef.data() + (static_cast<std::size_t>(l % LOCUS_BLOCK) * nsource * nallele * kmax);
    for (int m = 0; m < nsource; ++m) {
        double& d = denom[static_cast<std::size_t>(l) * nsource + m];
        for (int c = 2; c < ncode[l]; ++c) {
            const double r =
                share_of(cf + (static_cast<std::size_t>(m) * nallele + c) * kmax, pj, kmax);
            double& n = num(l, m, c);
            for (int k = 0; k < nclass; ++k) {
                const double t = copies_per_unit * w * r * p(l, k, c) * pj[k] * mix[k * nsource + m];
                n += t;
                d += t;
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
    const std::size_t N = static_cast<std::size_t>(nunit);
    const std::size_t codestride = static_cast<std::size_t>(nsource) * nallele * kmax;
    const int nblock = (nloci + LOCUS_BLOCK - 1) / LOCUS_BLOCK;
    for (int b = 0; b < nblock; ++b) {
        block_shares(b);
        const int first = b * LOCUS_BLOCK;
        const int nslot = std::min(LOCUS_BLOCK, nloci - first);
        for (int j = 0; j < nunit; ++j) {
            const double* pj = &post[static_cast<std::size_t>(j) * nclass];
            const double w = weight[j];
            const std::uint16_t* g = &codes[(b * N + j) * LOCUS_BLOCK * 2];
            for (int s = 0; s < nslot; ++s) {
                const int l = first + s;
                const int c1 = g[2 * s];
                const int c2 = g[2 * s + 1];
                if (c1 == 0) {
                    impute_missing(l, pj, w);
                    continue;
                }
                if (c1 == 1) continue;  // no allele copy: nothing to count
                const double* cf = coef.data() + (s * codestride);
                double* nl = &numer[static_cast<std::size_t>(l) * nsource * nallele];
                double* dl = &denom[static_cast<std::size_t>(l) * nsource];
                if (haploid || c2 == 1) {
                    for (int m = 0; m < nsource; ++m) {
                        const std::size_t mo = static_cast<std::size_t>(m) * nallele;
                        const double r = share_of(cf + (mo + c1) * kmax, pj, kmax);
                        nl[mo + c1] += w * r;
                        dl[m] += w * r;
                    }
                } else {
                    for (int m = 0; m < nsource; ++m) {
                        const std::size_t mo = static_cast<std::size_t>(m) * nallele;
                        const double r1 = share_of(cf + (mo + c1) * kmax, pj, kmax);
                        const double r2 = share_of(cf + (mo + c2) * kmax, pj, kmax);
                        nl[mo + c1] += w * r1;
                        nl[mo + c2] += w * r2;
                        dl[m] += w * (r1 + r2);
                    }
                }
            }
        }
    }

    // The shares of the last unit at the last locus for the last source,
    // kept for the model's scratch vector.
    if (nunit > 0 && nloci > 0) {
        const int l = nloci - 1;
        const double* pj = &post[(N - 1) * nclass];
        const double* cf = coef.data() + (static_cast<std::size_t>(l % LOCUS_BLOCK) * codestride);
        for (int c = 2; c < ncode[l]; ++c)
            share[c] = share_of(
                cf + (static_cast<std::size_t>(nsource - 1) * nallele + c) * kmax, pj, kmax);
    }
}

void EmWork::m_step()
{
    for (int l = 0; l < nloci; ++l)
        for (int k = 0; k < nclass; ++k)
            for (int c = 2; c < ncode[l]; ++c) p(l, k, c) = 0.0;

    for (int l = 0; l < nloci; ++l)
        for (int m = 0; m < nsource; ++m) {
            double& d = denom[static_cast<std::size_t>(l) * nsource + m];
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

long double EmWork::likelihood()
{
    std::fill(prod.begin(), prod.end(), 1.0L);
    std::fill(prodexp.begin(), prodexp.end(), 0);

    // The product over loci of every unit and class, in locus order, once
    // for both the likelihood and the posteriors.
    const std::size_t N = static_cast<std::size_t>(nunit);
    const int nblock = (nloci + LOCUS_BLOCK - 1) / LOCUS_BLOCK;
    for (int b = 0; b < nblock; ++b) {
        const int first = b * LOCUS_BLOCK;
        const int nslot = std::min(LOCUS_BLOCK, nloci - first);
        for (int j = 0; j < nunit; ++j) {
            long double* pr = &prod[static_cast<std::size_t>(j) * nclass];
            const std::uint16_t* g = &codes[(b * N + j) * LOCUS_BLOCK * 2];
            for (int s = 0; s < nslot; ++s) {
                const int c1 = g[2 * s];
                const int c2 = g[2 * s + 1];
                // A missing genotype, or one without an allele copy, has the
                // term 1 in every class.
                if (c1 <= 1) continue;
                const double* pl = &classfreq[static_cast<std::size_t>(first + s) * nclass * nallele];
                if (haploid || c2 == 1) {
                    for (int k = 0; k < nclass; ++k) pr[k] *= pl[k * nallele + c1];
                } else {
                    // Two copies; the admix2 classes have no term.
                    const double h = c1 != c2 ? 2.0 : 1.0;
                    for (int k = 0; k < kmax; ++k) {
                        const double* pk = pl + k * nallele;
                        pr[k] *= static_cast<long double>(pk[c1]) * pk[c2] * h;
                    }
                }
            }
            for (int k = 0; k < nclass; ++k)
                if (pr[k] < RESCALE_BELOW && pr[k] > 0.0L) {
                    int e = 0;
                    pr[k] = std::frexp(pr[k], &e);
                    prodexp[static_cast<std::size_t>(j) * nclass + k] += e;
                }
        }
    }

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
        // S x 2^emax is the unit likelihood L_j.
        long double S = 0.0L;
        for (int k = 0; k < nclass; ++k)
            S += std::isfinite(term[k]) && term[k] != 0.0L ? scale(term[k], termexp[k] - emax)
                                                           : term[k];
        const long double L = scale(S, emax);

        if (L >= DBL_MIN) {
            // L_j is a normal double: the plain arithmetic, unscaled.
            const double Lj = static_cast<double>(L);
            unitlik[j] = Lj;
            LL += weight[j] * static_cast<long double>(std::log(Lj));
            for (int k = 0; k < nclass; ++k)
                pj[k] = static_cast<double>(prior[k] * scale(pr[k], pe[k]) /
                                            static_cast<long double>(Lj));
        } else {
            // L_j would underflow: its logarithm from mantissa and exponent,
            // the posteriors as ratios of the scaled terms. A unit that no
            // class can produce (S = 0) gets ln 0 = -inf and 0 / 0.
            unitlik[j] = static_cast<double>(L);
            LL += weight[j] * (std::log(S) + emax * LN2);
            for (int k = 0; k < nclass; ++k) {
                const long double t = std::isfinite(term[k]) && term[k] != 0.0L
                                          ? scale(term[k], termexp[k] - emax)
                                          : term[k];
                pj[k] = static_cast<double>(t / S);
            }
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
        for (int k = 0; k < nclass; ++k) {
            const double* pk = &classfreq[(static_cast<std::size_t>(l) * nclass + k) * nallele];
            for (int c = 0; c < ncode[l]; ++c) out.freq[l + 1][k + 1][c + 1] = pk[c];
        }
}

void EmWork::store(LCAParam& lp) const
{
    for (int k = 0; k < nclass; ++k) {
        lp.prior[k + 1] = prior[k];
        lp.cweight[k + 1] = cweight[k];
        for (int j = 0; j < nunit; ++j)
            lp.post.data[k][j + 1] = post[static_cast<std::size_t>(j) * nclass + k];
    }
    for (int j = 0; j < nunit; ++j) lp.unitlik[j + 1] = unitlik[j];
    for (int c = 0; c < nallele; ++c) lp.share[c + 1] = share[c];
    for (int l = 0; l < nloci; ++l) {
        for (int m = 0; m < nsource; ++m) {
            lp.denom.data[l][m + 1] = denom[static_cast<std::size_t>(l) * nsource + m];
            for (int c = 0; c < nallele; ++c) {
                const std::size_t at = (static_cast<std::size_t>(l) * nsource + m) * nallele + c;
                lp.sourcefreq.data[l].data[m][c + 1] = sourcefreq[at];
                lp.numer.data[l].data[m][c + 1] = numer[at];
            }
        }
        for (int k = 0; k < nclass; ++k)
            for (int c = 0; c < nallele; ++c)
                lp.classfreq.data[l].data[k][c + 1] =
                    classfreq[(static_cast<std::size_t>(l) * nclass + k) * nallele + c];
    }
}

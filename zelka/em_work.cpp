#include "em_work.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "crandom.h"
#include "crew.h"
#include "data.h"
#include "lcaparam.h"
#include "output.h"
#include "param.h"
#include "set_up_parts.h"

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
// An iteration splits over one member per this many unit x locus x class
// cells at most: below that, handing the parts out costs more than it saves.
const double CELLS_PER_THREAD = 8192.0;
// A split iteration gives each member about this many parts of a step at
// least: blocks of loci, halved down to MIN_LOCUS_PART loci on few loci
// (below that, the pass over every unit for so few loci costs more than
// the split saves), and blocks of units, halved down to MIN_UNIT_PART
// units on few units.
const int PARTS_PER_THREAD = 4;
const int MIN_LOCUS_PART = 4;
const int MIN_UNIT_PART = 8;

long double scale(long double x, long e)
{
    return std::ldexp(x, static_cast<int>(std::max(e, LDEXP_FLOOR)));
}

}  // namespace

EmCodes::EmCodes(const Param& par, const Data& data)
    : nunit(data.nunit),
      nloci(data.nloci),
      nind(data.nind),
      nblock((data.nloci + LOCUS_BLOCK - 1) / LOCUS_BLOCK),
      ncodemax(2),
      haploid(par.haploid)
{
    // Code indices are held in 16 bits: the set-up refuses an ALLELE
    // count above LCAParam::MAXALLELE.
    const auto N = static_cast<std::size_t>(nunit);
    weight.assign(data.weight.begin(), data.weight.begin() + nunit);
    ncode.assign(data.ncode.begin(), data.ncode.begin() + nloci);
    for (int c : ncode) ncodemax = std::max(ncodemax, c);

    // The blocks of loci are split into parts, each of which writes its
    // own stretch of the codes and its own loci's missing counts. Within
    // a part, a few units at a time go through all its blocks, so that the
    // reads run along those units' rows and the writes stay together.
    const int UNIT_TILE = 8;
    codes.resize(static_cast<std::size_t>(nblock) * N * LOCUS_BLOCK * 2);
    nmissing.assign(static_cast<std::size_t>(nloci), 0);
    const int parts = set_up_parts(static_cast<double>(nunit) * nloci);
    run_parts(parts, [&](int part) {
        const int first_block = part_start(nblock, part, parts);
        const int last_block = part_start(nblock, part + 1, parts);
        for (int j0 = 0; j0 < nunit; j0 += UNIT_TILE) {
            const int j1 = std::min(nunit, j0 + UNIT_TILE);
            for (int b = first_block; b < last_block; ++b) {
                const int l0 = b * LOCUS_BLOCK;
                const int n = std::min(LOCUS_BLOCK, nloci - l0);
                int* const missing = &nmissing[static_cast<std::size_t>(l0)];
                for (int j = j0; j < j1; ++j) {
                    const int* const row1 = data.ucode1.data[static_cast<std::size_t>(j)].data() + l0;
                    const int* const row2 = data.ucode2.data[static_cast<std::size_t>(j)].data() + l0;
                    std::uint16_t* const g = &codes[(static_cast<std::size_t>(b) * N + j) * LOCUS_BLOCK * 2];
                    for (int k = 0; k < n; ++k) {
                        g[2 * k] = static_cast<std::uint16_t>(row1[k] - 1);
                        g[2 * k + 1] = static_cast<std::uint16_t>(haploid && row1[k] != 1 ? 1 : row2[k] - 1);
                        missing[k] += row1[k] == 1;
                    }
                    for (int k = n; k < LOCUS_BLOCK; ++k) g[2 * k] = g[2 * k + 1] = 0;
                }
            }
        }
    });

    // Two copies per individual, one where the second allele is absent.
    const auto C = static_cast<std::size_t>(ncodemax);
    startcount.assign(static_cast<std::size_t>(nloci) * C, 0.0);
    for (int l = 0; l < nloci; ++l) {
        const int copies = data.allele_copies(l + 1);
        for (int c = 2; c < ncode[l]; ++c)
            startcount[l * C + c] = data.codecount.data[l][c] / static_cast<double>(copies);
    }
}

double EmCodes::storage_bytes(double nunit, double nloci, double ncodemax)
{
    const double blocks = std::ceil(nloci / LOCUS_BLOCK);
    return blocks * nunit * LOCUS_BLOCK * 2 * sizeof(std::uint16_t) + nunit * sizeof(double) +
           nloci * (ncodemax * sizeof(double) + 2 * sizeof(int));
}

EmWork::MixTerms EmWork::mix_terms(int classes, int sources, int sharing, int npure, int rowmax)
{
    const double K = classes;
    const double P = sources;
    const double kmax = sharing;
    MixTerms t;
    t.pure = npure == classes && classes == sources && sharing == classes;
    if (t.pure) {
        t.sharing = t.all = t.pairs = t.plan = K;
        return t;
    }
    // Pure rows hold one cell, the others at most rowmax (the A2CLASS ones
    // two); a source is shared by its pure class and the admix1 ones.
    const double row = std::min(P, static_cast<double>(std::max(rowmax, 2)));
    t.sharing = std::min(kmax * P, npure + (kmax - npure) * row);
    t.all = std::min(K * P, t.sharing + (K - kmax) * std::min(P, 2.0));
    const double column = std::min(kmax, 1.0 + kmax - npure);
    t.plan = std::min(kmax * K * P, column * t.all);
    t.pairs = std::min(kmax * K, t.plan);
    return t;
}

EmWork::Storage EmWork::storage_bytes(double nunit, double nloci, double ncodemax, int classes, int sources,
                                      int sharing, const MixTerms& terms)
{
    // In doubles: counts of any size multiply without overflow.
    const double K = classes;
    const double P = sources;
    const double kmax = sharing;
    const double W = std::max(P, kmax);
    const double unitblocks = std::ceil(nunit / UNIT_BLOCK);
    const double D = sizeof(double);
    const double I = sizeof(int);
    Storage s;
    // unitclass, q, p, numer, denom, cweight, unit likelihoods, shares,
    // the block parts, the unit log-likelihoods, priors and posteriors; the mix's terms, the
    // plan of the missing counts and the choice of each locus;
    // then the kept estimates (priors, posteriors, class frequencies).
    s.fit = nunit * sizeof(int) + nloci * ncodemax * (P + K + W) * D + nloci * W * D + K * D +
            nunit * D + ncodemax * D + unitblocks * K * D + nunit * sizeof(long double) + K * D + nunit * K * D;
    s.fit += (K + 1 + 3 * terms.all + P + 1) * I + terms.all * D + terms.all * (2 * I + D) + (terms.all + 1) * I +
             2 * terms.plan * I + 2 * terms.pairs * I + nloci;
    s.fit += K * D + nunit * K * D + nloci * ncodemax * K * D;
    // coef, postpad, rbuf, missing, anymissing, numer, denom, gterm, prod,
    // prodexp, term, termexp.
    const double per_code = terms.pure ? W : W <= MAX_FIXED_WIDTH ? W * W : terms.sharing;
    s.coefficients = LOCUS_BLOCK * ncodemax * per_code * D;
    s.thread = s.coefficients + 3 * W * D + LOCUS_BLOCK * (terms.pairs * D + 1) +
               LOCUS_BLOCK * (ncodemax * W + W + K) * D + UNIT_BLOCK * K * (sizeof(long double) + sizeof(long)) +
               K * (sizeof(long double) + sizeof(long)) + sizeof(Scratch);
    return s;
}

int EmWork::unit_part(int nunitblock, int team)
{
    int part = UNIT_BLOCK;
    while (part > MIN_UNIT_PART && nunitblock * (UNIT_BLOCK / part) < PARTS_PER_THREAD * team) part /= 2;
    return part;
}

int EmWork::team_size(double nunit, double nloci, int K, int threads)
{
    const double cells = nunit * nloci * K;
    return static_cast<int>(std::max(1.0, std::min(static_cast<double>(threads), cells / CELLS_PER_THREAD)));
}

EmWork::EmWork(const Param& par, const LCAParam& lp, const EmCodes& codes_, const std::vector<int>& unitclass_,
               Crew& crew_, Scratches& scratches_)
    : nunit(codes_.nunit),
      nloci(codes_.nloci),
      nclass(lp.nclass),
      nsource(lp.nsource),
      kmax(std::min(lp.nclass, lp.npure + static_cast<int>(lp.nadmix1))),
      nallele(par.allele),
      nind(codes_.nind),
      haploid(codes_.haploid),
      fixed(par.fix2class),
      prior(static_cast<std::size_t>(nclass), 0.0),
      post(static_cast<std::size_t>(nunit) * nclass, 0.0),
      codes(codes_),
      ncodemax(codes_.ncodemax),
      width(std::max(nsource, kmax)),
      nunitblock((nunit + UNIT_BLOCK - 1) / UNIT_BLOCK),
      crew(crew_),
      team(team_size(nunit, nloci, nclass, crew_.size())),
      unitpart(unit_part(nunitblock, team)),
      scratches(scratches_)
{
    static const EBlock e_table[] = {
        &EmWork::e_block<0, Layout::sparse>, &EmWork::e_block<1, Layout::dense>, &EmWork::e_block<2, Layout::dense>,
        &EmWork::e_block<3, Layout::dense>,  &EmWork::e_block<4, Layout::dense>, &EmWork::e_block<5, Layout::dense>,
        &EmWork::e_block<6, Layout::dense>,  &EmWork::e_block<7, Layout::dense>, &EmWork::e_block<8, Layout::dense>};
    static const EBlock e_table_pure[] = {
        &EmWork::e_block<0, Layout::diagonal>, &EmWork::e_block<1, Layout::diagonal>,
        &EmWork::e_block<2, Layout::diagonal>, &EmWork::e_block<3, Layout::diagonal>,
        &EmWork::e_block<4, Layout::diagonal>, &EmWork::e_block<5, Layout::diagonal>,
        &EmWork::e_block<6, Layout::diagonal>, &EmWork::e_block<7, Layout::diagonal>,
        &EmWork::e_block<8, Layout::diagonal>};
    static const PBlock product_table[] = {
        &EmWork::product_block<0>, &EmWork::product_block<1>, &EmWork::product_block<2>,
        &EmWork::product_block<3>, &EmWork::product_block<4>, &EmWork::product_block<5>,
        &EmWork::product_block<6>, &EmWork::product_block<7>, &EmWork::product_block<8>};
    bool pure = nclass == nsource && kmax == nclass;
    for (int k = 0; k < nclass; ++k)
        for (int m = 0; m < nsource; ++m)
            if (lp.mix.data[k][m + 1] != (k == m ? 1.0 : 0.0)) pure = false;
    const EBlock* kernels = pure ? e_table_pure : e_table;
    e_kernel = width <= MAX_FIXED_WIDTH ? kernels[width] : kernels[0];
    layout = pure ? Layout::diagonal : width <= MAX_FIXED_WIDTH ? Layout::dense : Layout::sparse;
    product_kernel = nclass <= MAX_FIXED_WIDTH ? product_table[nclass] : product_table[0];

    const auto K = static_cast<std::size_t>(nclass);
    const auto P = static_cast<std::size_t>(nsource);
    const auto W = static_cast<std::size_t>(width);
    const auto C = static_cast<std::size_t>(ncodemax);
    const auto L = static_cast<std::size_t>(nloci);
    const auto N = static_cast<std::size_t>(nunit);

    unitclass.assign(unitclass_.begin(), unitclass_.begin() + nunit);
    make_terms(lp);

    // Each locus's missing genotypes count through the outer product of
    // the posteriors when that costs less than counting them one by one:
    // per genotype the pairs of the product, and once per code the plan's
    // terms, against per genotype and code the terms of the shares and of
    // the classes.
    const double npair = static_cast<double>(pair_first.size());
    const double nplan = static_cast<double>(plan_pair.size());
    const double direct = static_cast<double>(term_first[static_cast<std::size_t>(kmax)]) + col_class.size();
    by_outer.assign(L, 0);
    for (int l = 0; l < nloci; ++l) {
        const double n = codes.nmissing[l];
        const double C = std::max(0, codes.ncode[l] - 2);
        by_outer[l] = n * npair + C * nplan < n * C * direct;
    }
    // Without a locus that reads them, the plan and the pairs go (and
    // with them each thread's outer products).
    if (std::find(by_outer.begin(), by_outer.end(), 1) == by_outer.end())
        for (std::vector<int>* v : {&plan_first, &plan_pair, &plan_at, &pair_first, &pair_second})
            std::vector<int>().swap(*v);

    sourcefreq.assign(L * P * C, 0.0);
    classfreq.assign(L * C * K, 0.0);
    numer.assign(L * C * W, 0.0);
    denom.assign(L * W, 0.0);
    cweight.assign(K, 0.0);
    unitlik.assign(N, 0.0);
    share.assign(C, 0.0);
    cweightpart.assign(static_cast<std::size_t>(nunitblock) * K, 0.0);
    unitll.assign(N, 0.0L);
    make_scratches();
}

void EmWork::make_terms(const LCAParam& lp)
{
    const int P = nsource;
    term_first.assign(static_cast<std::size_t>(nclass) + 1, 0);
    for (int k = 0; k < nclass; ++k) {
        for (int m = 0; m < P; ++m) {
            const double v = lp.mix.data[k][m + 1];
            if (v == 0.0) continue;
            const int i = static_cast<int>(term_class.size());
            term_mix.push_back(v);
            term_class.push_back(k);
            term_source.push_back(m);
            term_at.push_back(layout == Layout::diagonal ? m : layout == Layout::dense ? k * width + m : i);
        }
        term_first[static_cast<std::size_t>(k) + 1] = static_cast<int>(term_class.size());
    }
    const int nsharing = term_first[static_cast<std::size_t>(kmax)];
    cstride = layout == Layout::diagonal ? static_cast<std::size_t>(width)
              : layout == Layout::dense  ? static_cast<std::size_t>(width) * width
                                         : static_cast<std::size_t>(nsharing);

    // Columns: the terms in source order, classes in order within each.
    col_first.assign(static_cast<std::size_t>(P) + 1, 0);
    for (int m = 0; m < P; ++m) {
        for (std::size_t i = 0; i < term_class.size(); ++i)
            if (term_source[i] == m) {
                col_class.push_back(term_class[i]);
                col_mix.push_back(term_mix[i]);
                col_at.push_back(term_at[i]);
            }
        col_first[static_cast<std::size_t>(m) + 1] = static_cast<int>(col_class.size());
    }

    // The plan of the missing counts, with the pairs numbered as they
    // first come.
    std::vector<std::pair<long long, int>> seen;  // pair key, plan entry
    plan_first.assign(1, 0);
    for (int m = 0; m < P; ++m) {
        for (int e = col_first[m]; e < col_first[m + 1]; ++e) {
            const int k = col_class[e];
            for (int f = col_first[m]; f < col_first[m + 1] && col_class[f] < kmax; ++f) {
                const int k2 = col_class[f];
                seen.emplace_back(static_cast<long long>(k2) * nclass + k, static_cast<int>(plan_pair.size()));
                plan_pair.push_back(0);
                plan_at.push_back(col_at[f]);
            }
            plan_first.push_back(static_cast<int>(plan_pair.size()));
        }
    }
    std::sort(seen.begin(), seen.end());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (i == 0 || seen[i].first != seen[i - 1].first) {
            pair_first.push_back(static_cast<int>(seen[i].first / nclass));
            pair_second.push_back(static_cast<int>(seen[i].first % nclass));
        }
        plan_pair[static_cast<std::size_t>(seen[i].second)] = static_cast<int>(pair_first.size()) - 1;
    }
}

void EmWork::make_scratches()
{
    // Sized for this fit; any fit of the same run gives the same sizes.
    // The first member's arrays the fit cannot do without; the others
    // only let more members help.
    const auto K = static_cast<std::size_t>(nclass);
    const auto W = static_cast<std::size_t>(width);
    const auto C = static_cast<std::size_t>(ncodemax);
    std::vector<std::unique_ptr<Scratch>>& slots = scratches.slots;
    for (std::size_t m = 0; m < slots.size(); ++m) {
        if (slots[m]) continue;
        try {
            auto s = std::make_unique<Scratch>();
            s->coef.assign(LOCUS_BLOCK * C * cstride, 0.0);
            s->postpad.assign(W, 0.0);
            s->rbuf.assign(2 * W, 0.0);
            s->missing.assign(LOCUS_BLOCK * pair_first.size(), 0.0);
            s->anymissing.assign(LOCUS_BLOCK, 0);
            s->numer.assign(LOCUS_BLOCK * C * W, 0.0);
            s->denom.assign(LOCUS_BLOCK * W, 0.0);
            s->gterm.assign(LOCUS_BLOCK * K, 1.0);
            s->prod.assign(UNIT_BLOCK * K, 1.0L);
            s->prodexp.assign(UNIT_BLOCK * K, 0);
            s->term.assign(K, 0.0L);
            s->termexp.assign(K, 0);
            slots[m] = std::move(s);
        } catch (const std::bad_alloc&) {
            if (m == 0) throw;
            slots.resize(m);
        }
    }
}

EmWork::Scratch& EmWork::scratch_of(int member)
{
    // Only the member itself reads or writes its slot.
    return *scratches.slots[static_cast<std::size_t>(member)];
}

template <class Body>
void EmWork::run_blocks(int n, Body body)
{
    // body(i, scratch) for i = 0 .. n-1; each i writes parts of its own, so
    // neither the order in which they run nor the member that runs one
    // changes anything.
    auto part = [&](int i, int member) { body(i, scratch_of(member)); };
    crew.split(n, team, part);
}

void EmWork::fix_alone(int j)
{
    for (int u = 0; u < nunit; ++u) unitclass[u] = u == j ? 2 : 1;
}

void EmWork::fix_posteriors(int j)
{
    if (!fixed || unitclass[j] < 1) return;
    double* pj = &post[static_cast<std::size_t>(j) * nclass];
    for (int k = 0; k < nclass; ++k) pj[k] = k + 1 == unitclass[j] ? 1.0 : 0.0;
}

void EmWork::draw_start(std::vector<double>& u) const
{
    std::size_t n = static_cast<std::size_t>(nunit) * (nclass - 1);
    for (int l = 0; l < nloci; ++l) n += static_cast<std::size_t>(std::max(0, codes.ncode[l] - 2));
    u.resize(n);
    for (double& x : u) x = CRandom::rand();
}

void EmWork::start(const std::vector<double>& u)
{
    const double* next = u.data();
    // Posteriors: K - 1 draws per unit, the last class takes the rest. The
    // draws are made for fixed units too, so the sequence of random values
    // does not depend on the fixed classes.
    for (int j = 0; j < nunit; ++j) {
        double* pj = &post[static_cast<std::size_t>(j) * nclass];
        double sum = 0.0;
        for (int k = 0; k < nclass - 1; ++k) {
            pj[k] = *next++ / (nclass - 1);
            sum += pj[k];
        }
        pj[nclass - 1] = 1.0 - sum;
        fix_posteriors(j);
    }
    std::fill(cweight.begin(), cweight.end(), 0.0);
    for (int ub = 0; ub < nunitblock; ++ub) unit_block_weights(ub);
    std::fill(denom.begin(), denom.end(), 0.0);

    // Source frequencies: the sample frequency of each observed code plus a
    // random tenth, the same in every source (not normalised: the first M
    // step does that).
    const std::vector<int>& ncode = codes.ncode;
    for (int l = 0; l < nloci; ++l)
        for (int c = 2; c < ncode[l]; ++c) {
            const double v = codes.startcount[static_cast<std::size_t>(l) * ncodemax + c] + *next++ / 10.0;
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
                for (int i = term_first[k]; i < term_first[k + 1]; ++i) s += term_mix[i] * q(l, term_source[i], c);
                p(l, k, c) = s;
            }
        }
}

long double EmWork::iterate()
{
    em_steps();
    return likelihood();
}

void EmWork::block_shares(int block, int s0, int s1, double* coef) const
{
    // The coefficient of class k and source m is q[l][m][c] M[k][m] /
    // s(l, k, c), with s(l, k, c) = sum over sources of q M (taken as 1
    // when it is 0): the share of source m in a copy of code c that class k
    // carries. Only the pure and admix1 classes take shares, and only the
    // mix cells that are not 0 give one that may be.
    const int first = block * LOCUS_BLOCK;
    for (int l = first + s0; l < first + s1; ++l) {
        double* cf = coef + static_cast<std::size_t>(l - first) * ncodemax * cstride;
        for (int c = 2; c < codes.ncode[l]; ++c) {
            double* row = cf + c * cstride;
            for (int k = 0; k < kmax; ++k) {
                long double s = 0.0L;
                for (int i = term_first[k]; i < term_first[k + 1]; ++i) s += q(l, term_source[i], c) * term_mix[i];
                if (s == 0.0L) s = 1.0L;
                for (int i = term_first[k]; i < term_first[k + 1]; ++i)
                    row[term_at[i]] = static_cast<double>(q(l, term_source[i], c) * term_mix[i] / s);
            }
        }
    }
}

void EmWork::impute_missing(int l, const double* pj, double w, const double* cf, double* nl, double* dl) const
{
    // One missing genotype at a time, as missing_counts sums them: r is
    // the unit's share of source m in code c, then each class's term adds
    // to the counts.
    const std::size_t W = static_cast<std::size_t>(width);
    const double copies = haploid ? 1.0 : 2.0;
    for (int m = 0; m < nsource; ++m) {
        double& d = dl[m];
        for (int c = 2; c < codes.ncode[l]; ++c) {
            const double* cfc = cf + c * cstride;
            double r = 0.0;
            for (int e = col_first[m]; e < col_first[m + 1] && col_class[e] < kmax; ++e)
                r += pj[col_class[e]] * cfc[col_at[e]];
            double& nm = nl[c * W + m];
            for (int e = col_first[m]; e < col_first[m + 1]; ++e) {
                const double t = copies * w * r * classfreq[at_p(l, col_class[e], c)] * pj[col_class[e]] * col_mix[e];
                nm += t;
                d += t;
            }
        }
    }
}

void EmWork::missing_counts(int l, const double* cf, const double* outer, double* nl, double* dl) const
{
    // A missing genotype counts every observed code by its expected share:
    // for unit j, c x w_j x r_j(m, a) x sum over classes k of p[k][a]
    // post[k][j] M[k][m], with r_j(m, a) = sum over the sharing classes k'
    // of post[k'][j] coef[a][k'][m] and c the copies per genotype. Summed
    // over the units missing here, that is a bilinear form in the outer
    // product of the posteriors, outer[k'][k] = sum of w_j post[k'][j]
    // post[k][j], which the E step accumulated in the pairs the plan reads.
    const std::size_t W = static_cast<std::size_t>(width);
    const double copies = haploid ? 1.0 : 2.0;
    for (int m = 0; m < nsource; ++m) {
        for (int c = 2; c < codes.ncode[l]; ++c) {
            const double* cfc = cf + c * cstride;
            const double* pc = &classfreq[at_p(l, 0, c)];
            double t = 0.0;
            for (int e = col_first[m]; e < col_first[m + 1]; ++e) {
                double r = 0.0;
                for (int f = plan_first[e]; f < plan_first[e + 1]; ++f) r += outer[plan_pair[f]] * cfc[plan_at[f]];
                t += pc[col_class[e]] * col_mix[e] * r;
            }
            t *= copies;
            nl[c * W + m] += t;
            dl[m] += t;
        }
    }
}

template <int WC, EmWork::Layout LAY>
void EmWork::e_block(int b, int s0, int s1, Scratch& sc)
{
    // The slots s0 .. s1-1 of block b.
    // W is the padded width, known at compile time except in the kernel for
    // any width (WC = 0); M the sources whose counts may not be 0.
    const std::size_t W = WC > 0 ? WC : static_cast<std::size_t>(width);
    const std::size_t M = LAY == Layout::sparse ? static_cast<std::size_t>(nsource) : W;
    const std::size_t N = static_cast<std::size_t>(nunit);
    const std::size_t npair = pair_first.size();
    const std::size_t CS = LAY == Layout::diagonal ? W : LAY == Layout::dense ? W * W : cstride;
    const std::size_t slotstride = static_cast<std::size_t>(ncodemax) * CS;
    const std::size_t nsharing = static_cast<std::size_t>(term_first[static_cast<std::size_t>(kmax)]);
    const int first = b * LOCUS_BLOCK;
    const int nslot = std::min(LOCUS_BLOCK, nloci - first);
    double* const coef = sc.coef.data();
    block_shares(b, s0, s1, coef);
    double* const outer = sc.missing.data();
    std::fill(outer + s0 * npair, outer + s1 * npair, 0.0);
    std::fill(sc.anymissing.begin(), sc.anymissing.end(), 0);
    const std::size_t numstride = static_cast<std::size_t>(ncodemax) * W;
    double* const numb = sc.numer.data();
    double* const denb = sc.denom.data();
    std::fill(numb + s0 * numstride, numb + s1 * numstride, 0.0);
    std::fill(denb + s0 * W, denb + s1 * W, 0.0);

    // r(c) = sum over the sharing classes, in class order, of the unit's
    // posterior times the coefficient.
    const auto shares = [&](const double* pk, const double* cf, double* r) {
        if (LAY == Layout::diagonal) {
            for (std::size_t m = 0; m < W; ++m) r[m] = pk[m] * cf[m];
        } else if (LAY == Layout::dense) {
            for (std::size_t m = 0; m < W; ++m) r[m] = 0.0;
            for (std::size_t k = 0; k < W; ++k)
                for (std::size_t m = 0; m < W; ++m) r[m] += pk[k] * cf[k * W + m];
        } else {
            for (std::size_t m = 0; m < M; ++m) r[m] = 0.0;
            for (std::size_t i = 0; i < nsharing; ++i) r[term_source[i]] += pk[term_class[i]] * cf[i];
        }
    };

    double local[2 * (WC > 0 ? WC : 1)];
    double* r1 = WC > 0 ? local : sc.rbuf.data();
    double* r2 = r1 + W;
    double* pk = sc.postpad.data();
    for (std::size_t j = 0; j < N; ++j) {
        const double* pj = &post[j * nclass];
        for (std::size_t k = 0; k < W; ++k) pk[k] = k < static_cast<std::size_t>(kmax) ? pj[k] : 0.0;
        const double w = codes.weight[j];
        const std::uint16_t* g = &codes.codes[(b * N + j) * LOCUS_BLOCK * 2];
        for (int s = s0; s < s1; ++s) {
            const std::size_t c1 = g[2 * s];
            const std::size_t c2 = g[2 * s + 1];
            if (c1 == 0 && !by_outer[first + s]) {
                impute_missing(first + s, pj, w, coef + s * slotstride, numb + s * numstride, denb + s * W);
                continue;
            }
            if (c1 == 0) {
                // Missing: the unit's weighted posteriors join the outer
                // product of this locus.
                double* o = outer + s * npair;
                for (std::size_t i = 0; i < npair; ++i) o[i] += w * pj[pair_first[i]] * pj[pair_second[i]];
                sc.anymissing[s] = 1;
                continue;
            }
            if (c1 == 1) continue;  // no allele copy: nothing to count

            const double* cf1 = coef + s * slotstride + c1 * CS;
            shares(pk, cf1, r1);
            double* nl = numb + s * numstride;
            double* dl = denb + s * W;
            if (c2 == 1) {
                // One copy.
                for (std::size_t m = 0; m < M; ++m) {
                    nl[c1 * W + m] += w * r1[m];
                    dl[m] += w * r1[m];
                }
            } else {
                // Two copies: c1's, then c2's (onto c1's when they are the same).
                const double* cf2 = coef + s * slotstride + c2 * CS;
                shares(pk, cf2, r2);
                for (std::size_t m = 0; m < M; ++m) nl[c1 * W + m] += w * r1[m];
                for (std::size_t m = 0; m < M; ++m) nl[c2 * W + m] += w * r2[m];
                for (std::size_t m = 0; m < M; ++m) dl[m] += w * (r1[m] + r2[m]);
            }
        }
    }

    // The missing genotypes' counts, once per locus, after the observed
    // ones; then the block's counts go out (onto the zeros the M step left).
    for (int s = s0; s < s1; ++s)
        if (sc.anymissing[s])
            missing_counts(first + s, coef + s * slotstride, outer + s * npair, numb + s * numstride, denb + s * W);
    std::copy(numb + s0 * numstride, numb + s1 * numstride,
              numer.begin() + static_cast<std::ptrdiff_t>((first + s0) * numstride));
    std::copy(denb + s0 * W, denb + s1 * W, denom.begin() + static_cast<std::ptrdiff_t>((first + s0) * W));

    // The shares of the last unit (postpad holds its posteriors) at the last
    // locus for the last source, kept for the model's scratch vector.
    if (b == codes.nblock - 1 && s1 == nslot && N > 0) {
        const int l = nloci - 1;
        const int m = nsource - 1;
        const double* cf = coef + static_cast<std::size_t>(l - first) * slotstride;
        for (int c = 2; c < codes.ncode[l]; ++c) {
            double r = 0.0;
            for (int e = col_first[m]; e < col_first[m + 1] && col_class[e] < kmax; ++e)
                r += pk[col_class[e]] * cf[c * CS + col_at[e]];
            share[c] = r;
        }
    }
}

void EmWork::unit_block_weights(int ub)
{
    // The weighted posterior sums of one block of units, in unit order.
    const std::size_t K = static_cast<std::size_t>(nclass);
    double* part = &cweightpart[ub * K];
    std::fill(part, part + K, 0.0);
    const int j1 = std::min(nunit, (ub + 1) * UNIT_BLOCK);
    for (int j = ub * UNIT_BLOCK; j < j1; ++j) {
        const double* pj = &post[j * K];
        for (std::size_t k = 0; k < K; ++k) part[k] += codes.weight[j] * pj[k];
    }
}

void EmWork::em_steps()
{
    // The E step's expected counts and the M step's frequencies, part of a
    // block of loci by part: the M step of a locus reads only that locus's
    // counts, and the E step of a locus only that locus's frequencies. Every
    // count sums over the units in unit order, so the parts may be of any
    // size: whole blocks on one thread, down to half blocks when a split
    // iteration has few blocks for its members.
    int span = LOCUS_BLOCK;
    while (span > MIN_LOCUS_PART && codes.nblock * (LOCUS_BLOCK / span) < PARTS_PER_THREAD * team) span /= 2;
    const int perblock = LOCUS_BLOCK / span;
    run_blocks(codes.nblock * perblock, [&](int i, Scratch& sc) {
        const int b = i / perblock;
        const int first = b * LOCUS_BLOCK;
        const int s0 = i % perblock * span;
        const int s1 = std::min(s0 + span, nloci - first);
        if (s0 >= s1) return;
        (this->*e_kernel)(b, s0, s1, sc);
        for (int l = first + s0; l < first + s1; ++l) m_step(l);
    });

    // Priors: the weighted posterior sums of the units, which the start or
    // the last likelihood pass formed by blocks of units, summed in block
    // order; the weights sum to the number of individuals, grouped or not.
    for (int ub = 0; ub < nunitblock; ++ub)
        for (int k = 0; k < nclass; ++k) cweight[k] += cweightpart[static_cast<std::size_t>(ub) * nclass + k];
    for (int k = 0; k < nclass; ++k) {
        prior[k] = cweight[k] / nind;
        cweight[k] = 0.0;
    }
}

void EmWork::m_step(int l)
{
    const int ncode = codes.ncode[l];
    for (int c = 2; c < ncode; ++c)
        for (int k = 0; k < nclass; ++k) p(l, k, c) = 0.0;
    for (int m = 0; m < nsource; ++m) {
        double& d = denom[static_cast<std::size_t>(l) * width + m];
        for (int c = 2; c < ncode; ++c) {
            const double v = d > 0.0 ? num(l, m, c) / d : 0.0;
            q(l, m, c) = v;
            for (int e = col_first[m]; e < col_first[m + 1]; ++e) p(l, col_class[e], c) += col_mix[e] * v;
            num(l, m, c) = 0.0;
        }
        d = 0.0;
    }
}

template <int KC>
void EmWork::product_block(int b, int j0, int j1, Scratch& sc) const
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
    double* gt = KC > 0 ? local : sc.gterm.data();
    for (int j = j0; j < j1; ++j) {
        const std::uint16_t* g = &codes.codes[(b * N + j) * LOCUS_BLOCK * 2];
        for (int s = 0; s < nslot; ++s) {
            const std::size_t c1 = g[2 * s];
            const std::size_t c2 = g[2 * s + 1];
            const double* pl = &classfreq[static_cast<std::size_t>(first + s) * ncodemax * K];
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
        long double* pr = &sc.prod[(j - j0) * K];
        long* pe = &sc.prodexp[(j - j0) * K];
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
    // Each unit's term of the log-likelihood and its posteriors, in parts
    // of unitpart units; then the terms summed over each block of units in
    // unit order, and the blocks' sums in block order, with the weighted
    // posterior sums of each block. The parts' size changes no sum.
    const int nparts = (nunit + unitpart - 1) / unitpart;
    run_blocks(nparts, [&](int i, Scratch& sc) {
        unit_likelihoods(i * unitpart, std::min(nunit, (i + 1) * unitpart), sc);
    });
    long double LL = 0.0L;
    for (int ub = 0; ub < nunitblock; ++ub) {
        const int j1 = std::min(nunit, (ub + 1) * UNIT_BLOCK);
        long double block = 0.0L;
        for (int j = ub * UNIT_BLOCK; j < j1; ++j) block += unitll[j];
        LL += block;
        unit_block_weights(ub);
    }
    return LL;
}

void EmWork::unit_likelihoods(int j0, int j1, Scratch& sc)
{
    const std::size_t K = static_cast<std::size_t>(nclass);
    const std::size_t cells = static_cast<std::size_t>(j1 - j0) * K;
    std::fill(sc.prod.begin(), sc.prod.begin() + cells, 1.0L);
    std::fill(sc.prodexp.begin(), sc.prodexp.begin() + cells, 0);

    // The product over loci of every unit and class, in locus order, once
    // for both the likelihood and the posteriors.
    for (int b = 0; b < codes.nblock; ++b) (this->*product_kernel)(b, j0, j1, sc);

    long double* const term = sc.term.data();
    long* const termexp = sc.termexp.data();
    for (int j = j0; j < j1; ++j) {
        const long double* pr = &sc.prod[(j - j0) * K];
        const long* pe = &sc.prodexp[(j - j0) * K];
        double* pj = &post[static_cast<std::size_t>(j) * K];

        const double w = codes.weight[j];

        // With no product rescaled (every exponent 0), L_j is the plain sum
        // of the class terms P(C=k) x product. That is the value the sum at
        // a common scale below gives, because scaling by a power of two
        // rounds alike; the common scale is only needed when a product was
        // rescaled or L_j is not a normal double.
        bool rescaled = false;
        for (int k = 0; k < nclass; ++k) rescaled = rescaled || pe[k] != 0;
        long double L = 0.0L;
        if (!rescaled)
            for (int k = 0; k < nclass; ++k) L += prior[k] * pr[k];
        if (rescaled || !(L >= DBL_MIN)) {
            // The class terms, each as mantissa and exponent, and the
            // largest exponent among the terms that are not 0.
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
            // Each term brought to the scale 2^emax (0 and NaN stay what
            // they are); their sum S x 2^emax is the unit likelihood L_j.
            long double S = 0.0L;
            for (int k = 0; k < nclass; ++k) {
                if (std::isfinite(term[k]) && term[k] != 0.0L) term[k] = scale(term[k], termexp[k] - emax);
                S += term[k];
            }
            L = scale(S, emax);
            if (!(L >= DBL_MIN)) {
                // L_j would underflow: its logarithm from mantissa and
                // exponent, the posteriors as ratios of the scaled terms. A
                // unit that no class can produce (S = 0) gets ln 0 = -inf
                // and 0 / 0.
                unitlik[j] = static_cast<double>(L);
                unitll[j] = w * (std::log(S) + emax * LN2);
                for (int k = 0; k < nclass; ++k) pj[k] = static_cast<double>(term[k] / S);
                fix_posteriors(j);
                continue;
            }
        }

        // L_j is a normal double: the plain arithmetic, unscaled.
        const double Lj = static_cast<double>(L);
        unitlik[j] = Lj;
        unitll[j] = w * static_cast<long double>(std::log(Lj));
        for (int k = 0; k < nclass; ++k)
            pj[k] = static_cast<double>(prior[k] * (rescaled ? scale(pr[k], pe[k]) : pr[k]) /
                                        static_cast<long double>(Lj));
        fix_posteriors(j);
    }
}

bool EmWork::failed_unit(int& unit, int& locus) const
{
    // The unit likelihoods are those of the frequencies in classfreq, so
    // the genotype terms can be formed again from them.
    for (int j = 0; j < nunit; ++j) {
        if (unitlik[j] > 0.0 && std::isfinite(unitlik[j])) continue;
        unit = j;
        locus = -1;
        const std::size_t N = static_cast<std::size_t>(nunit);
        for (int l = 0; l < nloci && locus < 0; ++l) {
            const std::uint16_t* g = &codes.codes[((l / LOCUS_BLOCK * N + j) * LOCUS_BLOCK + l % LOCUS_BLOCK) * 2];
            const bool two = g[1] > 1;
            bool possible = false;
            for (int k = 0; k < nclass; ++k) {
                const double term = two && k >= kmax ? 1.0
                                                     : classfreq[at_p(l, k, g[0])] * classfreq[at_p(l, k, g[1])];
                if (prior[k] > 0.0 && term > 0.0) possible = true;
            }
            if (!possible) locus = l;
        }
        return true;
    }
    return false;
}

void EmWork::save(EmEstimates& e) const
{
    e.prior = prior;
    e.post = post;
    e.classfreq = classfreq;
}

void EmWork::keep(const EmEstimates& e, Output& out) const
{
    for (int k = 0; k < nclass; ++k) {
        out.prior[k + 1] = e.prior[k];
        CVector& row = out.posterior.data[k];
        for (int j = 0; j < nunit; ++j) row[j + 1] = e.post[static_cast<std::size_t>(j) * nclass + k];
    }
    for (int l = 0; l < nloci; ++l)
        for (int k = 0; k < nclass; ++k)
            for (int c = 0; c < codes.ncode[l]; ++c) out.freq[l + 1][k + 1][c + 1] = e.classfreq[at_p(l, k, c)];
}

void EmWork::store(LCAParam& lp) const
{
    // Entries for codes beyond those in use hold 0, as the model's own
    // arrays do.
    const int C = std::min(nallele, ncodemax);
    for (int k = 0; k < nclass; ++k) {
        lp.prior[k + 1] = prior[k];
        lp.cweight[k + 1] = cweight[k];
        for (int j = 0; j < nunit; ++j) lp.post.data[k][j + 1] = post[static_cast<std::size_t>(j) * nclass + k];
    }
    for (int j = 0; j < nunit; ++j) lp.unitlik[j + 1] = unitlik[j];
    for (int c = 0; c < nallele; ++c) lp.share[c + 1] = c < C ? share[c] : 0.0;
    for (int l = 0; l < nloci; ++l) {
        for (int m = 0; m < nsource; ++m) {
            lp.denom.data[l][m + 1] = denom[static_cast<std::size_t>(l) * width + m];
            for (int c = 0; c < nallele; ++c) {
                lp.sourcefreq.data[l].data[m][c + 1] = c < C ? sourcefreq[at_q(l, m, c)] : 0.0;
                lp.numer.data[l].data[m][c + 1] = c < C ? numer[at_num(l, m, c)] : 0.0;
            }
        }
        for (int k = 0; k < nclass; ++k)
            for (int c = 0; c < nallele; ++c)
                lp.classfreq.data[l].data[k][c + 1] = c < C ? classfreq[at_p(l, k, c)] : 0.0;
    }
}

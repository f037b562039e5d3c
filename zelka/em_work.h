#pragma once
// EmWork: the working state of one E-M fit, held in flat contiguous arrays,
// and the steps of an iteration on it.
//
// The model's own storage (LCAParam) is made of vectors of vectors; the
// iteration runs here instead and hands its values back at the end (store).
// Everything is allocated by the constructor: no step allocates.
//
// Indices in this object count from 0: unit j, locus l, class k, source m,
// allele code index c (code c + 1; index 0 the missing code, 1 the code of
// an absent second allele, 2.. the observed codes). The genotype codes are
// kept as 16-bit code indices, grouped by blocks of LOCUS_BLOCK loci: within
// a block, unit by unit, the pairs of that unit's loci lie next to each
// other, so both passes over the genotypes read them in one stream.

#include <cstddef>
#include <cstdint>
#include <vector>

class Param;
class LCAParam;
class Data;
class Output;

class EmWork {
public:
    static constexpr int LOCUS_BLOCK = 8;

    EmWork(const Param& par, const LCAParam& lp, const Data& data);

    // The random start of a repeat: posteriors, then starting frequencies,
    // drawn from CRandom in that order; accumulators cleared.
    void random_start();
    // One iteration but the trace: E step, M step, priors, likelihood and
    // posteriors. Returns the log-likelihood of the new estimates.
    long double iterate();

    // The best repeat so far: priors, posteriors and class frequencies.
    void keep(Output& out) const;
    // Leaves the model's storage holding this fit's working values.
    void store(LCAParam& lp) const;

    int nunit;
    int nloci;
    int nclass;   // K
    int nsource;  // P
    int kmax;     // pure and admix1 classes; the admix2 classes follow
    int nallele;  // ALLELE: the stride of the per-code arrays
    int nind;
    bool haploid;
    bool fixed;   // FIX2CLASS: fixed units keep their class

    std::vector<double> prior;  // K
    std::vector<double> post;   // nunit x K, unit-major

private:
    // Kernels compiled for widths 1 .. MAX_FIXED_WIDTH; 0 is the kernel for
    // any width, read at run time.
    static constexpr int MAX_FIXED_WIDTH = 8;
    using BlockStep = void (EmWork::*)(int block);
    template <int W> void e_block(int block);
    template <int KC> void product_block(int block);

    void e_step();
    void m_step();
    long double likelihood();
    void fix_posteriors(int j);
    void block_shares(int block);
    void impute_missing(int l, int slot, const double* pj, double w);

    std::size_t at_q(int l, int m, int c) const
    {
        return (static_cast<std::size_t>(l) * nsource + m) * nallele + c;
    }
    std::size_t at_p(int l, int k, int c) const
    {
        return (static_cast<std::size_t>(l) * nallele + c) * nclass + k;
    }
    std::size_t at_num(int l, int m, int c) const
    {
        return (static_cast<std::size_t>(l) * nallele + c) * width + m;
    }
    double& q(int l, int m, int c) { return sourcefreq[at_q(l, m, c)]; }
    double& p(int l, int k, int c) { return classfreq[at_p(l, k, c)]; }
    double& num(int l, int m, int c) { return numer[at_num(l, m, c)]; }

    // The E step's width: sources and sharing classes (the pure and admix1
    // ones) are both padded to max(P, kmax), with zero coefficients and
    // zero posteriors, which add exact zeros.
    int width;
    BlockStep e_kernel;
    BlockStep product_kernel;

    std::vector<double> mix;         // K x P
    std::vector<double> weight;      // nunit
    std::vector<int> unitclass;      // nunit: fixed class, 0 free
    std::vector<int> ncode;          // nloci: codes in use
    // Genotype code indices, blocks x nunit x LOCUS_BLOCK x 2. A genotype
    // with one allele copy (HAPLOID, or no second allele) has the second
    // index 1, whose frequency is 1 in every class.
    std::vector<std::uint16_t> codes;
    std::vector<double> sourcefreq;  // q: L x P x ALLELE
    std::vector<double> classfreq;   // p: L x ALLELE x K (class inner)
    std::vector<double> numer;       // L x ALLELE x width (source inner)
    std::vector<double> denom;       // L x width
    std::vector<double> cweight;     // K
    std::vector<double> unitlik;     // nunit
    std::vector<double> share;       // ALLELE: r of the last unit, locus and source
    std::vector<double> startcount;  // L x ALLELE: sample frequency of each code

    // Share coefficients q[l][m][c] M[k][m] / s(l, k, c) of one block of
    // loci: [slot][c][k][m], width x width per code.
    std::vector<double> coef;
    // One unit's posteriors of the sharing classes, padded with zeros.
    std::vector<double> postpad;     // width
    std::vector<double> rbuf;        // 2 x width: the kernel for any width
    std::vector<double> gterm;       // LOCUS_BLOCK x K: idem
    // The running products over loci of every unit and class, each held as
    // a long double mantissa times 2^exponent so that it cannot underflow.
    std::vector<long double> prod;   // nunit x K
    std::vector<long> prodexp;       // nunit x K
    // The class terms of one unit, as mantissa and exponent, then brought
    // to the scale of the largest.
    std::vector<long double> term;   // K
    std::vector<long> termexp;       // K
};

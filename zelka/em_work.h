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

#include <cstdint>
#include <vector>

class Param;
class LCAParam;
class Data;
class Output;

class EmWork {
public:
    static const int LOCUS_BLOCK = 4;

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
    void e_step();
    void m_step();
    long double likelihood();
    void fix_posteriors(int j);
    void block_shares(int block);
    void impute_missing(int l, const double* pj, double w);

    double& q(int l, int m, int c) { return sourcefreq[(l * nsource + m) * nallele + c]; }
    double& p(int l, int k, int c) { return classfreq[(l * nclass + k) * nallele + c]; }
    double& num(int l, int m, int c) { return numer[(l * nsource + m) * nallele + c]; }

    std::vector<double> mix;         // K x P
    std::vector<double> weight;      // nunit
    std::vector<int> unitclass;      // nunit: fixed class, 0 free
    std::vector<int> ncode;          // nloci: codes in use
    std::vector<std::uint16_t> codes;  // blocks x nunit x LOCUS_BLOCK x 2
    std::vector<double> sourcefreq;  // L x P x ALLELE (q)
    std::vector<double> classfreq;   // L x K x ALLELE (p)
    std::vector<double> numer;       // L x P x ALLELE
    std::vector<double> denom;       // L x P
    std::vector<double> cweight;     // K
    std::vector<double> unitlik;     // nunit
    std::vector<double> share;       // ALLELE: r of the last unit, locus and source
    std::vector<double> copies;      // nloci: allele copies read at each locus
    std::vector<double> startcount;  // L x ALLELE: sample frequency of each code

    // Share coefficients q[l][m][a] M[k][m] / s(l, k, a) of one block of
    // loci: [slot][m][c][k], k < kmax.
    std::vector<double> coef;
    // The running products over loci of every unit and class, each held as
    // a long double mantissa times 2^exponent so that it cannot underflow.
    std::vector<long double> prod;   // nunit x K
    std::vector<long> prodexp;       // nunit x K
    // The class terms of one unit, as mantissa and exponent.
    std::vector<long double> term;   // K
    std::vector<long> termexp;       // K
};

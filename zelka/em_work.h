#pragma once
// The working state of E-M fits, held in flat contiguous arrays, and the
// steps of an iteration on it.
//
// EmCodes holds what every fit on one data set reads and none writes: the
// coded genotypes, the unit weights and the code counts. EmWork holds the
// estimates and accumulators of one fit; several can run side by side on
// one EmCodes (repeats, or the fits of a distance run), and each splits
// the steps of its iterations into parts that idle members of its Crew may
// take. Every sum is formed in an order fixed by the data alone (loci in
// blocks of LOCUS_BLOCK, units in blocks of UNIT_BLOCK, the blocks' parts
// summed in block order), so the results do not depend on the number of
// threads or on which of them runs a part.
//
// The model's own storage (LCAParam) is made of vectors of vectors; the
// iteration runs here instead and hands its values back at the end (store).
// Everything is allocated by the constructors, before the work starts:
// the fit's own arrays, and the first fit made on a set of scratch arrays
// also gives each member of the crew its own, which the member then uses
// for every fit it works on (all the fits of one run share one model and
// one data set, and a member runs one part at a time): no iteration
// allocates.
//
// Indices count from 0: unit j, locus l, class k, source m, allele code
// index c (code c + 1; index 0 the missing code, 1 the code of an absent
// second allele, 2.. the observed codes). The per-code arrays have the
// stride `ncodemax`, the largest number of codes in use at any locus.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class Param;
class LCAParam;
class Data;
class Output;
class Crew;

class EmCodes {
public:
    static constexpr int LOCUS_BLOCK = 8;

    EmCodes(const Param& par, const Data& data);

    // The bytes of the codes of nunit units at nloci loci with up to
    // ncodemax codes per locus.
    static double storage_bytes(double nunit, double nloci, double ncodemax);

    int nunit;
    int nloci;
    int nind;
    int nblock;    // blocks of LOCUS_BLOCK loci
    int ncodemax;  // the largest code count at any locus (at least 2)
    bool haploid;
    std::vector<double> weight;  // nunit
    std::vector<int> ncode;      // nloci: codes in use
    std::vector<int> nmissing;   // nloci: units whose genotype is missing there
    // Genotype code indices, 16 bits each, blocks x nunit x LOCUS_BLOCK x 2:
    // within a block, unit by unit, the pairs of that unit's loci lie next
    // to each other, so both passes over the genotypes read them in one
    // stream. A genotype with one allele copy (HAPLOID, or no second
    // allele) has the second index 1, whose frequency is 1 in every class;
    // the slots of a last, partial block stay missing and are never read.
    std::vector<std::uint16_t> codes;
    // The count part of the starting frequencies: copies of each code over
    // the allele copies read at the locus. nloci x ncodemax.
    std::vector<double> startcount;
};

// The estimates of one repeat, kept apart from the working arrays.
struct EmEstimates {
    std::vector<double> prior;      // K
    std::vector<double> post;       // nunit x K
    std::vector<double> classfreq;  // as EmWork's
};

class EmWork {
public:
    static constexpr int LOCUS_BLOCK = EmCodes::LOCUS_BLOCK;
    static constexpr int UNIT_BLOCK = 64;

    // The scratch arrays of the members of a crew, one set per member,
    // shared by the fits of one model on one data set.
    class Scratches;

    // A fit of the model lp on the codes, with the fixed classes of
    // unitclass (used under FIX2CLASS), run by a member of crew. Each step
    // of an iteration splits into parts that up to team_size members of
    // the crew run, as many as are idle, the fit's own member among them;
    // each part works in its member's arrays of scratches.
    EmWork(const Param& par, const LCAParam& lp, const EmCodes& codes, const std::vector<int>& unitclass,
           Crew& crew, Scratches& scratches);

    // How many cells of the mix are not 0, at most: those of the sharing
    // classes (one share coefficient each per code), those of all classes,
    // and the posterior pairs and terms the missing genotypes' counts take
    // (see missing_counts). `pure` says every class is pure, one source
    // each.
    struct MixTerms {
        double sharing;
        double all;
        double pairs;
        double plan;
        bool pure;
    };
    // The bounds for K classes, P sources, kmax sharing classes of which
    // npure are pure, and at most rowmax sources in a class that is not.
    static MixTerms mix_terms(int K, int P, int kmax, int npure, int rowmax);
    // The bytes one fit of nunit units, nloci loci, up to ncodemax codes
    // per locus, K classes, P sources and kmax sharing classes asks for:
    // its arrays with the kept estimates of its best repeat, and apart
    // the scratch arrays of one member of the crew, of which the share
    // coefficients are often the most.
    struct Storage {
        double fit;
        double thread;
        double coefficients;  // of thread
    };
    static Storage storage_bytes(double nunit, double nloci, double ncodemax, int K, int P, int kmax,
                                 const MixTerms& terms);
    // The members a fit splits its iterations over at most: one per so
    // many unit x locus x class cells, at most `threads`.
    static int team_size(double nunit, double nloci, int K, int threads);

    // The random values a start takes: nunit x (K - 1) for the posteriors,
    // then one per observed code of every locus, drawn from CRandom in that
    // order into u (resized once).
    void draw_start(std::vector<double>& u) const;
    // The start of a repeat from those values: posteriors, then starting
    // frequencies; accumulators cleared.
    void start(const std::vector<double>& u);
    // One iteration but the trace: E step, M step, priors, likelihood and
    // posteriors. Returns the log-likelihood of the new estimates.
    long double iterate();
    // The likelihood and posteriors of the current frequencies and priors
    // alone: the last part of an iteration (the benchmark times it apart).
    long double likelihood();

    // Unit j alone fixed in class 2, every other unit in class 1.
    void fix_alone(int j);

    void save(EmEstimates& e) const;
    void keep(const EmEstimates& e, Output& out) const;
    // Leaves the model's storage holding this fit's working values.
    void store(LCAParam& lp) const;

    // Why the log-likelihood is not finite: the first unit whose
    // likelihood is 0 or not a number, and the first locus at which every
    // class with a positive prior gives its genotype the probability 0
    // (-1 when there is none). False when every unit likelihood is fine.
    bool failed_unit(int& unit, int& locus) const;

    const int nunit;
    const int nloci;
    const int nclass;   // K
    const int nsource;  // P
    const int kmax;     // pure and admix1 classes; the admix2 classes follow
    const int nallele;  // ALLELE: the stride of the model's storage
    const int nind;
    const bool haploid;
    const bool fixed;   // FIX2CLASS: fixed units keep their class

    std::vector<double> prior;  // K
    std::vector<double> post;   // nunit x K, unit-major

private:
    // Kernels compiled for widths 1 .. MAX_FIXED_WIDTH; 0 is the kernel for
    // any width, read at run time.
    static constexpr int MAX_FIXED_WIDTH = 8;

    // What one thread of an iteration writes besides the fit's own arrays.
    struct Scratch {
        // Share coefficients q[l][m][c] M[k][m] / s(l, k, c) of one block
        // of loci: [slot][c][cstride], cstride per code in the layout's
        // order.
        std::vector<double> coef;
        // One unit's posteriors of the sharing classes, padded with zeros.
        std::vector<double> postpad;  // width
        std::vector<double> rbuf;     // 2 x width: the kernel for any width
        // Per slot of a block, the weighted outer product of the
        // posteriors over the units whose genotype is missing there, in
        // the pairs (sharing class, class) that the counts read, and
        // whether there is any.
        std::vector<double> missing;  // LOCUS_BLOCK x pairs
        std::vector<char> anymissing; // LOCUS_BLOCK
        // The expected counts of one block of loci, added up here and
        // written out once, so that threads on neighbouring blocks do not
        // write to the same cache lines all the time.
        std::vector<double> numer;    // LOCUS_BLOCK x ncodemax x width
        std::vector<double> denom;    // LOCUS_BLOCK x width
        std::vector<double> gterm;    // LOCUS_BLOCK x K: the kernel for any K
        // The running products over loci of one block of units, each held
        // as a long double mantissa times 2^exponent so that it cannot
        // underflow.
        std::vector<long double> prod;  // UNIT_BLOCK x K
        std::vector<long> prodexp;      // UNIT_BLOCK x K
        // The class terms of one unit, as mantissa and exponent, then
        // brought to the scale of the largest.
        std::vector<long double> term;  // K
        std::vector<long> termexp;      // K
    };

public:
    class Scratches {
    public:
        explicit Scratches(int members) : slots(static_cast<std::size_t>(members)) {}

        // The members that have their arrays: all, or, when the storage
        // ran out, those before the first that could not get them. A
        // member beyond them must not run a part.
        int members() const { return static_cast<int>(slots.size()); }

    private:
        friend class EmWork;
        std::vector<std::unique_ptr<Scratch>> slots;
    };

private:
    // How the share coefficients of a code lie: `diagonal` (a pure
    // model: the one coefficient of each class, in class order), `dense`
    // (width x width, class-major, for the kernels of a fixed width) or
    // `sparse` (the mix cells of the sharing classes that are not 0, class
    // by class, sources in order). Terms that are exact zeros are left
    // out of every sum: they would add nothing.
    enum class Layout { diagonal, dense, sparse };

    using EBlock = void (EmWork::*)(int block, int s0, int s1, Scratch& s);
    using PBlock = void (EmWork::*)(int block, int j0, int j1, Scratch& s) const;
    template <int W, Layout LAY> void e_block(int block, int s0, int s1, Scratch& s);
    template <int KC> void product_block(int block, int j0, int j1, Scratch& s) const;

    void em_steps();
    template <class Body> void run_blocks(int n, Body body);
    void make_scratches();
    Scratch& scratch_of(int member);
    void m_step(int l);
    void unit_block_weights(int ub);
    void unit_likelihoods(int j0, int j1, Scratch& s);
    static int unit_part(int nunitblock, int team);
    void fix_posteriors(int j);
    void block_shares(int block, int s0, int s1, double* coef) const;
    void impute_missing(int l, const double* pj, double w, const double* cf, double* nl, double* dl) const;
    void missing_counts(int l, const double* coef, const double* outer, double* numer, double* denom) const;

    std::size_t at_q(int l, int m, int c) const
    {
        return (static_cast<std::size_t>(l) * nsource + m) * ncodemax + c;
    }
    std::size_t at_p(int l, int k, int c) const
    {
        return (static_cast<std::size_t>(l) * ncodemax + c) * nclass + k;
    }
    std::size_t at_num(int l, int m, int c) const
    {
        return (static_cast<std::size_t>(l) * ncodemax + c) * width + m;
    }
    double& q(int l, int m, int c) { return sourcefreq[at_q(l, m, c)]; }
    double q(int l, int m, int c) const { return sourcefreq[at_q(l, m, c)]; }
    double& p(int l, int k, int c) { return classfreq[at_p(l, k, c)]; }
    double& num(int l, int m, int c) { return numer[at_num(l, m, c)]; }

    const EmCodes& codes;
    const int ncodemax;
    // The E step's width: sources and sharing classes (the pure and admix1
    // ones) are both padded to max(P, kmax), with zero coefficients and
    // zero posteriors, which add exact zeros.
    const int width;
    const int nunitblock;
    Crew& crew;
    const int team;      // the members a step splits over at most
    const int unitpart;  // units per part of the likelihood: UNIT_BLOCK, or a power-of-two part of it
    EBlock e_kernel;
    Layout layout;
    std::size_t cstride;  // share coefficients per code

    // The mix cells that are not 0, class by class, sources in order:
    // classes k's are term_first[k] .. term_first[k + 1] - 1; those of the
    // sharing classes come first, and term_at is where each one's share
    // coefficient lies within a code's.
    std::vector<int> term_first;   // K + 1
    std::vector<int> term_class;
    std::vector<int> term_source;
    std::vector<int> term_at;
    std::vector<double> term_mix;  // the cell's value
    // Per source m, the classes with a mix cell for m that is not 0, in
    // class order: col_first[m] .. col_first[m + 1] - 1; and per such
    // class k, the terms plan_first[e] .. plan_first[e + 1] - 1 of the
    // missing counts, one per sharing class k' with a share of m, in
    // class order: the outer product pair (k', k) and the share
    // coefficient of (k', m).
    std::vector<int> col_first;    // P + 1
    std::vector<int> col_class;
    std::vector<double> col_mix;
    std::vector<int> col_at;       // the share coefficient of (class, m), for sharing classes
    std::vector<int> plan_first;
    std::vector<int> plan_pair;
    std::vector<int> plan_at;
    // Per locus: whether its missing genotypes count through the outer
    // product (else one by one, impute_missing).
    std::vector<char> by_outer;    // nloci
    // The outer product pairs (k', k) the plan reads.
    std::vector<int> pair_first;
    std::vector<int> pair_second;
    PBlock product_kernel;

    void make_terms(const LCAParam& lp);

    std::vector<int> unitclass;      // nunit: fixed class, 0 free
    std::vector<double> sourcefreq;  // q: L x P x ncodemax
    std::vector<double> classfreq;   // p: L x ncodemax x K (class inner)
    std::vector<double> numer;       // L x ncodemax x width (source inner)
    std::vector<double> denom;       // L x width
    std::vector<double> cweight;     // K
    std::vector<double> unitlik;     // nunit
    std::vector<double> share;       // ncodemax: r of the last unit, locus and source
    // Parts of the sums over units, one per block of units, summed in
    // block order.
    std::vector<double> cweightpart;   // unit blocks x K
    std::vector<long double> unitll;   // nunit: each unit's term w ln L_j
    Scratches& scratches;
};

#pragma once
// Output: the best solution of one E-M fit and the writers of the report's
// sections on standard output.

#include <ostream>
#include <string>

#include "cmatrix.h"
#include "cvector.h"

class Param;
class LCAParam;
class Data;

// Starts a tagged report line on standard output, "\n" SECTION ":" TAG ":",
// and returns the stream for the rest of the line.
std::ostream& report_line(const char* section, const std::string& tag);

class Output {
public:
    Output(const Param& par, const LCAParam& lp);
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Banner, parameter echo and mixing table.
    void basic(const Param& par, const LCAParam& lp, const Data& data);
    // Genotype configurations and sample allele frequencies (VERBOSE1).
    void data(const Param& par, const Data& data);
    // Fit statistics, priors, posteriors and class allele frequencies.
    void estimates(const Param& par, const LCAParam& lp, const Data& data);
    // The one line of a minimal run.
    void minimal(const Param& par, const LCAParam& lp);
    // Assignment entropy, locus variation, class-specific locus variation
    // and the Nei distance matrix.
    void entropy(const Param& par, const LCAParam& lp, const Data& data);
    void locinfo(const Param& par, const LCAParam& lp, const Data& data);
    void cslocinfo(const Param& par, const LCAParam& lp, const Data& data);
    void distance(const Param& par, const LCAParam& lp, const Data& data);

    CVector prior;       // K class priors of the best repeat
    CMatrix posterior;   // K x N posteriors of the best repeat, column u = unit u
    double*** freq;      // [1..L][1..K][1..ALLELE] class allele frequencies
    double bestLL = 0.0;
    int iterations = 0;
    int nloci = 0;
    int nclass = 0;
    int nallele = 0;
};

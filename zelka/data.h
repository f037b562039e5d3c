#pragma once
// Data: the genotype data set of one run: IDs, alleles as read, per-locus
// allele code tables, coded genotypes and the genotype units of the E-M.
//
// Allele codes at every locus: 1 the MISSING value, 2 the XCHR value (no
// second allele), 3.. the observed values in order of first appearance.
// IntMatrix element (i, l), counted from 1, is row i-1, column l-1.

#include <string>
#include <vector>

#include "cmatrix.h"
#include "intmatrix.h"
#include "record_starts.h"

class Param;

class Data {
public:
    // Reads the genotype data file named by par.datafile.
    void load(Param& par);
    // HWD: joins each genotype's two values into one haploid value.
    void hw_recode(Param& par);
    // Normalises genotypes, builds code tables, codes genotypes and forms
    // the genotype units with their weights.
    void process(const Param& par);

    // The allele copies read at locus l (counted from 1): two per
    // individual, one where the second allele is absent (code 2).
    int allele_copies(int l) const { return ncopies[static_cast<std::size_t>(l - 1)]; }

    IntMatrix allele1;
    IntMatrix allele2;
    std::vector<int> unit;       // genotype unit of each individual (1-based values)
    CMatrix pheno;
    std::vector<int> fix2class;  // fixed-class column of each individual
    std::vector<int> unitclass;  // per unit: 0 free, k fixed in class k, -1 all missing
    std::vector<std::string> id;
    int nind = 0;
    int nloci = 0;
    IntMatrix code1;
    IntMatrix code2;
    IntMatrix codeval;           // nloci x ALLELE: value of each code
    IntMatrix codecount;         // nloci x ALLELE: copies read with each code
    std::vector<int> ncode;      // codes in use at each locus
    std::vector<int> ncopies;    // allele copies read at each locus (see allele_copies)
    std::vector<int> weight;     // individuals in each unit
    int nunit = 0;
    IntMatrix ucode1;
    IntMatrix ucode2;
    // Where the count found the records (set by Param::get_loci_ind, let
    // go by load).
    RecordStarts record_starts;
};

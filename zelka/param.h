#pragma once
// Param: the options of one analysis run, read from the parameter file, and
// the counts of individuals and loci; with the set-up steps that derive the
// model's counts and size its storage.

#include <cstdint>
#include <iostream>
#include <string>

class LCAParam;
class Data;

class Param {
public:
    Param();

    // Reads the parameter file (standard input unless another stream is
    // given) to its end, fills the options and the class definitions of lp,
    // seeds CRandom and sets the report's number format on standard output.
    void get_param(LCAParam& lp, const Data& data, std::istream& in = std::cin);
    // Counts the individuals and loci of the genotype data file.
    void get_loci_ind(LCAParam& lp, Data& data);
    // Derives the numbers of classes and sources, and checks the limits of
    // the class definitions.
    void get_class(LCAParam& lp);
    // Sizes every array of data and lp from the counts.
    void get_storage(LCAParam& lp, Data& data);

    std::string title;
    std::string tag;
    std::string datafile = "data.raw";
    bool header = false;
    bool haploid = false;
    bool structure = false;
    bool fix2class = false;
    bool group = false;
    bool entropy = false;
    bool locinfo = false;
    bool cslocinfo = false;
    bool verbose1 = false;
    bool verbose2 = false;
    bool verbose3 = false;
    bool min = false;
    bool debug = false;
    bool distance = false;
    bool male_x = false;
    bool hwd = false;
    int nind = 0;
    int nloci = 0;
    int nfield = 0;  // fields per non-empty line of the data file, as counted
    int pheno = 0;
    int allele = 5;
    int missing = -9;
    int xchr = -1;
    int a1level = 1;
    std::int32_t seed = 12345678;
    int repeat = 10;
    double tol = 0.0001;
};

#pragma once
// LCAParam: the model of an analysis run: class counts, the admixed class
// definitions, the class-by-source mixing matrix and the storage of the E-M.
//
// Class order: pure classes 1..npure, then the admix1 classes (A1AUTO
// compositions, or one per A1CLASS pair), then the admix2 classes (one per
// A2CLASS pair). Sources (columns of mix): the npure pure sources, then the
// nauto extra sources of the A1AUTO classes.

#include <cstdint>
#include <vector>

#include "cmatrix.h"
#include "ctensor.h"
#include "cvector.h"

class LCAParam {
public:
    static const int MAXPAIR = 19;
    // The E-M holds allele codes in 16 bits.
    static const int MAXALLELE = 65536;

    LCAParam();
    ~LCAParam();

    // Kept for the distance run's call before it changes the counts; the
    // storage is resized by Param::get_storage.
    void free_storage();
    // Fills the K x P mixing matrix from the class definitions.
    void make_admix();

    int nclass = 0;
    int npure = 1;
    int nauto = 0;
    float nadmix1 = 0.0f;
    int nsource = 0;
    int level = 1;
    bool class_given = false;
    bool a1auto_given = false;
    bool a1class_given = false;
    int na1pair = 0;
    int a1first[MAXPAIR] = {};
    int a1second[MAXPAIR] = {};
    int na2pair = 0;
    int a2first[MAXPAIR] = {};
    int a2second[MAXPAIR] = {};
    CMatrix post;              // K x N posteriors, column j = genotype unit j
    std::vector<int> indclass; // N estimated classes
    CVector prior;             // K class priors
    CVector cweight;           // K weighted posterior sums of an E step
    CMatrix denom;             // L x P expected allele copies
    CTensor classfreq;         // L x K x ALLELE class allele frequencies
    CTensor numer;             // L x P x ALLELE expected allele copies per code
    CTensor sourcefreq;        // L x P x ALLELE source allele frequencies
    CVector share;             // ALLELE scratch of the E step
    CVector unitlik;           // N unit likelihoods
    CMatrix mix;               // K x P mixing matrix
    int nallele = 0;
    int nloci = 0;
    std::int64_t npar = 0;     // N(P), the number of free parameters
};

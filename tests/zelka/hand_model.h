#pragma once
// Builds the run's objects by hand for the tests of the estimation and the
// report writers, without reading any file, and captures what the writers
// put on standard output and standard error.

#include <algorithm>
#include <array>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "data.h"
#include "lcaparam.h"
#include "param.h"

// One genotype: the allele codes (1 missing, 2 absent, 3.. observed).
using Codes = std::array<int, 2>;

struct HandModel {
    Param par;
    LCAParam lp;
    Data data;

    // genotypes[i][l]: the codes of individual i at locus l. Every
    // individual is its own unit of weight 1, free (fixed class 0). Code c
    // of every locus stands for the value 10 c (codes 1 and 2 for MISSING
    // and XCHR); the code counts are taken from the genotypes. The model
    // gets npure pure classes, sized and mixed by the set-up steps.
    HandModel(const std::vector<std::vector<Codes>>& genotypes, int npure)
    {
        const int n = static_cast<int>(genotypes.size());
        const int L = static_cast<int>(genotypes[0].size());
        int top = 2;
        for (const auto& row : genotypes)
            for (const Codes& g : row) top = std::max({top, g[0], g[1]});
        par.nind = data.nind = n;
        par.nloci = data.nloci = lp.nloci = L;
        par.allele = lp.nallele = std::max(top, 5);
        set_classes(npure);

        for (int i = 0; i < n; ++i) {
            data.id[i] = "i" + std::to_string(i + 1);
            data.unit[i] = i + 1;
            data.weight[i] = 1;
            for (int l = 0; l < L; ++l) {
                const Codes& g = genotypes[i][l];
                data.code1.data[i][l] = data.ucode1.data[i][l] = g[0];
                data.code2.data[i][l] = data.ucode2.data[i][l] = g[1];
                // A copied second allele (HAPLOID) is counted too, as read.
                data.codecount.data[l][g[0] - 1] += 1;
                data.codecount.data[l][g[1] - 1] += 1;
                data.ncopies[l] += g[1] == 2 ? 1 : 2;
            }
        }
        for (int l = 0; l < L; ++l) {
            int ncode = 2;
            for (int i = 0; i < n; ++i) ncode = std::max({ncode, genotypes[i][l][0], genotypes[i][l][1]});
            data.ncode[l] = ncode;
            data.codeval.data[l][0] = par.missing;
            data.codeval.data[l][1] = par.xchr;
            for (int c = 3; c <= ncode; ++c) data.codeval.data[l][c - 1] = 10 * c;
        }
        data.nunit = n;
        data.unitclass.assign(static_cast<std::size_t>(n), 0);
    }

    // Pure classes only, as the distance run sets them.
    void set_classes(int npure)
    {
        lp.npure = lp.nclass = lp.nsource = npure;
        lp.nauto = 0;
        lp.nadmix1 = 0.0f;
        lp.na1pair = lp.na2pair = 0;
        par.get_storage(lp, data);
        lp.make_admix();
    }
};

// While alive, standard output and standard error go to strings, and
// standard output has the report's number format.
class CaptureStreams {
public:
    CaptureStreams()
        : oldout(std::cout.rdbuf(out.rdbuf())), olderr(std::cerr.rdbuf(err.rdbuf())),
          flags(std::cout.flags()), precision(std::cout.precision())
    {
        std::cout.setf(std::ios::fixed, std::ios::floatfield);
        std::cout.setf(std::ios::showpoint);
        std::cout.precision(4);
    }
    ~CaptureStreams()
    {
        std::cout.rdbuf(oldout);
        std::cerr.rdbuf(olderr);
        std::cout.flags(flags);
        std::cout.precision(precision);
    }
    CaptureStreams(const CaptureStreams&) = delete;
    CaptureStreams& operator=(const CaptureStreams&) = delete;

    std::string stdout_text() const { return out.str(); }
    std::string stderr_text() const { return err.str(); }
    void clear()
    {
        out.str("");
        err.str("");
    }

private:
    std::ostringstream out;
    std::ostringstream err;
    std::streambuf* oldout;
    std::streambuf* olderr;
    std::ios::fmtflags flags;
    std::streamsize precision;
};

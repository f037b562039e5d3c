// The report sections that summarise the best solution: assignment entropy,
// inter-class and class-specific locus variation, and Nei's genetic
// distance between the classes. Each writes nothing for a single class.
// Only the observed allele codes (3 and up) enter the sums.

#include <cmath>
#include <iostream>
#include <vector>

#include "data.h"
#include "lcaparam.h"
#include "output.h"
#include "param.h"

namespace {

// The distance term of classes i and j at locus l (all counted from 1):
// sqrt(1 - BC) with BC the Bhattacharyya coefficient of their frequencies,
// 0 when 1 - BC is not positive. A locus without an observed allele
// (codes 1 and 2 only) carries no frequencies and tells no class apart: 0.
double locus_term(double*** freq, const Data& data, int l, int i, int j)
{
    if (data.ncode[l - 1] <= 2) return 0.0;
    double rest = 1.0;
    for (int a = 3; a <= data.ncode[l - 1]; ++a) rest -= std::sqrt(freq[l][i][a] * freq[l][j][a]);
    return rest > 0.0 ? std::sqrt(rest) : 0.0;
}

}  // namespace

void Output::entropy(const Param& par, const LCAParam& lp, const Data& data)
{
    const int K = lp.nclass;
    if (K <= 1) return;
    report_line("X", par.tag) << " Assignment entropy";
    report_line("X", par.tag) << "\tID\tE";
    for (int i = 1; i <= data.nind; ++i) {
        const int u = data.unit[i - 1];
        double E = 0.0;
        for (int k = 1; k <= K; ++k) {
            const double pk = posterior.data[k - 1][u];
            if (pk > 0.0) E -= (std::log(pk) / std::log(static_cast<double>(K))) * pk;
        }
        if (E <= 0.0) E = 0.0;
        report_line("E", par.tag) << "\t" << data.id[i - 1] << "\t" << E;
    }
}

void Output::locinfo(const Param& par, const LCAParam& lp, const Data& data)
{
    const int K = lp.nclass;
    if (K <= 1) return;
    const int pairs = (K - 1) * K / 2;
    std::cout << "\n";
    report_line("X", par.tag) << " Inter-class locus variation";
    for (int l = 1; l <= lp.nloci; ++l) {
        double sum = 0.0;
        for (int i = 1; i <= K; ++i)
            for (int j = 1; j <= i; ++j) sum += locus_term(freq, data, l, i, j);
        report_line("L", par.tag) << "\t" << l << "\t" << sum / pairs;
    }
}

void Output::cslocinfo(const Param& par, const LCAParam& lp, const Data& data)
{
    const int K = lp.nclass;
    if (K <= 1) return;
    std::cout << "\n";
    report_line("S", par.tag) << " Class-specific locus variation";
    report_line("S", par.tag) << "\t";
    for (int k = 1; k <= K; ++k) std::cout << "\t" << k;
    for (int l = 1; l <= lp.nloci; ++l) {
        report_line("S", par.tag) << "\t" << l;
        for (int k = 1; k <= K; ++k) {
            double sum = 0.0;
            for (int j = 1; j <= K; ++j)
                if (j != k) sum += locus_term(freq, data, l, j, k);
            std::cout << "\t" << sum / (K - 1);
        }
    }
}

void Output::distance(const Param& par, const LCAParam& lp, const Data& data)
{
    const int K = lp.nclass;
    if (K <= 1) return;
    const int L = lp.nloci;
    // The mean identity of genes of two classes over the loci, summed in
    // locus and code order.
    auto identity = [&](int i, int j) {
        long double sum = 0.0L;
        for (int l = 1; l <= L; ++l)
            for (int a = 3; a <= data.ncode[l - 1]; ++a) sum += freq[l][i][a] * freq[l][j][a];
        return sum / L;
    };
    std::vector<long double> within(static_cast<std::size_t>(K) + 1);
    for (int k = 1; k <= K; ++k) within[static_cast<std::size_t>(k)] = identity(k, k);

    std::cout << "\n";
    report_line("D", par.tag) << " Inter-class Nei genetic distance matrix";
    report_line("D", par.tag) << "\t";
    for (int k = 1; k <= K; ++k) std::cout << "\t" << k;
    for (int i = 1; i <= K; ++i) {
        report_line("D", par.tag) << "\t" << i;
        for (int j = 1; j <= K; ++j) {
            const long double I =
                identity(i, j) / std::sqrt(within[static_cast<std::size_t>(i)] * within[static_cast<std::size_t>(j)]);
            const long double d = -std::log(I);
            // A distance that rounding leaves at or below 0 is 0; one that is
            // not a number is written as it comes.
            std::cout << "\t" << static_cast<double>(d <= 0.0L ? 0.0L : d);
        }
    }
    std::cout << "\n";
}

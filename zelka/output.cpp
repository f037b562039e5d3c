// Output: construction, and the report sections that describe the run and
// its estimates: banner, parameter echo, mixing table, data section,
// estimates and the minimal line.

#include "output.h"

#include <iostream>
#include <string>

#include "cmymath.h"
#include "data.h"
#include "lcaparam.h"
#include "param.h"
#include "version.h"

// The newline leads instead of trailing, so a line stays open for the caller to extend and the
// next report_line call closes it. With section "K" and tag "run1" the stream receives
// "\nK:run1:"; an empty tag leaves "\nK::".
std::ostream& report_line(const char* section, const std::string& tag)
{
    return std::cout << "\n" << section << ":" << tag << ":";
}

Output::Output(const Param& par, const LCAParam& lp)
{
    // The class count must be final by now, because every array below is sized from it once and
    // not resized here.
    const int K = lp.nclass;
    // There is one posterior column per individual, although estimates() reads the columns by
    // genotype unit.
    posterior.setRow(K);
    posterior.setCol(par.nind);
    // All three indices of freq start at 1, unlike the data vectors inside CMatrix, which are
    // counted from 0.
    freq = mymath::nr_3tensor(1, par.nloci, 1, K, 1, par.allele);
    // Cleared, so that no unset cell is ever read (no repeat runs with
    // REPEAT 0).
    for (int l = 1; l <= par.nloci; ++l)
        for (int k = 1; k <= K; ++k)
            for (int a = 1; a <= par.allele; ++a) freq[l][k][a] = 0.0;
    prior.setCol(K);
    // The dimensions are kept because the destructor needs them and lp may have changed by then:
    // distance_run goes from one class to two while its first Output is still alive.
    nloci = par.nloci;
    nclass = K;
    nallele = par.allele;
}

Output::~Output()
{
    // These bounds must equal those of the allocation in the constructor. Copying is deleted in
    // the class, so freq has a single owner and is released once.
    mymath::free_nr_3tensor(freq, 1, nloci, 1, nclass, 1, nallele);
}

namespace {

const char* on_off(bool flag) { return flag ? "ON" : "OFF"; }

// An echo line: "\nO:" TAG ": " LABEL (padded to 27) "= ".
std::ostream& echo(const Param& par, const std::string& label)
{
    std::string padded = label;
    // The resize pads short labels and would also cut a longer one: "title" gains 22 spaces, while
    // a label of 30 characters would lose its last 3.
    padded.resize(27, ' ');
    return report_line("O", par.tag) << " " << padded << "= ";
}

// nadmix1 is stored as a float; the cast drops any fraction, so the echoed count and the class
// boundary in the mixing table agree.
int admix1_count(const LCAParam& lp) { return static_cast<int>(lp.nadmix1); }

}  // namespace

void Output::basic(const Param& par, const LCAParam& lp, const Data& data)
{
    if (par.min) return;
    std::cout << "\nzelka " << zelka_version
              << ": latent class analysis of population structure from multilocus genotypes\n";

    report_line("O", par.tag) << " Parameter details";
    echo(par, "title") << par.title;
    echo(par, "datafile") << par.datafile;
    echo(par, "datafile format") << (par.structure ? "STRUCTURE" : "ZELKA");
    echo(par, "number of individuals") << data.nind;
    echo(par, "number of loci") << data.nloci;
    echo(par, "max number of alleles") << par.allele;
    echo(par, "missing allele value") << par.missing;
    echo(par, "X chromosome value") << par.xchr;
    echo(par, "number of phenotypes") << par.pheno;
    echo(par, "organism type") << (par.haploid ? "Haploid" : "Diploid");
    echo(par, "fix-to-class") << on_off(par.fix2class);
    echo(par, "number of pure classes") << lp.npure;
    echo(par, "number of admix1 classes") << admix1_count(lp);
    echo(par, "admix1 level") << par.a1level;
    echo(par, "number of admix2 classes") << lp.na2pair;
    echo(par, "total number of classes") << lp.nclass;
    echo(par, "group individuals") << on_off(par.group);
    echo(par, "number of E-M repeats") << par.repeat;
    // Reals follow the stream format that get_param sets, fixed with 4 decimals, so a tolerance of
    // 0.00001 is echoed as 0.0000.
    echo(par, "E-M tolerance") << par.tol;
    echo(par, "verbosity level 1") << on_off(par.verbose1);
    echo(par, "verbosity level 2") << on_off(par.verbose2);
    echo(par, "verbosity level 3") << on_off(par.verbose3);
    echo(par, "output tag") << (par.tag.empty() ? "<none>" : par.tag);
    echo(par, "random number seed") << static_cast<long>(par.seed) << "\n";

    // The mixing table: classes by source populations.
    const int Kp = lp.npure;
    const int Ka = admix1_count(lp);
    // The mixing matrix must already be filled by make_admix. Source numbers run on from the pure
    // to the extra sources: npure 3 and nauto 2 give the headings P1 P2 P3 A4 A5.
    report_line("X", par.tag) << "\tCls(N)\tType";
    for (int i = 1; i <= Kp; ++i) std::cout << "\tP" << i;
    for (int i = 1; i <= lp.nauto; ++i) std::cout << "\tA" << Kp + i;
    for (int k = 1; k <= lp.nclass; ++k) {
        // The type follows from the class order alone. With 3 pure and 2 admix1 classes, classes 1
        // to 3 are Pure, 4 and 5 Admix1, and any from 6 on Admix2.
        report_line("C", par.tag) << "\t" << k
                                  << (k <= Kp ? "\tPure" : k <= Kp + Ka ? "\tAdmix1" : "\tAdmix2");
        for (int m = 1; m <= Kp + lp.nauto; ++m) std::cout << "\t" << lp.mix.data[k - 1][m];
    }
    std::cout << "\n";
}

void Output::data(const Param& par, const Data& data)
{
    if (par.min || !par.verbose1) return;

    report_line("X", par.tag) << " Genotypic configuration information";
    for (int u = 1; u <= data.nunit; ++u) {
        report_line("G", par.tag) << " " << u << " N=" << data.weight[u - 1] << "   ";
        for (int l = 1; l <= data.nloci; ++l) {
            // Genotypes hold codes counted from 1, which index this locus's list of original
            // allele values, hence the c1 - 1 below.
            const IntArray& values = data.codeval.data[l - 1];
            const int c1 = data.ucode1.data[u - 1][l - 1];
            const int c2 = data.ucode2.data[u - 1][l - 1];
            // A haploid genotype shows the XCHR value as its second allele and does not look up
            // c2: allele 120 with XCHR -1 prints as 120/-1.
            std::cout << values[c1 - 1] << "/" << (par.haploid ? par.xchr : values[c2 - 1]) << " ";
        }
    }

    std::cout << "\n";
    report_line("X", par.tag) << " Allele frequency information";
    for (int l = 1; l <= data.nloci; ++l) {
        report_line("A", par.tag) << " " << l << "\t";
        // Held as a double so that the division below is not an integer one: 30 of 200 copies
        // prints as 30(0.1500).
        const double copies = data.allele_copies(l);
        for (int j = 1; j <= data.ncode[l - 1]; ++j) {
            // Code 2 gets no entry, while code 1 is listed along with the observed codes from 3
            // up.
            if (j == 2) continue;
            const int count = data.codecount.data[l - 1][j - 1];
            std::cout << "P(" << data.codeval.data[l - 1][j - 1] << ")= " << count << "("
                      << count / copies << ")" << "\t";
        }
    }
    std::cout << "\n";
}

void Output::estimates(const Param& par, const LCAParam& lp, const Data& data)
{
    const int K = lp.nclass;
    // bestLL must already hold the result of the fit. A log likelihood of -1000 with 12 free
    // parameters gives ML 2000 and AIC 2024.
    const long double ml = -2.0L * bestLL;
    const long double aic = 2.0L * lp.npar - 2.0L * bestLL;

    std::cout << "\n";
    report_line("X", par.tag) << " Fit statistics";
    report_line("K", par.tag) << "\tML\t" << static_cast<double>(ml) << "\t";
    report_line("K", par.tag) << "\tN(P)\t" << lp.npar << "\t";
    report_line("K", par.tag) << "\tAIC\t" << static_cast<double>(aic) << "\t";
    report_line("K", par.tag) << "\titer\t" << iterations << "\t";

    std::cout << "\n";
    report_line("X", par.tag) << " Prior latent class probabilities P(C)";
    for (int k = 1; k <= K; ++k) report_line("P", par.tag) << "\t" << k << "\t" << prior[k];
    std::cout << "\n";

    report_line("X", par.tag) << " Posterior class probabilities P(C|R)";
    report_line("X", par.tag) << "\tID\tEst(k)";
    for (int k = 1; k <= K; ++k) std::cout << "\th(" << k << "|R)";
    for (int i = 1; i <= data.nind; ++i) {
        report_line("I", par.tag) << "\t" << data.id[i - 1];
        // The estimated classes are read from lp, not from this object, so the report has to be
        // written before the storage of lp is resized for another model.
        const int c = lp.indclass[i - 1];
        // fix2class is consulted only when the option is on; otherwise 0 selects the plain form. A
        // positive entry puts the class in brackets, and -1 prints [.] in place of a class.
        const int fixed = par.fix2class ? data.fix2class[i - 1] : 0;
        if (fixed == 0)
            std::cout << "\t" << c;
        else if (fixed > 0)
            std::cout << "\t[" << c << "]";
        else if (fixed == -1)
            std::cout << "\t[.]";
        // Posteriors are stored per genotype unit, so individuals that share a unit print the same
        // row of probabilities.
        const int u = data.unit[i - 1];
        for (int k = 1; k <= K; ++k) std::cout << "\t" << posterior.data[k - 1][u];
    }

    std::cout << "\n";
    report_line("X", par.tag) << " Class-specific allele frequencies P(R|C)";
    for (int l = 1; l <= data.nloci; ++l) {
        for (int k = 1; k <= K; ++k) {
            report_line("M", par.tag) << "\tl=" << l << "\tj=" << k;
            // Observed alleles start at code 3. Code a sits at a - 1 in codeval but at a in freq;
            // a locus with no observed allele prints only its l and j labels.
            for (int a = 3; a <= data.ncode[l - 1]; ++a)
                std::cout << "\tp(A=" << data.codeval.data[l - 1][a - 1] << "|j)= " << freq[l][k][a];
        }
        // As the next report line brings its own newline, this one leaves a blank line between
        // loci.
        std::cout << "\n";
    }
    std::cout << "\n";
}

void Output::minimal(const Param& par, const LCAParam& lp)
{
    // These formulas repeat those of estimates() and must change together with them, or the two
    // kinds of run would report different fits.
    const long double ml = -2.0L * bestLL;
    const long double aic = 2.0L * lp.npar - 2.0L * bestLL;
    // This line bypasses report_line, so it has no leading newline or section letter and begins
    // directly with the tag.
    std::cout << par.tag << "\t" << static_cast<double>(ml) << "\t" << lp.npar << "\t"
              << static_cast<double>(aic) << "\n";
}

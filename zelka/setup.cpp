// The model set-up steps that follow the parameter reader: counting the
// genotype file, the class and source numbers (with the limits of the class
// definitions), and the sizing of every array of the data set and model.

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <iostream>
#include <string>

#include "data.h"
#include "error.h"
#include "lca.h"
#include "lcaparam.h"
#include "memory_budget.h"
#include "param.h"
#include "set_up_parts.h"
#include "setup.h"
#include "token_reader.h"

void Param::get_loci_ind(LCAParam& lp, Data& data)
{
    // The lines and fields of the file are counted by the rules of the
    // library's table reader, with the tokenizer that loads the records
    // later, and without storing a value: every non-empty line must hold
    // as many fields as the one before it. A line that differs gets an
    // "\nERROR\n" line at its line end (a last line without one gets none),
    // and after the whole file the run stops.
    // The count also notes where the records start: every line after the
    // header line, or every other one in the diploid STRUCTURE layout.
    const int lines_per_record = structure && !haploid ? 2 : 1;
    RecordStarts& starts = data.record_starts;
    starts = RecordStarts();
    int lines = 0;
    int previous = 0;
    bool unequal = false;
    try {
        TokenReader tokens(datafile);
        starts.file = tokens.identity();
        while (tokens.next_line()) {
            if (lines == INT_MAX) error("Data file " + datafile + " holds too many lines");
            const int record_line = lines - (header ? 1 : 0);
            if (record_line >= 0 && record_line % lines_per_record == 0) starts.note(tokens.line_start());
            const int count = tokens.count_fields();
            ++lines;
            if (lines > 1 && count != previous) {
                if (!tokens.at_end()) std::cout << "\nERROR\n";
                unequal = true;
            }
            previous = count;
        }
    } catch (const DataFileError& e) {
        error(e.what());
    }
    if (unequal) error(datafile + " contains unequal lines.");

    const int fields = previous;
    const int f = fix2class ? 1 : 0;
    const int h = header && lines >= 1 ? 1 : 0;
    const bool two_alleles_per_line = !haploid && !structure;
    const bool two_lines_per_individual = structure && !haploid;

    // Wide enough for any PHENO.
    long long loci = static_cast<long long>(fields) - 1 - pheno - f;
    if (two_alleles_per_line) loci /= 2;
    int individuals = lines - h;
    if (two_lines_per_individual) individuals /= 2;

    if (individuals < 1)
        error("Data file " + datafile + " holds no individual (non-empty lines: " + std::to_string(lines) + ")");
    if (loci < 1)
        error("Data file " + datafile + " holds no locus (fields per line: " + std::to_string(fields) + ")");

    nind = data.nind = individuals;
    nloci = data.nloci = lp.nloci = static_cast<int>(loci);
    nfield = fields;
    lp.nallele = allele;
    lp.level = a1level;
}

namespace {

// Beyond this many admix1 classes the single-precision count is no longer
// exact, and the model could not be stored anyway.
const float max_admix1 = 16777216.0f;

// The number of splits of `level` parts among `sources` sources, the
// binomial coefficient (sources + level - 1 over level), built up factor by
// factor in extended precision: each partial count times the next factor's
// numerator stays below 2^64, and that product divides exactly by the
// denominator, so every step is exact. Stops early once the count is 0 or
// beyond max_admix1. (A count held in single precision would stop growing
// at 2^24, where its spacing exceeds a factor's gain, and be taken for a
// count within the limit.)
long double count_splits(int sources, int level)
{
    if (sources == 1) return 1.0L;  // every factor is exactly 1
    long double n = 1.0L;
    for (int i = 0; i < level && n != 0.0L && n <= max_admix1; ++i)
        n = n * (static_cast<long double>(sources) + i) / (i + 1);
    return n;
}

void check_pairs(const char* keyword, int count, const int* first, const int* second, int sources)
{
    for (int c = 0; c < count; ++c)
        for (int source : {first[c], second[c]})
            if (source < 1 || source > sources)
                error(std::string(keyword) + " source " + std::to_string(source) + " is outside 1.." +
                      std::to_string(sources));
}

}  // namespace

void Param::get_class(LCAParam& lp)
{
    // The limits of the class definitions, checked before anything is sized.
    if (lp.npure < 0) error("CLASS must not be negative");
    if (lp.nauto < 0) error("A1AUTO must not be negative");
    if (lp.a1auto_given && a1level < 1) error("A1LEVEL must be at least 1 with A1AUTO");
    if (allele < 2) error("ALLELE must be at least 2");
    if (allele > LCAParam::MAXALLELE) error("ALLELE must be at most " + std::to_string(LCAParam::MAXALLELE));

    long long classes = lp.npure;
    const long long sources = static_cast<long long>(lp.npure) + lp.nauto;
    if (lp.a1auto_given) {
        const long double n = count_splits(lp.nauto, a1level);
        if (n > max_admix1)
            error("A1AUTO " + std::to_string(lp.nauto) + " with A1LEVEL " + std::to_string(a1level) +
                  " gives too many admixed classes");
        lp.nadmix1 = static_cast<float>(n);  // exact up to the limit
        classes += static_cast<long long>(lp.nadmix1);
    } else {
        lp.nadmix1 = static_cast<float>(lp.na1pair);
    }
    classes += lp.na1pair + lp.na2pair;

    if (classes < 1) error("CLASS 0 leaves the model without a class (A1AUTO of at least 1 is needed)");
    if (classes > INT_MAX || sources > INT_MAX) error("CLASS " + std::to_string(lp.npure) + " gives too many classes");
    check_pairs("A1CLASS", lp.na1pair, lp.a1first, lp.a1second, static_cast<int>(sources));
    check_pairs("A2CLASS", lp.na2pair, lp.a2first, lp.a2second, static_cast<int>(sources));

    lp.nclass = static_cast<int>(classes);
    lp.nsource = static_cast<int>(sources);
    // The level the classes were counted with is the one make_admix walks.
    lp.level = a1level;
}

namespace {

// Rows first, then columns: kept cells keep their values, new ones are 0.
template <typename Table>
void shape(Table& table, int rows, int cols)
{
    table.setRow(rows);
    table.setCol(cols);
}

// The genotype tables, N x L each, sized together: their rows are split
// into parts whose fresh memory is allocated and filled on threads of
// their own. Kept cells keep their values, new ones are 0, as above.
void shape_genotype_tables(std::initializer_list<IntMatrix*> tables, int rows, int cols)
{
    for (IntMatrix* table : tables) {
        table->data.resize(static_cast<std::size_t>(rows));
        table->nrow = rows;
        table->ncol = cols;
    }
    const int parts = set_up_parts(static_cast<double>(rows) * cols * static_cast<double>(tables.size()));
    run_parts(parts, [&](int part) {
        const auto first = static_cast<std::size_t>(part_start(rows, part, parts));
        const auto last = static_cast<std::size_t>(part_start(rows, part + 1, parts));
        for (IntMatrix* table : tables)
            for (std::size_t i = first; i < last; ++i) table->data[i].resize(static_cast<std::size_t>(cols), 0);
    });
}

void shape(CTensor& tensor, int depth, int rows, int cols)
{
    tensor.setDep(depth);
    tensor.setRow(rows);
    tensor.setCol(cols);
}

// Bytes of one row object of the row-list tables (IntMatrix, CMatrix) with
// its heap block header, beside the row's elements.
const double row_overhead = 64.0;

// Refuses a run whose storage would not fit in physical memory, before any
// of it is allocated. The parts follow the sizing below, the report's copy
// of the best fit and the E-M's working set, as the E-M itself sizes it.
void check_storage(const Param& par, const LCAParam& lp)
{
    const double N = par.nind;
    const double L = par.nloci;
    const double A = par.allele;
    const double K = lp.nclass;
    const double P = lp.nsource;

    MemoryBudget budget;
    budget.add("the genotype tables (individuals x loci)", 6.0 * N, L * 4.0 + row_overhead);
    budget.add("the allele code tables (loci x ALLELE)", 2.0 * L, A * 4.0 + row_overhead);
    budget.add("the phenotype table (individuals x PHENO)", N, (par.pheno + 1.0) * 8.0 + row_overhead);
    budget.add("the mixing matrix (classes x sources)", K, (P + 1.0) * 8.0 + row_overhead);
    budget.add("the posteriors (classes x individuals)", 2.0 * K, (N + 1.0) * 8.0 + row_overhead);
    budget.add("the class allele frequencies (loci x classes x ALLELE)", 2.0 * L * K, (A + 1.0) * 8.0 + row_overhead);
    budget.add("the source allele frequencies (loci x sources x ALLELE)", 2.0 * L * P, (A + 1.0) * 8.0 + row_overhead);
    const LCAStorage em = LCA_storage(par, lp);
    budget.add("the E-M's genotype codes (individuals x loci)", 1.0, em.codes);
    budget.add("the E-M's working arrays (" + std::to_string(em.fits) + " fits side by side)", em.fits, em.fit);
    budget.add("the E-M's share coefficients (8 loci x ALLELE, per thread)", em.threads, em.coefficients);
    budget.add("the E-M's other scratch arrays (per thread)", em.threads, em.thread);
    budget.check("CLASS " + std::to_string(lp.npure) + " with " + std::to_string(lp.nclass) + " classes and " +
                 std::to_string(lp.nsource) + " sources, " + std::to_string(par.nind) + " individuals, " +
                 std::to_string(par.nloci) + " loci and ALLELE " + std::to_string(par.allele));
}

}  // namespace

void Param::get_storage(LCAParam& lp, Data& data)
{
    check_storage(*this, lp);

    const int n = nind;
    const int l = nloci;
    const int a = allele;
    const int k = lp.nclass;
    const int p = lp.nsource;
    const auto count = static_cast<std::size_t>(n);

    shape_genotype_tables({&data.allele1, &data.allele2, &data.code1, &data.code2, &data.ucode1, &data.ucode2}, n, l);
    data.id.resize(count);
    data.unit.resize(count);
    data.fix2class.resize(count);
    shape(data.pheno, n, pheno);
    shape(data.codeval, l, a);
    shape(data.codecount, l, a);
    data.ncode.resize(static_cast<std::size_t>(l));
    data.ncopies.resize(static_cast<std::size_t>(l));
    data.weight.resize(count);

    shape(lp.mix, k, p);
    shape(lp.post, k, n);
    lp.indclass.resize(count);
    shape(lp.classfreq, l, k, a);
    shape(lp.sourcefreq, l, p, a);
    shape(lp.numer, l, p, a);
    lp.share.setCol(a);
    lp.prior.setCol(k);
    lp.cweight.setCol(k);
    shape(lp.denom, l, p);
    lp.unitlik.setCol(n);
}

void set_up(Param& par, LCAParam& lp, Data& data, std::istream& parameters)
{
    // Each step relies on the ones before it.
    par.get_param(lp, data, parameters);
    par.get_loci_ind(lp, data);
    par.get_class(lp);
    par.get_storage(lp, data);
    lp.make_admix();
    data.load(par);
    if (par.hwd) data.hw_recode(par);
    data.process(par);
}

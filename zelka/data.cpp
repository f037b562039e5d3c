// The genotype data set: reading the data file in its layouts, the HWD
// recoding, and the allele coding and genotype units.

#include "data.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "error.h"
#include "misc.h"
#include "parse_integer.h"
#include "param.h"
#include "token_reader.h"

namespace {

// Reads the records of the data file, each from the line (or lines) the
// count saw, with messages that name the file, the individual and the
// offending field.
class RecordReader {
public:
    explicit RecordReader(TokenReader& tokens) : tokens_(tokens) {}

    // Moves to the next non-empty line, where a record of the individual
    // starts.
    void start_line(int individual)
    {
        if (!tokens_.next_line()) incomplete(individual);
    }

    std::string_view word(int individual)
    {
        std::string_view field;
        if (!tokens_.next_field(field)) incomplete(individual);
        return field;
    }

    // One whole integer field: the fixed class (locus 0) or an allele of
    // the locus.
    int integer(int individual, int locus)
    {
        const std::string_view field = word(individual);
        int value = 0;
        if (!parse_whole_integer(field, value))
            error("Data file " + tokens_.file() + ": individual " + std::to_string(individual) + ": '" +
                  std::string(field) + "' is not a whole integer (" +
                  (locus == 0 ? std::string("fixed class") : "allele at locus " + std::to_string(locus)) + ")");
        return value;
    }

private:
    // Only a file that changed since it was counted ends a record early.
    [[noreturn]] void incomplete(int individual) const
    {
        const std::string where = tokens_.at_end() ? "" : ": line " + std::to_string(tokens_.line() - 1);
        error("Data file " + tokens_.file() + where + " ends before the record of individual " +
              std::to_string(individual) + " is complete");
    }

    TokenReader& tokens_;
};

}  // namespace

void Data::load(Param& par)
{
    TokenReader tokens(par.datafile);
    if (par.header) tokens.next_line();  // the names line, passed over whole
    RecordReader record(tokens);

    const bool two_lines = par.structure && !par.haploid;
    const bool pairs_on_line = !par.structure && !par.haploid;

    // One line of an individual: ID, fixed class, phenotypes, alleles. The
    // fields beyond them (an odd last allele field of a default diploid
    // line) are passed over with the rest of the line.
    auto read_line = [&](int i, IntArray& first, IntArray* second) {
        const int number = i + 1;
        record.start_line(number);
        id[static_cast<std::size_t>(i)] = std::string(record.word(number));
        if (par.fix2class) fix2class[static_cast<std::size_t>(i)] = record.integer(number, 0);
        for (int k = 0; k < par.pheno; ++k) record.word(number);
        for (int l = 0; l < nloci; ++l) {
            first[static_cast<std::size_t>(l)] = record.integer(number, l + 1);
            if (second) (*second)[static_cast<std::size_t>(l)] = record.integer(number, l + 1);
        }
    };

    for (int i = 0; i < nind; ++i) {
        IntArray& a1 = allele1.data[static_cast<std::size_t>(i)];
        IntArray& a2 = allele2.data[static_cast<std::size_t>(i)];
        read_line(i, a1, pairs_on_line ? &a2 : nullptr);
        if (two_lines) read_line(i, a2, nullptr);
        if (par.haploid) a2 = a1;

        if (par.fix2class && fix2class[static_cast<std::size_t>(i)] == -1) {
            std::fill(a1.begin(), a1.end(), par.missing);
            std::fill(a2.begin(), a2.end(), par.missing);
        }
        for (int l = 0; l < nloci; ++l)
            if (a1[static_cast<std::size_t>(l)] == par.xchr || a2[static_cast<std::size_t>(l)] == par.xchr)
                par.male_x = true;
    }
}

void Data::hw_recode(Param& par)
{
    if (par.male_x) error("Cannot use HWD option w/ male X chr data");
    par.haploid = true;

    // The pair of values first joined to each value at the current locus,
    // with the individual it came from: two different pairs must never join
    // to one value, or two genotypes would be counted as one.
    struct Source {
        int low;
        int high;
        int individual;
    };
    std::unordered_map<int, Source> joined_from;
    auto pair_text = [](int low, int high) { return "(" + int2str(low) + ", " + int2str(high) + ")"; };

    for (int l = 0; l < nloci; ++l) {
        joined_from.clear();
        for (int i = 0; i < nind; ++i) {
            int& a = allele1.data[static_cast<std::size_t>(i)][static_cast<std::size_t>(l)];
            int& b = allele2.data[static_cast<std::size_t>(i)][static_cast<std::size_t>(l)];
            if (a == par.missing || b == par.missing) {
                a = par.missing;
                b = par.xchr;
                continue;
            }
            // The text of the smaller value followed by that of the larger.
            const int low = std::min(a, b);
            const int high = std::max(a, b);
            const std::string joined = int2str(low) + int2str(high);
            int value = 0;
            if (!parse_whole_integer(joined, value))
                error("HWD cannot join alleles " + int2str(a) + " and " + int2str(b) + " of individual " +
                      int2str(i + 1) + " at locus " + int2str(l + 1) + " into one integer");
            if (value == par.missing || value == par.xchr)
                error("HWD joins alleles " + int2str(a) + " and " + int2str(b) + " of individual " + int2str(i + 1) +
                      " (" + id[static_cast<std::size_t>(i)] + ") at locus " + int2str(l + 1) + " into " +
                      int2str(value) + ", the " + (value == par.missing ? "MISSING" : "XCHR") + " value");
            const auto [found, added] = joined_from.emplace(value, Source{low, high, i + 1});
            if (!added && (found->second.low != low || found->second.high != high))
                error("HWD joins the pairs " + pair_text(found->second.low, found->second.high) + " of individual " +
                      int2str(found->second.individual) + " and " + pair_text(low, high) + " of individual " +
                      int2str(i + 1) + " at locus " + int2str(l + 1) + " into the same value " + int2str(value));
            a = value;
            b = par.xchr;
        }
    }
}

int Data::allele_copies(int l) const
{
    int n = 0;
    for (int i = 0; i < nind; ++i) n += code2.data[static_cast<std::size_t>(i)][static_cast<std::size_t>(l - 1)] == 2 ? 1 : 2;
    return n;
}

namespace {

// A hash of an individual's coded multilocus genotype; equal genotypes
// have equal hashes, so only units with the same hash need comparing.
std::uint64_t genotype_hash(const IntArray& c1, const IntArray& c2)
{
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (std::size_t l = 0; l < c1.size(); ++l) {
        const std::uint64_t pair = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(c1[l])) << 32) |
                                   static_cast<std::uint32_t>(c2[l]);
        h ^= pair + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xBF58476D1CE4E5B9ull;
    }
    return h;
}

}  // namespace

void Data::process(const Param& par)
{
    const int missing = par.missing;
    const int xchr = par.xchr;

    // Missing halves, then the X position: a genotype with one missing
    // allele is missing whole; an XCHR value read first moves to second.
    for (int i = 0; i < nind; ++i) {
        IntArray& a1 = allele1.data[static_cast<std::size_t>(i)];
        IntArray& a2 = allele2.data[static_cast<std::size_t>(i)];
        for (int l = 0; l < nloci; ++l) {
            int& a = a1[static_cast<std::size_t>(l)];
            int& b = a2[static_cast<std::size_t>(l)];
            if (a == missing)
                b = missing;
            else if (b == missing)
                a = missing;
            if (a == xchr) {
                a = b;
                b = xchr;
            }
        }
    }

    // Code tables: code 1 the missing value, code 2 the XCHR value.
    for (int l = 0; l < nloci; ++l) {
        IntArray& values = codeval.data[static_cast<std::size_t>(l)];
        IntArray& counts = codecount.data[static_cast<std::size_t>(l)];
        values[0] = missing;
        values[1] = xchr;
        counts[0] = counts[1] = 0;
        ncode[static_cast<std::size_t>(l)] = 2;
    }

    // Codes in order of first appearance: individuals in order, loci in
    // order, the first allele before the second.
    auto code_of = [&](int l, int value) {
        IntArray& values = codeval.data[static_cast<std::size_t>(l)];
        IntArray& counts = codecount.data[static_cast<std::size_t>(l)];
        int& used = ncode[static_cast<std::size_t>(l)];
        for (int c = 0; c < used; ++c)
            if (values[static_cast<std::size_t>(c)] == value) {
                ++counts[static_cast<std::size_t>(c)];
                return c + 1;
            }
        if (used == par.allele) error("Need to specify higher ALLELE count");
        values[static_cast<std::size_t>(used)] = value;
        counts[static_cast<std::size_t>(used)] = 1;
        return ++used;
    };
    for (int i = 0; i < nind; ++i) {
        const IntArray& a1 = allele1.data[static_cast<std::size_t>(i)];
        const IntArray& a2 = allele2.data[static_cast<std::size_t>(i)];
        IntArray& c1 = code1.data[static_cast<std::size_t>(i)];
        IntArray& c2 = code2.data[static_cast<std::size_t>(i)];
        for (int l = 0; l < nloci; ++l) {
            const auto at = static_cast<std::size_t>(l);
            c1[at] = code_of(l, a1[at]);
            c2[at] = code_of(l, a2[at]);
            // The lower code first, unless the second allele is absent.
            if (c2[at] != 2 && c1[at] > c2[at]) std::swap(c1[at], c2[at]);
        }
    }

    // Genotype units, numbered in order of first appearance. With GROUP
    // the units of equal coded genotypes are found through a hash of the
    // genotype and confirmed by comparing the codes.
    std::unordered_map<std::uint64_t, int> first_with_hash;  // hash -> latest unit
    std::vector<int> next_with_hash;                         // per unit: earlier unit, same hash
    nunit = 0;
    for (int i = 0; i < nind; ++i) {
        const IntArray& c1 = code1.data[static_cast<std::size_t>(i)];
        const IntArray& c2 = code2.data[static_cast<std::size_t>(i)];
        int u = 0;
        std::uint64_t hash = 0;
        if (par.group) {
            hash = genotype_hash(c1, c2);
            const auto found = first_with_hash.find(hash);
            for (int v = found == first_with_hash.end() ? 0 : found->second; v != 0;
                 v = next_with_hash[static_cast<std::size_t>(v - 1)])
                if (ucode1.data[static_cast<std::size_t>(v - 1)] == c1 &&
                    ucode2.data[static_cast<std::size_t>(v - 1)] == c2) {
                    u = v;
                    break;
                }
        }
        if (u != 0) {
            ++weight[static_cast<std::size_t>(u - 1)];
        } else {
            u = ++nunit;
            ucode1.data[static_cast<std::size_t>(u - 1)] = c1;
            ucode2.data[static_cast<std::size_t>(u - 1)] = c2;
            weight[static_cast<std::size_t>(u - 1)] = 1;
            if (par.group) {
                int& latest = first_with_hash[hash];
                next_with_hash.push_back(latest);
                latest = u;
            }
        }
        unit[static_cast<std::size_t>(i)] = u;
    }

    // With no observed allele anywhere the model has nothing to estimate.
    if (std::all_of(ncode.begin(), ncode.begin() + nloci, [](int used) { return used <= 2; }))
        error("Data file " + par.datafile + " holds no observed allele at any of its " + std::to_string(nloci) +
              " loci");

    unitclass.resize(static_cast<std::size_t>(nunit), 0);
    for (int i = 0; i < nind; ++i)
        unitclass[static_cast<std::size_t>(unit[static_cast<std::size_t>(i)] - 1)] = fix2class[static_cast<std::size_t>(i)];
}

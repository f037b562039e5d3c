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

// Reads the records of the data file, token by token, with messages that
// name the file, the individual and the offending token.
class RecordReader {
public:
    RecordReader(TokenReader& tokens, const std::string& file) : tokens_(tokens), file_(file) {}

    std::string_view word(int individual)
    {
        std::string_view token;
        if (!tokens_.next(token))
            error("Data file " + file_ + " ends before the record of individual " + std::to_string(individual) +
                  " is complete");
        return token;
    }

    // One whole integer token: the fixed class (locus 0) or an allele of
    // the locus.
    int integer(int individual, int locus)
    {
        const std::string_view token = word(individual);
        int value = 0;
        if (!parse_whole_integer(token, value))
            error("Data file " + file_ + ": individual " + std::to_string(individual) + ": '" + std::string(token) +
                  "' is not a whole integer (" +
                  (locus == 0 ? std::string("fixed class") : "allele at locus " + std::to_string(locus)) + ")");
        return value;
    }

private:
    TokenReader& tokens_;
    const std::string& file_;
};

}  // namespace

void Data::load(Param& par)
{
    TokenReader tokens(par.datafile);
    if (!tokens.is_open()) error("Cannot open data file " + par.datafile);
    if (par.header) tokens.skip_header_line();
    RecordReader record(tokens, par.datafile);

    const bool two_lines = par.structure && !par.haploid;
    const bool pairs_on_line = !par.structure && !par.haploid;
    // A default diploid line may hold one allele field more than the whole
    // loci counted; it is passed over so that the next record starts right.
    const int used = 1 + (par.fix2class ? 1 : 0) + par.pheno + (pairs_on_line ? 2 : 1) * nloci;
    const int extra = std::max(0, par.nfield - used);

    // One line of an individual: ID, fixed class, phenotypes, alleles.
    auto read_line = [&](int i, IntArray& first, IntArray* second) {
        const int number = i + 1;
        id[static_cast<std::size_t>(i)] = std::string(record.word(number));
        if (par.fix2class) fix2class[static_cast<std::size_t>(i)] = record.integer(number, 0);
        for (int k = 0; k < par.pheno; ++k) record.word(number);
        for (int l = 0; l < nloci; ++l) {
            first[static_cast<std::size_t>(l)] = record.integer(number, l + 1);
            if (second) (*second)[static_cast<std::size_t>(l)] = record.integer(number, l + 1);
        }
        for (int k = 0; k < extra; ++k) record.word(number);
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

    for (int i = 0; i < nind; ++i)
        for (int l = 0; l < nloci; ++l) {
            int& a = allele1.data[static_cast<std::size_t>(i)][static_cast<std::size_t>(l)];
            int& b = allele2.data[static_cast<std::size_t>(i)][static_cast<std::size_t>(l)];
            if (a == par.missing || b == par.missing) {
                a = par.missing;
                b = par.xchr;
                continue;
            }
            // The text of the smaller value followed by that of the larger.
            const std::string joined = int2str(std::min(a, b)) + int2str(std::max(a, b));
            int value = 0;
            if (!parse_whole_integer(joined, value))
                error("HWD cannot join alleles " + int2str(a) + " and " + int2str(b) + " of individual " +
                      int2str(i + 1) + " at locus " + int2str(l + 1) + " into one integer");
            a = value;
            b = par.xchr;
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

void Data::process(Param& par)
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

    unitclass.resize(static_cast<std::size_t>(nunit), 0);
    for (int i = 0; i < nind; ++i)
        unitclass[static_cast<std::size_t>(unit[static_cast<std::size_t>(i)] - 1)] = fix2class[static_cast<std::size_t>(i)];
}

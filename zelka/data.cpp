// The genotype data set: reading the data file in its layouts, the HWD
// recoding, and the allele coding and genotype units.

#include "data.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "error.h"
#include "misc.h"
#include "parse_integer.h"
#include "param.h"
#include "set_up_parts.h"
#include "token_reader.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
        int value = 0;
        std::string_view field;
        const TokenReader::Integer found = tokens_.next_integer(value, field);
        if (found != TokenReader::Integer::read) not_integer(found, field, individual, locus);
        return value;
    }

    // The next `count` fields as whole integers into out, which belong to
    // loci 1, 2, ... in turn, `per_locus` fields each.
    void integers(int* out, std::size_t count, int per_locus, int individual)
    {
        TokenReader::Integer found = TokenReader::Integer::read;
        std::string_view field;
        const std::size_t read = tokens_.read_integers(out, count, found, field);
        if (read < count) not_integer(found, field, individual, static_cast<int>(read) / per_locus + 1);
    }

private:
    [[noreturn]] void not_integer(TokenReader::Integer found, std::string_view field, int individual, int locus) const
    {
        if (found == TokenReader::Integer::none) incomplete(individual);
        throw DataFileError("Data file " + tokens_.file() + ": individual " + std::to_string(individual) + ": '" +
                            std::string(field) + "' is not a whole integer (" +
                            (locus == 0 ? std::string("fixed class") : "allele at locus " + std::to_string(locus)) +
                            ")");
    }

    // Only a file that changed since it was counted ends a record early.
    [[noreturn]] void incomplete(int individual) const
    {
        const std::string where = tokens_.at_end() ? "" : ": line " + std::to_string(tokens_.line() - 1);
        throw DataFileError("Data file " + tokens_.file() + where + " ends before the record of individual " +
                            std::to_string(individual) + " is complete");
    }

    TokenReader& tokens_;
};

}  // namespace

void Data::load(Param& par)
{
    const bool two_lines = par.structure && !par.haploid;
    const bool pairs_on_line = !par.structure && !par.haploid;
    const auto loci = static_cast<std::size_t>(nloci);

    // On large data, stretches of individuals are read side by side, each
    // from the start of its first record as the count found it (a start
    // the count kept), when the file is still the one counted. Each
    // stretch's reader and scratch row are made here, on the calling
    // thread, as the coding's tables are (see process).
    struct Stretch {
        std::unique_ptr<TokenReader> tokens;
        std::vector<int> pairs;  // the two alleles of each locus as the line holds them, side by side
    };
    const RecordStarts& starts = record_starts;
    int parts = 1;
    auto first_of = [&](int part) {
        if (part == parts) return nind;
        // The record whose start the count kept, at or before the even split.
        const long long k = part_start(nind, part, parts) / starts.stride;
        return static_cast<int>(k * starts.stride);
    };
    std::vector<Stretch> stretches;
    // Opens the next stretch's reader; false when the file is not the one
    // counted.
    auto open = [&](TokenReader::Position from) {
        stretches.emplace_back();
        stretches.back().tokens = std::make_unique<TokenReader>(par.datafile, from);
        stretches.back().pairs.resize(pairs_on_line ? 2 * loci : 0);
        return stretches.back().tokens->identity() == starts.file;
    };
    try {
        if (open(TokenReader::Position{0, 1}) && starts.records >= nind)
            parts = set_up_parts(static_cast<double>(nind) * nloci);
    } catch (const DataFileError& e) {
        error(e.what());
    }
    for (int part = 1; part < parts; ++part) {
        const int first = first_of(part);
        bool opened = true;
        try {
            if (first == first_of(part + 1))
                stretches.emplace_back();  // no individual: nothing to read
            else
                opened = open(starts.starts[static_cast<std::size_t>(first / starts.stride)]);
        } catch (const DataFileError&) {
            opened = false;
        }
        if (!opened) {
            // Changed since the first was opened, or not to be opened
            // again: front to back.
            parts = 1;
            stretches.resize(1);
        }
    }
    std::vector<char> xchr_read(static_cast<std::size_t>(parts), 0);

    auto read_part = [&](int part) {
        Stretch& stretch = stretches[static_cast<std::size_t>(part)];
        if (!stretch.tokens) return;
        TokenReader& tokens = *stretch.tokens;
        std::vector<int>& pairs = stretch.pairs;
        const int first = first_of(part);
        const int last = first_of(part + 1);
        if (part == 0 && par.header) tokens.next_line();  // the names line, passed over whole
        RecordReader record(tokens);

        // One line of an individual: ID, fixed class, phenotypes, alleles.
        // The fields beyond them (an odd last allele field of a default
        // diploid line) are passed over with the rest of the line.
        auto read_line = [&](int i, IntArray& first_alleles, IntArray* second_alleles) {
            const int number = i + 1;
            record.start_line(number);
            id[static_cast<std::size_t>(i)] = std::string(record.word(number));
            if (par.fix2class) fix2class[static_cast<std::size_t>(i)] = record.integer(number, 0);
            for (int k = 0; k < par.pheno; ++k) record.word(number);
            if (second_alleles) {
                record.integers(pairs.data(), 2 * loci, 2, number);
                for (std::size_t l = 0; l < loci; ++l) {
                    first_alleles[l] = pairs[2 * l];
                    (*second_alleles)[l] = pairs[2 * l + 1];
                }
            } else {
                record.integers(first_alleles.data(), loci, 1, number);
            }
        };

        for (int i = first; i < last; ++i) {
            IntArray& a1 = allele1.data[static_cast<std::size_t>(i)];
            IntArray& a2 = allele2.data[static_cast<std::size_t>(i)];
            read_line(i, a1, pairs_on_line ? &a2 : nullptr);
            if (two_lines) read_line(i, a2, nullptr);
            if (par.haploid) std::copy(a1.begin(), a1.end(), a2.begin());

            if (par.fix2class && fix2class[static_cast<std::size_t>(i)] == -1) {
                std::fill(a1.begin(), a1.end(), par.missing);
                std::fill(a2.begin(), a2.end(), par.missing);
            }
            bool x = false;
            for (std::size_t l = 0; l < loci; ++l) x |= (a1[l] == par.xchr) | (a2[l] == par.xchr);
            if (x) xchr_read[static_cast<std::size_t>(part)] = 1;
        }
    };

    // A stretch that fails hands its message on; the first stretch's that
    // failed is the one a reading front to back meets first.
    try {
        run_parts(parts, read_part);
    } catch (const DataFileError& e) {
        error(e.what());
    }
    stretches.clear();
    if (std::find(xchr_read.begin(), xchr_read.end(), 1) != xchr_read.end()) par.male_x = true;
    record_starts = RecordStarts();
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

// The code tables of every locus for the genotypes of a stretch of
// individuals: the value and the count of each code of locus l at
// l x ALLELE, in flat arrays that a pass over an individual's loci reads
// front to back, and the genotypes whose second allele is absent.
class CodeTables {
public:
    CodeTables(int nloci, int allele, int missing, int xchr)
        : allele_(static_cast<std::size_t>(allele)),
          values_(static_cast<std::size_t>(nloci) * allele_ + 8),
          counts_(values_.size()),
          used_(static_cast<std::size_t>(nloci), 2),
          absent_(static_cast<std::size_t>(nloci), 0)
    {
        // Code 1 the missing value, code 2 the XCHR value.
        for (std::size_t l = 0; l < used_.size(); ++l) {
            values_[l * allele_] = missing;
            values_[l * allele_ + 1] = xchr;
        }
    }

    // The code of `value` at locus l, counted as one more copy read: the
    // code it has, or the next one, given now; 0 when ALLELE codes are in
    // use already (the tables are full then).
    int code(std::size_t l, int value)
    {
        const int* const values = &values_[l * allele_];
        int& used = used_[l];
        int found = find(values, used, value);
        if (found < 0) {
            if (static_cast<std::size_t>(used) == allele_) {
                full_ = true;
                return 0;
            }
            values_[l * allele_ + static_cast<std::size_t>(used)] = value;
            found = used++;
        }
        ++counts_[l * allele_ + static_cast<std::size_t>(found)];
        return found + 1;
    }

    void count_absent(std::size_t l) { ++absent_[l]; }

    // Some locus needed more than ALLELE codes.
    bool full() const { return full_; }

    // Takes in the tables of the individuals that follow: their values in
    // their order of first appearance after the values known here, and
    // their counts. Sets `recode` of the other tables to the code here of
    // each of their codes. False when a locus would need more than ALLELE
    // codes.
    bool take_in(CodeTables& later)
    {
        later.recode_.resize(later.values_.size());
        for (std::size_t l = 0; l < used_.size(); ++l) {
            const std::size_t at = l * allele_;
            for (int c = 0; c < later.used_[l]; ++c) {
                const int value = later.values_[at + static_cast<std::size_t>(c)];
                int found = find(&values_[at], used_[l], value);
                if (found < 0) {
                    if (static_cast<std::size_t>(used_[l]) == allele_) return false;
                    values_[at + static_cast<std::size_t>(used_[l])] = value;
                    found = used_[l]++;
                }
                counts_[at + static_cast<std::size_t>(found)] += later.counts_[at + static_cast<std::size_t>(c)];
                later.recode_[at + static_cast<std::size_t>(c)] = found + 1;
            }
            absent_[l] += later.absent_[l];
        }
        return true;
    }

    // The code in the tables that took these in of code `c` at locus l
    // (the same code for the first stretch of individuals).
    int recoded(std::size_t l, int c) const
    {
        return recode_.empty() ? c : recode_[l * allele_ + static_cast<std::size_t>(c - 1)];
    }

    // Writes the codes in use into the data set's tables; the entries
    // beyond them keep what the sizing gave them. Two copies per
    // individual, one where the second allele is absent.
    void store(Data& data) const
    {
        for (std::size_t l = 0; l < used_.size(); ++l) {
            const auto used = static_cast<std::size_t>(used_[l]);
            std::copy_n(&values_[l * allele_], used, data.codeval.data[l].begin());
            std::copy_n(&counts_[l * allele_], used, data.codecount.data[l].begin());
            data.ncode[l] = used_[l];
            data.ncopies[l] = 2 * data.nind - absent_[l];
        }
    }

private:
    // The index of `value` among the first `used` values, or -1. Where
    // SSE2 is there, codes are compared 4 at a time (the tables hold 8
    // values more than their loci's, so that the last locus's can be read
    // so): up to 8 codes with no branch on which one matches, since data
    // with few alleles per locus matches each of them about as often;
    // more, 4 at a time until one matches.
    static int find(const int* values, int used, int value)
    {
#if defined(__SSE2__)
        const __m128i x = _mm_set1_epi32(value);
        auto matches = [&](int base) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + base));
            return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, x))));
        };
        if (used <= 8) {
            const unsigned found = (matches(0) | matches(4) << 4) & ((1u << used) - 1);
            return found != 0 ? __builtin_ctz(found) : -1;
        }
        for (int base = 0; base < used; base += 4) {
            unsigned found = matches(base);
            if (used - base < 4) found &= (1u << (used - base)) - 1;
            if (found != 0) return base + __builtin_ctz(found);
        }
        return -1;
#else
        for (int c = 0; c < used; ++c)
            if (values[c] == value) return c;
        return -1;
#endif
    }

    std::size_t allele_;
    std::vector<int> values_;
    std::vector<int> counts_;
    std::vector<int> used_;
    std::vector<int> absent_;
    std::vector<int> recode_;  // empty, or set by take_in
    bool full_ = false;
};

// The stretches of individuals that are coded side by side: as many as
// the set-up splits its work on this many genotypes into, but their code
// tables (12 bytes per locus and code) together stay within an eighth of
// one genotype table (4 bytes per genotype).
int coding_parts(int nind, int nloci, int allele)
{
    const double cells = static_cast<double>(nind) * nloci;
    const double most = std::max(1.0, std::floor(nind / (24.0 * allele)));
    return static_cast<int>(std::min<double>(set_up_parts(cells), most));
}

}  // namespace

void Data::process(const Param& par)
{
    const int missing = par.missing;
    const int xchr = par.xchr;
    const auto loci = static_cast<std::size_t>(nloci);

    // 1. Each stretch of individuals, on its own thread: normalise the
    // genotypes and code them in the stretch's own tables, in order of
    // first appearance within it (individuals in order, loci in order, the
    // first allele before the second). The first stretch's codes are those
    // of all individuals already (the others' tables are taken into its
    // own), so it orders each pair and fills the units' rows right away.
    const int parts = coding_parts(nind, nloci, par.allele);
    // Without GROUP every individual is its own unit.
    auto copy_to_unit = [&](int i) {
        if (par.group) return;
        const auto at = static_cast<std::size_t>(i);
        std::copy(code1.data[at].begin(), code1.data[at].end(), ucode1.data[at].begin());
        std::copy(code2.data[at].begin(), code2.data[at].end(), ucode2.data[at].begin());
    };
    auto first_of = [&](int part) { return part_start(nind, part, parts); };
    // The tables are made here, on the calling thread: memory that a
    // stretch's own thread allocated would stay with that thread's free
    // lists once let go, where the E-M's arrays would not find it.
    std::vector<std::unique_ptr<CodeTables>> tables(static_cast<std::size_t>(parts));
    for (auto& t : tables) t = std::make_unique<CodeTables>(nloci, par.allele, missing, xchr);
    run_parts(parts, [&](int part) {
        CodeTables& own = *tables[static_cast<std::size_t>(part)];
        for (int i = first_of(part); i < first_of(part + 1); ++i) {
            IntArray& a1 = allele1.data[static_cast<std::size_t>(i)];
            IntArray& a2 = allele2.data[static_cast<std::size_t>(i)];
            IntArray& c1 = code1.data[static_cast<std::size_t>(i)];
            IntArray& c2 = code2.data[static_cast<std::size_t>(i)];
            for (std::size_t l = 0; l < loci; ++l) {
                // Missing halves, then the X position: a genotype with one
                // missing allele is missing whole; an XCHR value read first
                // moves to second.
                int a = a1[l];
                int b = a2[l];
                const bool gap = a == missing || b == missing;
                a = gap ? missing : a;
                b = gap ? missing : b;
                const bool x_first = a == xchr;
                a = x_first ? b : a;
                b = x_first ? xchr : b;
                if (gap || x_first) {
                    a1[l] = a;
                    a2[l] = b;
                }
                const int first = own.code(l, a);
                const int second = own.code(l, b);
                const bool absent = second == 2;
                if (absent) own.count_absent(l);
                c1[l] = part == 0 && !absent ? std::min(first, second) : first;
                c2[l] = part == 0 && !absent ? std::max(first, second) : second;
            }
            if (part == 0) copy_to_unit(i);
            // A locus beyond ALLELE codes within the stretch is one in all.
            if (own.full()) return;
        }
    });

    // 2. The stretches' tables taken in turn into the first one's: the
    // codes of all individuals in order of first appearance, as one pass
    // over them all gives them.
    bool too_many = std::any_of(tables.begin(), tables.end(), [](const auto& t) { return t->full(); });
    CodeTables& all = *tables[0];
    for (int part = 1; part < parts && !too_many; ++part)
        too_many = !all.take_in(*tables[static_cast<std::size_t>(part)]);
    if (too_many) error("Need to specify higher ALLELE count");
    all.store(*this);

    // 3. Each later stretch again: its codes as all the tables give them,
    // the lower code first unless the second allele is absent.
    run_parts(parts, [&](int part) {
        if (part == 0) return;
        const CodeTables& own = *tables[static_cast<std::size_t>(part)];
        for (int i = first_of(part); i < first_of(part + 1); ++i) {
            IntArray& c1 = code1.data[static_cast<std::size_t>(i)];
            IntArray& c2 = code2.data[static_cast<std::size_t>(i)];
            for (std::size_t l = 0; l < loci; ++l) {
                const int first = own.recoded(l, c1[l]);
                const int second = own.recoded(l, c2[l]);
                const bool absent = second == 2;
                c1[l] = absent ? first : std::min(first, second);
                c2[l] = absent ? second : std::max(first, second);
            }
            copy_to_unit(i);
        }
    });
    tables.clear();

    // With no observed allele anywhere the model has nothing to estimate.
    if (std::all_of(ncode.begin(), ncode.begin() + nloci, [](int used) { return used <= 2; }))
        error("Data file " + par.datafile + " holds no observed allele at any of its " + std::to_string(nloci) +
              " loci");

    // 4. Genotype units, numbered in order of first appearance. With GROUP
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
            if (par.group) {
                std::copy(c1.begin(), c1.end(), ucode1.data[static_cast<std::size_t>(u - 1)].begin());
                std::copy(c2.begin(), c2.end(), ucode2.data[static_cast<std::size_t>(u - 1)].begin());
                int& latest = first_with_hash[hash];
                next_with_hash.push_back(latest);
                latest = u;
            }
            weight[static_cast<std::size_t>(u - 1)] = 1;
        }
        unit[static_cast<std::size_t>(i)] = u;
    }

    unitclass.resize(static_cast<std::size_t>(nunit), 0);
    for (int i = 0; i < nind; ++i)
        unitclass[static_cast<std::size_t>(unit[static_cast<std::size_t>(i)] - 1)] = fix2class[static_cast<std::size_t>(i)];
}

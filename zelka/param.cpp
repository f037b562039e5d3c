// The parameter file: a title line, then keywords with their arguments and
// "#" ... "#" comments, in any order. The model set-up steps of Param are
// in setup.cpp.

#include "param.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <utility>

#include "crandom.h"
#include "error.h"
#include "lcaparam.h"
#include "parse_integer.h"

namespace {

// White-space-separated words of the parameter file. A number is read from
// the start of a word, as a stream conversion reads it: whatever follows the
// number in that word becomes the next word.
class WordReader {
public:
    explicit WordReader(std::istream& in) : in_(in) {}

    // The next word; false when only white space is left.
    bool next(std::string& word)
    {
        if (!rest_.empty()) {
            word = std::move(rest_);
            rest_.clear();
            return true;
        }
        return static_cast<bool>(in_ >> word);
    }

    // Reads an integer argument of `keyword` into value. False (value kept)
    // when the input has ended; fatal when the word holds no number of the
    // type.
    template <typename T>
    bool integer(const std::string& keyword, T& value)
    {
        std::string word;
        if (!next(word)) return false;
        const char* end = parse_leading_integer(word.data(), word.data() + word.size(), value);
        if (end == nullptr) bad_value(word, keyword);
        keep_rest(word, end);
        return true;
    }

    // Reads a floating-point argument of `keyword`: sign, digits with at most
    // one decimal point, then an exponent when digits follow its letter.
    bool real(const std::string& keyword, double& value)
    {
        std::string word;
        if (!next(word)) return false;
        const char* p = word.c_str();
        const char* start = p;
        if (*p == '+' || *p == '-') ++p;
        int digits = 0;
        for (; *p >= '0' && *p <= '9'; ++p) ++digits;
        if (*p == '.')
            for (++p; *p >= '0' && *p <= '9'; ++p) ++digits;
        if (digits == 0) bad_value(word, keyword);
        if (*p == 'e' || *p == 'E') {
            const char* q = p + 1;
            if (*q == '+' || *q == '-') ++q;
            if (*q >= '0' && *q <= '9') {
                while (*q >= '0' && *q <= '9') ++q;
                p = q;
            }
        }
        const std::string number(start, p);
        errno = 0;
        const double parsed = std::strtod(number.c_str(), nullptr);
        if (errno == ERANGE) bad_value(word, keyword);
        value = parsed;
        keep_rest(word, p);
        return true;
    }

private:
    [[noreturn]] static void bad_value(const std::string& word, const std::string& keyword)
    {
        error("Bad value '" + word + "' for " + keyword);
    }

    void keep_rest(const std::string& word, const char* end)
    {
        rest_ = word.substr(static_cast<std::size_t>(end - word.data()));
    }

    std::istream& in_;
    std::string rest_;  // the rest of a word after a number
};

const char* const both_a1_kinds = "Sorry -- cannot use A1CLASS and A1AUTO together...";

// Reads the two source numbers of an A1CLASS or A2CLASS pair and appends
// them; the list holds at most LCAParam::MAXPAIR pairs.
void read_pair(WordReader& words, const std::string& keyword, int& count, int* first, int* second)
{
    int a = 0;
    int b = 0;
    if (!words.integer(keyword, a) || !words.integer(keyword, b)) return;
    if (count >= LCAParam::MAXPAIR)
        error("Too many " + keyword + " pairs: at most " + std::to_string(LCAParam::MAXPAIR) + " can be given");
    first[count] = a;
    second[count] = b;
    ++count;
}

}  // namespace

Param::Param() = default;

void Param::get_param(LCAParam& lp, const Data& /*data*/, std::istream& in)
{
    // The title is the first line, whole; a CR of a CR LF line end is dropped.
    std::getline(in, title);
    if (!title.empty() && title.back() == '\r') title.pop_back();

    // The keywords that only switch an option on, and those that set one
    // integer option of Param.
    const std::pair<const char*, bool Param::*> switches[] = {
        {"STRUCTURE", &Param::structure}, {"HEADER", &Param::header},     {"HAPLOID", &Param::haploid},
        {"HWD", &Param::hwd},             {"ENTROPY", &Param::entropy},   {"LOCINFO", &Param::locinfo},
        {"CSLOCINFO", &Param::cslocinfo}, {"FIX2CLASS", &Param::fix2class}, {"GROUP", &Param::group},
        {"MIN", &Param::min},             {"VERBOSE2", &Param::verbose2}, {"VERBOSE1", &Param::verbose1},
        {"VERBOSE3", &Param::verbose3},   {"DEBUG", &Param::debug},       {"DISTANCE", &Param::distance},
    };
    const std::pair<const char*, int Param::*> counts[] = {
        {"PHENO", &Param::pheno},  {"REPEAT", &Param::repeat},   {"XCHR", &Param::xchr},
        {"MISSING", &Param::missing}, {"A1LEVEL", &Param::a1level}, {"ALLELE", &Param::allele},
    };

    WordReader words(in);
    std::string word;
    while (words.next(word)) {
        if (word == "#") {
            // A comment runs to the next word "#", or to the end of the input.
            while (words.next(word) && word != "#") {
            }
            continue;
        }

        bool matched = false;
        for (const auto& [name, field] : switches)
            if (word == name) {
                this->*field = true;
                matched = true;
            }
        for (const auto& [name, field] : counts)
            if (word == name) {
                words.integer(word, this->*field);
                matched = true;
            }
        if (matched) continue;

        if (word == "RAND") {
            words.integer(word, seed);
        } else if (word == "DATAFILE" || word == "TAG") {
            std::string argument;
            if (words.next(argument)) (word == "TAG" ? tag : datafile) = argument;
        } else if (word == "TOL") {
            words.real(word, tol);
        } else if (word == "CLASS") {
            if (words.integer(word, lp.npure)) lp.class_given = true;
        } else if (word == "A1AUTO") {
            if (lp.a1class_given) error(both_a1_kinds);
            if (words.integer(word, lp.nauto)) lp.a1auto_given = true;
        } else if (word == "A1CLASS") {
            lp.a1class_given = true;
            if (!lp.class_given) error("Must specify pure classes before using A1CLASS.");
            if (lp.a1auto_given) error(both_a1_kinds);
            read_pair(words, word, lp.na1pair, lp.a1first, lp.a1second);
        } else if (word == "A2CLASS") {
            read_pair(words, word, lp.na2pair, lp.a2first, lp.a2second);
        }
        // Any other word is skipped.
    }

    if (group && fix2class) error("Cannot GROUP genotypes and FIX2CLASS simultaneously.");
    // Without these the E-M would never run or never end.
    if (repeat < 1) error("REPEAT must be at least 1");
    if (!(tol > 0.0)) error("TOL must be greater than 0");
    // The counts of the data file are worked out from PHENO, and the codes
    // of a genotype from MISSING and XCHR.
    if (pheno < 0) error("PHENO must not be negative (PHENO " + std::to_string(pheno) + ")");
    if (missing == xchr)
        error("MISSING and XCHR must differ (both " + std::to_string(missing) + ")");
    struct stat status;
    if (stat(datafile.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        error("Data file " + datafile + " is a directory");

    // RAND 0 asks for a seed from the clock; the field stays 0.
    if (seed != 0)
        CRandom::srand(static_cast<unsigned long>(seed));
    else
        CRandom::srand(static_cast<unsigned long>(std::time(nullptr)));

    // Every real number of the report: fixed notation, 4 decimals.
    std::cout.setf(std::ios::fixed, std::ios::floatfield);
    std::cout.setf(std::ios::showpoint);
    std::cout.precision(4);
}

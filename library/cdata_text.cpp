// The data-table text format: CData::import, CData::write, CMatrix::import.
//
// Fields are separated by any character of `delimiters`, lines end at any
// character of `eol`; runs of delimiters and empty lines are skipped. Every
// non-empty line must hold as many fields as the one before it.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>

#include "cdata.h"
#include "cmatrix.h"
#include "error.h"

namespace {

// The value of a field as atof reads it. Plain integers of up to 15 digits,
// the common case of genotype files, are converted directly (the result is
// exact, so it equals atof's); everything else goes to atof.
double field_value(const std::string& field)
{
    const std::size_t n = field.size();
    std::size_t i = (n > 0 && (field[0] == '-' || field[0] == '+')) ? 1 : 0;
    if (n > i && n - i <= 15) {
        long long v = 0;
        std::size_t k = i;
        for (; k < n && field[k] >= '0' && field[k] <= '9'; ++k) v = v * 10 + (field[k] - '0');
        if (k == n) {
            const double d = static_cast<double>(v);
            return field[0] == '-' ? -d : d;
        }
    }
    return std::atof(field.c_str());
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

void CData::import(std::string file)
{
    const std::unique_ptr<std::FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));

    // Each non-empty line becomes a row of the table as soon as it ends (the
    // header line, when there is one, becomes the names), so the file's
    // text is never held whole.
    data.clear();
    StringArray names;
    std::vector<double> line_values;
    std::string current;
    bool field_open = false;
    bool line_has_content = false;
    int count = 0;
    int previous_count = 0;
    int lines = 0;
    bool bad = false;

    auto close_field = [&]() {
        if (header && lines == 0)
            names.push_back(current);
        else
            line_values.push_back(field_value(current));
        ++count;
        current.clear();
        field_open = false;
    };
    auto end_line = [&](bool report) {
        if (field_open) close_field();
        if (!(header && lines == 0)) {
            data.emplace_back(static_cast<int>(line_values.size()));
            CVector& row = data.back();
            for (size_t k = 0; k < line_values.size(); ++k) row[static_cast<int>(k) + 1] = line_values[k];
            line_values.clear();
        }
        ++lines;
        if (lines > 1 && count != previous_count) {
            if (report) std::cout << "\nERROR\n";
            bad = true;
        }
        previous_count = count;
        count = 0;
        line_has_content = false;
    };

    std::array<bool, 256> is_delim{};
    std::array<bool, 256> is_eol{};
    for (const char c : delimiters) is_delim[static_cast<unsigned char>(c)] = true;
    for (const char c : eol) is_eol[static_cast<unsigned char>(c)] = true;

    auto take = [&](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (is_delim[u] && field_open) {
            close_field();
        } else if (is_eol[u] && line_has_content) {
            end_line(true);
        } else if (!is_delim[u] && !is_eol[u]) {
            current += c;
            field_open = true;
            line_has_content = true;
        }
    };

    if (in) {
        // A CR LF pair reads as the LF alone, so files written with DOS line
        // ends count the same as Unix ones; a CR is held back until the next
        // character shows whether it ends such a pair.
        bool held_cr = false;
        std::vector<char> buffer(1 << 20);
        std::size_t got;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0) {
            for (std::size_t k = 0; k < got; ++k) {
                const char c = buffer[k];
                if (held_cr) {
                    held_cr = false;
                    if (c != '\n') take('\r');
                }
                if (c == '\r')
                    held_cr = true;
                else
                    take(c);
            }
        }
        if (held_cr) take('\r');
    }
    // A last line without its line end ends here, without an ERROR line.
    if (line_has_content) end_line(false);

    if (bad) error(file + " contains unequal lines.");

    // With a header but no non-empty line the table has no individuals.
    // Every row read is already in place; sizing keeps the old flags and
    // names and gives new ones their defaults.
    setInd(static_cast<int>(data.size()));
    setVar(previous_count);
    if (header)
        for (int k = 0; k < getVar(); ++k) varname[static_cast<size_t>(k)] = names[static_cast<size_t>(k)];
}

void CData::write(std::string file)
{
    std::ofstream out(file, std::ios::trunc);
    if (!out) return;
    if (header) {
        for (int j = 1; j <= getVar(); ++j) out << "\t" << varname[static_cast<size_t>(j - 1)];
        out << "\n";
    }
    for (int i = 1; i <= nind; ++i) {
        if (indflag[static_cast<size_t>(i - 1)]) {
            const CVector& row = data[static_cast<size_t>(i - 1)];
            for (int j = 1; j <= row.getCol(); ++j)
                if (static_cast<size_t>(j - 1) < varflag.size() && varflag[static_cast<size_t>(j - 1)])
                    out << "\t" << row[j];
        }
        out << "\n";
    }
}

void CMatrix::import(std::string file)
{
    CData table;
    table.import(file);
    copy(table.extractMatrix(1, 1, table.getInd(), table.getVar()));
}

// The data-table text format: CData::import, CData::write, CMatrix::import.
//
// Fields are separated by any character of `delimiters`, lines end at any
// character of `eol`; runs of delimiters and empty lines are skipped. Every
// non-empty line must hold as many fields as the one before it.

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "cdata.h"
#include "cmatrix.h"
#include "error.h"

void CData::import(std::string file)
{
    std::ifstream in(file, std::ios::binary);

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
            line_values.push_back(std::atof(current.c_str()));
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

    if (in) {
        std::istreambuf_iterator<char> it(in), end;
        while (it != end) {
            const char c = *it;
            ++it;
            // A CR LF pair reads as the LF alone, so files written with DOS
            // line ends count the same as Unix ones.
            if (c == '\r' && it != end && *it == '\n') continue;
            const bool is_delim = delimiters.find(c) != std::string::npos;
            const bool is_eol = eol.find(c) != std::string::npos;
            if (is_delim && field_open) {
                close_field();
            } else if (is_eol && line_has_content) {
                end_line(true);
            } else if (!is_delim && !is_eol) {
                current += c;
                field_open = true;
                line_has_content = true;
            }
        }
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

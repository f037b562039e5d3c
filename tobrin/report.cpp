/*
 * Writes the comparison as tab-separated text: the opening, a line per solution, the contingency
 * tables and the coefficient matrices. The functions share no state but the stream, whose number
 * format is set by the opening. That one therefore has to run before any coefficients are written.
 */
#include "report.h"

#include <cmath>
#include <iomanip>

namespace {

const char* const rule = "-------";

// A coefficient in the stream's fixed format; a value that is not a number
// is "nan" whatever its sign bit (0 / 0 has it set on common hardware).
void write_coefficient(std::ostream& out, double v)
{
    if (std::isnan(v)) {
        out << "nan";
    } else {
        out << v;
    }
}

}  // namespace

void write_opening(std::ostream& out, int solutions, int individuals)
{
    out << std::fixed << std::setprecision(4);
    out << "TOBRIN : Compare ZELKA solutions \n";
    out << "\n" << solutions << " solutions and " << individuals << " individuals.\n";
}

void write_class_line(std::ostream& out, const Solution& s)
{
    out << "\tSolution \"" << s.name << "\" has " << s.class_count() << " classes.\n";
}

// The headings show the labels from the input, not the class numbers: labels 7 and 2, met in that
// order, head columns 1 and 2.
void write_table(std::ostream& out, const Solution& rows, const Solution& cols, const IntMatrix& table)
{
    out << "\n" << cols.name << "\t";
    for (const int label : cols.labels) out << label << "\t";
    out << "\n" << rows.name << "\t";
    for (int b = 0; b < cols.class_count(); ++b) out << rule << "\t";
    for (int a = 0; a < rows.class_count(); ++a) {
        out << "\n" << rows.labels[static_cast<std::size_t>(a)] << " |";
        for (const int cell : table.data[static_cast<std::size_t>(a)]) out << "\t" << cell;
    }
    out << "\n";
}

void write_coefficients(std::ostream& out, const char* title, const std::vector<Solution>& solutions,
                        const CMatrix& coefficients)
{
    out << "\n" << title << "\n\t";
    for (const Solution& s : solutions) out << s.name << "\t";
    out << "\n\t";
    for (std::size_t s = 0; s < solutions.size(); ++s) out << rule << "\t";
    for (int r = 1; r <= coefficients.getRow(); ++r) {
        out << "\n" << solutions[static_cast<std::size_t>(r - 1)].name << " |";
        for (int c = 1; c <= coefficients.getCol(); ++c) {
            out << "\t";
            // CMatrix rows are stored from 0 but columns from 1, so cell (1, 1) is data[0][1].
            write_coefficient(out, coefficients.data[static_cast<std::size_t>(r - 1)][c]);
        }
    }
    out << "\n";
}

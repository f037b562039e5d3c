#pragma once
// The comparison program's report on standard output.

#include <ostream>
#include <vector>

#include "cmatrix.h"
#include "intmatrix.h"
#include "solutions.h"

// Sets fixed notation with 4 decimals, then writes the banner and the
// counts line.
void write_opening(std::ostream& out, int solutions, int individuals);
// The line of one solution's class count.
void write_class_line(std::ostream& out, const Solution& s);
// The contingency table of rows (solution i) against cols (solution j).
void write_table(std::ostream& out, const Solution& rows, const Solution& cols, const IntMatrix& table);
// A square matrix of coefficients between the solutions, under its title.
void write_coefficients(std::ostream& out, const char* title, const std::vector<Solution>& solutions,
                        const CMatrix& coefficients);

// Probe cases for the fatal stops of the vector and matrix operators, the
// decomposition and the statistics: each builds operands that do not conform
// (or a matrix the operation refuses) and calls the operator, which should
// end the process before "returned" is written.

#include <iostream>
#include <sstream>
#include <string>

#include "cmatrix.h"
#include "cmymath.h"
#include "cvector.h"
#include "../matrix_values.h"
#include "probe.h"

namespace {

// "1,2;3,4" is the 2 x 2 matrix with rows (1, 2) and (3, 4).
CMatrix parse_matrix(const std::string& text)
{
    Rows rows;
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line, ';')) {
        rows.emplace_back();
        std::stringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) rows.back().push_back(std::stod(cell));
    }
    return matrix(rows);
}

// vector_elementwise FORM OP: FORM is vector, row or col; OP is + - % or /.
template <class V>
void elementwise(const std::string& op)
{
    const V a(3), b(4);
    if (op == "+") a + b;
    if (op == "-") a - b;
    if (op == "%") a % b;
    if (op == "/") a / b;
}

void returned()
{
    std::cout << "returned";
}

const ProbeRegistrar cases[] = {
    {"vector_elementwise",
     [](const ProbeArgs& args) {
         const std::string& form = args.at(0);
         if (form == "vector") elementwise<CVector>(args.at(1));
         if (form == "row") elementwise<CRowVector>(args.at(1));
         if (form == "col") elementwise<CColVector>(args.at(1));
         returned();
     }},
    {"row_times_matrix", [](const ProbeArgs&) { CRowVector(2) * CMatrix(3, 2); returned(); }},
    {"col_times_row", [](const ProbeArgs&) { CColVector(2) * CRowVector(3); returned(); }},
    {"row_times_col", [](const ProbeArgs&) { CRowVector(2) * CColVector(3); returned(); }},
    {"row_stack_row", [](const ProbeArgs&) { CRowVector(2) || CRowVector(3); returned(); }},
    {"col_join_col", [](const ProbeArgs&) { CColVector(2) | CColVector(3); returned(); }},
    {"matrix_add", [](const ProbeArgs&) { CMatrix(2, 2) + CMatrix(2, 3); returned(); }},
    {"matrix_subtract", [](const ProbeArgs&) { CMatrix(2, 2) - CMatrix(3, 2); returned(); }},
    {"matrix_product", [](const ProbeArgs&) { CMatrix(2, 3) * CMatrix(2, 3); returned(); }},
    {"matrix_times_col", [](const ProbeArgs&) { CMatrix(2, 3) * CColVector(2); returned(); }},
    {"matrix_join_matrix", [](const ProbeArgs&) { CMatrix(2, 2) | CMatrix(3, 1); returned(); }},
    {"matrix_stack_matrix", [](const ProbeArgs&) { CMatrix(2, 2) || CMatrix(1, 3); returned(); }},
    {"matrix_join_col", [](const ProbeArgs&) { CMatrix(2, 2) | CColVector(3); returned(); }},
    {"matrix_stack_row", [](const ProbeArgs&) { CMatrix(2, 3) || CRowVector(2); returned(); }},
    {"d2v", [](const ProbeArgs& args) { parse_matrix(args.at(0)).d2v(); returned(); }},
    {"det", [](const ProbeArgs& args) { std::cout << parse_matrix(args.at(0)).det(); }},
    {"inverse", [](const ProbeArgs& args) { parse_matrix(args.at(0)).inverse(); returned(); }},
    {"trace", [](const ProbeArgs& args) { std::cout << parse_matrix(args.at(0)).trace(); }},
    {"covariance", [](const ProbeArgs&) { mymath::covariance(CColVector(2), CColVector(3)); returned(); }},
    {"correlation", [](const ProbeArgs&) { mymath::correlation(CColVector(3), CColVector(2)); returned(); }},
    // A has 2 columns but b only 1 element: A b cannot be formed.
    {"linear_hypothesis",
     [](const ProbeArgs&) {
         CColVector b(1), c(1);
         CMatrix v(1, 1), a(1, 2);
         mymath::linear_hypothesis(b, v, a, c);
         returned();
     }},
    // S has a zero row, which the determinant's decomposition refuses.
    {"normden",
     [](const ProbeArgs&) {
         CColVector x(2), mu(2);
         CMatrix s = parse_matrix("1,1;0,0");
         mymath::normden(x, mu, s);
         returned();
     }},
};

}  // namespace

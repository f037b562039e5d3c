#pragma once
// CData, the library's data table: individuals in rows, variables in
// columns, every value a double, with inclusion flags per individual and per
// variable and a name per variable. Read from and written to delimited text
// files (cdata_text.cpp).

#include <string>
#include <vector>

#include "cmatrix.h"
#include "cvector.h"

// Variable names of a table.
class StringArray : public std::vector<std::string> {
public:
    using std::vector<std::string>::vector;
};

// 0/1 inclusion flags of a table.
class BoolArray : public std::vector<char> {
public:
    using std::vector<char>::vector;
};

class CData {
public:
    CData();
    CData(int n, int m);
    ~CData();

    // Individuals: appended rows are default vectors (two zeros); new
    // flags are 0 (excluded).
    void setInd(int n);
    int getInd() const { return nind; }
    // Variables: every row, the names and the variable flags take m entries.
    void setVar(int m);
    // Length of row 1; 0 without individuals.
    int getVar() const { return nind > 0 ? data[0].getCol() : 0; }

    void include(int i);
    void exclude(int i);
    void include_all();
    void exclude_all();
    // Per-variable flags (analysis program's build).
    void include_var(int j);
    void exclude_var(int j);
    void include_all_var();
    void exclude_all_var();

    void display();
    CMatrix extractMatrix(int r1, int c1, int r2, int c2);
    CRowVector extractInd(int i);
    CColVector extractVar(int j);
    CColVector extractVarIf(int j);

    // Reads the named delimited text file into the table, sized to it.
    void import(std::string file);
    // Writes the included individuals' included variables to the file.
    void write(std::string file);

    bool header = false;
    std::string delimiters;
    std::string eol;
    static std::string missing;

private:
    std::vector<CVector> data;
    BoolArray indflag;
    BoolArray varflag;
    StringArray varname;
    int nind = 0;
};

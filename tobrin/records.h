#pragma once
// The input of the comparison program: records of a solution name and an
// integer class label, read from white-space separated tokens.

#include <istream>
#include <string>
#include <vector>

// Every record of the input, in input order: record r (counted from 1) is
// names[r - 1] with labels[r - 1].
struct Records {
    std::vector<std::string> names;
    std::vector<int> labels;
};

// Reads the whole stream as tokens separated by white space (blanks, tabs,
// LF, CR and the other space characters) taken in pairs: a name, then a
// label, one whole decimal token with an optional sign that fits an int.
// Input without records, a label that is not such a token and a last name
// without a label are fatal errors.
Records read_records(std::istream& in);

#pragma once
// Calls any entry point of the distribution library by its short name, with
// its quantities in an array, for the table-driven tests.

#include <array>
#include <stdexcept>
#include <string>

#include "xtra_dcdflib.h"

// The quantities after `which`, in argument order (unused slots at the end).
using Quantities = std::array<double, 6>;

struct EntryResult {
    int status = 99;    // 99: not written
    double bound = -99; // -99: not written
    Quantities v{};
};

// Distribution names: bet bin chi chn f fnc gam nbn nor poi t.
inline EntryResult call_entry(const std::string& dist, int which, Quantities v)
{
    EntryResult r;
    r.v = v;
    double* a = r.v.data();
    int* st = &r.status;
    double* bd = &r.bound;
    if (dist == "bet")
        cdfbet(&which, &a[0], &a[1], &a[2], &a[3], &a[4], &a[5], st, bd);
    else if (dist == "bin")
        cdfbin(&which, &a[0], &a[1], &a[2], &a[3], &a[4], &a[5], st, bd);
    else if (dist == "chi")
        cdfchi(&which, &a[0], &a[1], &a[2], &a[3], st, bd);
    else if (dist == "chn")
        cdfchn(&which, &a[0], &a[1], &a[2], &a[3], &a[4], st, bd);
    else if (dist == "f")
        cdff(&which, &a[0], &a[1], &a[2], &a[3], &a[4], st, bd);
    else if (dist == "fnc")
        cdffnc(&which, &a[0], &a[1], &a[2], &a[3], &a[4], &a[5], st, bd);
    else if (dist == "gam")
        cdfgam(&which, &a[0], &a[1], &a[2], &a[3], &a[4], st, bd);
    else if (dist == "nbn")
        cdfnbn(&which, &a[0], &a[1], &a[2], &a[3], &a[4], &a[5], st, bd);
    else if (dist == "nor")
        cdfnor(&which, &a[0], &a[1], &a[2], &a[3], &a[4], st, bd);
    else if (dist == "poi")
        cdfpoi(&which, &a[0], &a[1], &a[2], &a[3], st, bd);
    else if (dist == "t")
        cdft(&which, &a[0], &a[1], &a[2], &a[3], st, bd);
    else
        throw std::invalid_argument("no entry point " + dist);
    return r;
}

// The largest legal `which` of each entry point.
inline int largest_which(const std::string& dist)
{
    if (dist == "chi" || dist == "poi" || dist == "t")
        return 3;
    if (dist == "fnc")
        return 5;
    return 4;
}

#pragma once
// The driver's set-up sequence, in its fixed order: the parameter file, the
// count of the genotype file, the class numbers, the storage, the mixing
// matrix, then reading, recoding (HWD) and coding the genotypes.

#include <iostream>

class Param;
class LCAParam;
class Data;

void set_up(Param& par, LCAParam& lp, Data& data, std::istream& parameters = std::cin);

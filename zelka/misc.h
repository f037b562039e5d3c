#pragma once
// Integer-to-text and Gray-code utilities.

#include <string>

// The plain decimal text of n.
std::string int2str(int n);
// is >= 0: the Gray code of n; is < 0: the number whose Gray code is n.
unsigned long graycode(unsigned long n, int is);

#pragma once
// Integer-to-text, text-to-integer and Gray-code utilities.

#include <charconv>
#include <string>

// The plain decimal text of n.
std::string int2str(int n);
// is >= 0: the Gray code of n; is < 0: the number whose Gray code is n.
unsigned long graycode(unsigned long n, int is);

// Reads an integer of type T from the start of [first, last) as a stream
// conversion does: an optional sign, then decimal digits. Returns the end
// of the number, or nullptr when the text holds no number there or one
// beyond the range of T (value is then unchanged).
template <typename T>
const char* parse_leading_integer(const char* first, const char* last, T& value)
{
    // A stream conversion takes a leading plus sign; from_chars does not.
    if (last - first >= 2 && *first == '+' && first[1] >= '0' && first[1] <= '9') ++first;
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() ? result.ptr : nullptr;
}

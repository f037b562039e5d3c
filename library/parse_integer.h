#pragma once
// Reading integers from text the way a stream conversion does: an optional
// sign, then decimal digits, within the range of the type.

#include <charconv>
#include <string_view>

// Reads an integer of type T from the start of [first, last). Returns the
// end of the number, or nullptr when the text holds no number there or one
// beyond the range of T (value is then unchanged).
template <typename T>
const char* parse_leading_integer(const char* first, const char* last, T& value)
{
    // A stream conversion takes a leading plus sign; from_chars does not.
    if (last - first >= 2 && *first == '+' && first[1] >= '0' && first[1] <= '9') ++first;
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() ? result.ptr : nullptr;
}

// True when the whole text is one such integer, which is read into value.
template <typename T>
bool parse_whole_integer(std::string_view text, T& value)
{
    const char* last = text.data() + text.size();
    return !text.empty() && parse_leading_integer(text.data(), last, value) == last;
}

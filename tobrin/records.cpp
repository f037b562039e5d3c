#include "records.h"

#include <climits>
#include <cstddef>
#include <iterator>
#include <optional>

#include "error.h"

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Splits text into its runs of non-space characters.
class Tokens {
public:
    explicit Tokens(const std::string& text) : text_(text) {}

    // The next token, or nothing at the end of the text.
    std::optional<std::string> next()
    {
        while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
        if (pos_ == text_.size()) return std::nullopt;
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !is_space(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }

private:
    const std::string& text_;
    std::size_t pos_ = 0;
};

// The value of a token made of an optional sign and at least one decimal
// digit, nothing else, within the range of an int; nothing otherwise.
std::optional<int> parse_label(const std::string& token)
{
    std::size_t i = 0;
    const bool negative = !token.empty() && token[0] == '-';
    if (!token.empty() && (token[0] == '-' || token[0] == '+')) i = 1;
    if (i == token.size()) return std::nullopt;
    // Accumulates the magnitude; the bound leaves room for INT_MIN.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long magnitude = 0;
    for (; i < token.size(); ++i) {
        const char c = token[i];
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) return std::nullopt;
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

}  // namespace

Records read_records(std::istream& in)
{
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Tokens tokens(text);
    Records records;
    while (const auto name = tokens.next()) {
        const std::string number = std::to_string(records.names.size() + 1);
        const auto token = tokens.next();
        if (!token) error("Record " + number + " has no label.");
        const auto label = parse_label(*token);
        if (!label) {
            error("Record " + number + " has label \"" + *token +
                  "\", which is not a whole 32-bit integer.");
        }
        records.names.push_back(*name);
        records.labels.push_back(*label);
    }
    if (records.names.empty()) error("No solutions in input.");
    return records;
}

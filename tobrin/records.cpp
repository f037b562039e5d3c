#include "records.h"

#include <cstddef>
#include <iterator>
#include <optional>

#include "error.h"
#include "parse_integer.h"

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
    int value = 0;
    if (!parse_whole_integer(token, value)) return std::nullopt;
    return value;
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

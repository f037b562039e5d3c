#pragma once
// TokenReader: the lines and fields of the genotype data file, the one
// tokenizer of both readings of it (the count of lines and fields, and the
// loading of the records), so that both see the same lines and fields.
//
// Fields are separated by blanks, tabs and commas; a line ends at LF, CR LF
// or a lone CR. A line without a field is empty and is passed over. Every
// other character belongs to a field, except NUL, which no text file holds:
// it stops the run with a message naming the file and line, as does a field
// longer than max_field_length. The file is read through a fixed buffer, so
// that it is never held whole nor split into one string per field.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TokenReader {
public:
    // Longer fields are refused: no genotype file holds one.
    static constexpr std::size_t max_field_length = std::size_t{1} << 20;

    // Opens the file; stops the run when it cannot be opened or is not a
    // regular file (a directory, a device, a pipe: the file is read twice).
    explicit TokenReader(const std::string& file);
    ~TokenReader();
    TokenReader(const TokenReader&) = delete;
    TokenReader& operator=(const TokenReader&) = delete;

    // Moves to the next non-empty line, passing over what is left of the
    // current one. False at the end of the file.
    bool next_line();

    // The next field of the current line. The view stays valid until the
    // next call. False once the line has ended (and before the first line).
    // The common case, a field that ends within the buffer, is inline.
    bool next_field(std::string_view& field)
    {
        if (!in_line_) return false;
        std::size_t p = pos_;
        while (p < end_ && kind(buf_[p]) == separator) ++p;
        pos_ = p;
        if (p < end_ && kind(buf_[p]) == field_char) {
            while (p < end_ && kind(buf_[p]) == field_char) ++p;
            if (p < end_ && p - pos_ <= max_field_length) {
                field = std::string_view(buf_.data() + pos_, p - pos_);
                pos_ = p;
                return true;
            }
        }
        return next_field_slow(field);
    }

    // The number of the current line in the file, counting every line end
    // (empty lines too) from line 1.
    long long line() const { return line_; }

    // True when the file has ended; right after the fields of a line, true
    // when that line had no line end.
    bool at_end() const { return at_end_; }

    const std::string& file() const { return file_; }

private:
    enum Kind : unsigned char { field_char, separator, line_feed, carriage_return, nul };
    static const std::array<unsigned char, 256> kinds;
    static Kind kind(char c) { return static_cast<Kind>(kinds[static_cast<unsigned char>(c)]); }

    enum class Stop { field, line_end, file_end };

    // next_field where the buffer ends, or the line, or the field is long.
    bool next_field_slow(std::string_view& field);

    // Passes over separators; consumes a line end. Tells what it stopped at.
    Stop skip_separators();
    // Keeps the unread characters from `keep` on, moves them to the front
    // and appends what the file has next. False when nothing was added.
    bool refill(std::size_t keep);
    [[noreturn]] void fail(const std::string& what) const;

    std::string file_;
    int fd_ = -1;
    std::vector<char> buf_;
    std::size_t pos_ = 0;  // next unread character
    std::size_t end_ = 0;  // end of the characters read
    long long line_ = 1;
    bool in_line_ = false;  // the current line may hold more fields
    bool at_end_ = false;
};

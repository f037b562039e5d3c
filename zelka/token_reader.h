#pragma once
// TokenReader: the lines and fields of the genotype data file, the one
// tokenizer of both readings of it (the count of lines and fields, and the
// loading of the records), so that both see the same lines and fields.
//
// Fields are separated by blanks, tabs and commas; a line ends at LF, CR LF
// or a lone CR. A line without a field is empty and is passed over. Every
// other character belongs to a field, except NUL, which no text file holds:
// it ends the reading with a message naming the file and line (the fatal
// error of the run), as does a field longer than max_field_length. The
// file is read in large blocks into one buffer, so that it is never held
// whole nor split into one string per field: fields are counted, read as
// integers or handed out as views in place.
//
// The buffer always holds a NUL just after the characters read. A scan over
// field characters or separators therefore needs no bound: it stops at that
// NUL, and only there (or at a line end or a NUL of the file) does the
// reader look further.

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// What stops the reading of the data file: the whole message of the fatal
// error it ends in. The reader throws it, so that a reading on a thread of
// its own hands it to the thread that ends the run.
class DataFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TokenReader {
public:
    // Longer fields are refused: no genotype file holds one.
    static constexpr std::size_t max_field_length = std::size_t{1} << 20;
    // The characters read from the file at a time.
    static constexpr std::size_t block_size = std::size_t{1} << 20;

    // A place in the file: the offset of a character and the number of its
    // line.
    struct Position {
        long long offset = 0;
        long long line = 1;
    };

    // What tells one state of a file from another: a file that keeps all
    // of these is taken to hold what it held.
    struct Identity {
        unsigned long long device = 0;
        unsigned long long inode = 0;
        long long size = 0;
        long long modified_s = 0;
        long long modified_ns = 0;
        bool operator==(const Identity& o) const
        {
            return device == o.device && inode == o.inode && size == o.size && modified_s == o.modified_s &&
                   modified_ns == o.modified_ns;
        }
    };

    // Opens the file to read it from `from`, the start of a line (or the
    // start of the file); fails when it cannot be opened or is not a
    // regular file (a directory, a device, a pipe: the file is read twice).
    // Every failure of the reader throws DataFileError.
    TokenReader(const std::string& file, Position from);
    explicit TokenReader(const std::string& file) : TokenReader(file, Position{0, 1}) {}
    TokenReader(const TokenReader&) = delete;
    TokenReader& operator=(const TokenReader&) = delete;

    // The identity of the file as it was opened.
    const Identity& identity() const { return identity_; }

    // Right after next_line: where the line's first field starts.
    Position line_start() const { return {file_offset_ + static_cast<long long>(pos_), line_}; }
    // Moves to the next non-empty line, passing over what is left of the
    // current one. False at the end of the file.
    bool next_line();

    // The next field of the current line. The view stays valid until the
    // next call. False once the line has ended (and before the first line).
    // The common case, a field that ends within the buffer, is inline.
    bool next_field(std::string_view& field)
    {
        if (!in_line_) return false;
        const char* const b = buf_.data();
        std::size_t p = pos_;
        while (kind(b[p]) == separator) ++p;
        std::size_t q = p;
        while (kind(b[q]) == field_char) ++q;
        if (q != p && q != end_ && q - p <= max_field_length) {
            field = std::string_view(b + p, q - p);
            pos_ = q;
            return true;
        }
        pos_ = p;
        return next_field_slow(field);
    }

    // What next_integer found.
    enum class Integer {
        read,         // a field that is one whole integer (the value)
        not_integer,  // a field that is not (the field)
        none,         // no field: the line has ended
    };

    // The next field of the current line read as a whole integer in the
    // way of parse_whole_integer: an optional sign and decimal digits
    // within the range of int, nothing else.
    Integer next_integer(int& value, std::string_view& field);

    // Reads the next `count` fields of the current line as next_integer
    // does into out[0 .. count - 1], in place while they end within the
    // buffer (up to nine digits: the common case). Returns how many it
    // read: fewer when it met a field that is not a whole integer, or the
    // line's end; `found` and `field` then tell what next_integer would
    // have told of that field.
    std::size_t read_integers(int* out, std::size_t count, Integer& found, std::string_view& field);

    // Counts the fields left on the current line without handing them
    // out, and ends the line. 0 once the line has ended.
    int count_fields();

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
    Integer next_integer_slow(int& value, std::string_view& field);

    // Passes over separators; consumes a line end. Tells what it stopped at.
    Stop skip_separators();
    // Consumes the line end at pos_ (LF, CR LF or a lone CR).
    void end_line();
    // Keeps the unread characters from `keep` on, moves them to the front
    // and appends what the file has next. False when nothing was added.
    bool refill(std::size_t keep);
    [[noreturn]] void fail(const std::string& what) const;
    [[noreturn]] void fail_long_field() const;

    // The open file, closed with the reader.
    struct Descriptor {
        int fd = -1;
        Descriptor() = default;
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;
        ~Descriptor();
    };

    std::string file_;
    Descriptor fd_;
    Identity identity_;
    long long file_offset_ = 0;  // the offset in the file of buf_[0]
    std::vector<char> buf_;    // the characters read, then the NUL that ends them
    std::size_t capacity_ = 0;  // characters the buffer holds, that NUL aside
    std::size_t pos_ = 0;  // next unread character
    std::size_t end_ = 0;  // end of the characters read: buf_[end_] is NUL
    long long line_ = 1;
    bool in_line_ = false;  // the current line may hold more fields
    bool at_end_ = false;
};

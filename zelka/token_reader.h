#pragma once
// TokenReader: the white-space-separated tokens of a text file, read through
// a fixed buffer so that large genotype files are neither held whole nor
// split into one string per token.

#include <cstddef>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

class TokenReader {
public:
    explicit TokenReader(const std::string& file);

    bool is_open() const { return open_; }

    // The next token (blanks, tabs, line ends, vertical tabs and form feeds
    // separate tokens; a CR of a CR LF line end is a separator too). The
    // view stays valid until the next call. False at the end of the file.
    bool next(std::string_view& token);

    // Skips the first line that holds more than blanks, tabs and commas (a
    // header line), however long, together with its line end.
    void skip_header_line();

private:
    // Keeps the unread characters from `keep` on, moves them to the front
    // and appends what the file has next. False when nothing was added.
    bool refill(std::size_t keep);

    std::ifstream in_;
    bool open_ = false;
    std::vector<char> buf_;
    std::size_t pos_ = 0;  // next unread character
    std::size_t end_ = 0;  // end of the characters read
};

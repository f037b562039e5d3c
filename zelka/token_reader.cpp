#include "token_reader.h"

#include <cstring>

namespace {

const std::size_t initial_buffer = std::size_t{1} << 20;

bool is_separator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

TokenReader::TokenReader(const std::string& file) : in_(file, std::ios::binary), open_(static_cast<bool>(in_))
{
    buf_.resize(initial_buffer);
}

bool TokenReader::refill(std::size_t keep)
{
    const std::size_t kept = end_ - keep;
    if (kept > 0 && keep > 0) std::memmove(buf_.data(), buf_.data() + keep, kept);
    pos_ -= keep;
    end_ = kept;
    // A token longer than the whole buffer makes it grow.
    if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);
    if (!in_) return false;
    in_.read(buf_.data() + end_, static_cast<std::streamsize>(buf_.size() - end_));
    const auto got = static_cast<std::size_t>(in_.gcount());
    end_ += got;
    return got > 0;
}

bool TokenReader::next(std::string_view& token)
{
    for (;;) {
        while (pos_ < end_ && is_separator(buf_[pos_])) ++pos_;
        if (pos_ < end_) break;
        if (!refill(pos_)) return false;
    }
    std::size_t start = pos_;
    for (;;) {
        while (pos_ < end_ && !is_separator(buf_[pos_])) ++pos_;
        if (pos_ < end_) break;
        // The token may go on in the part of the file not read yet; the
        // refill moves it to the front of the buffer.
        const bool more = refill(start);
        start = 0;
        if (!more) break;
    }
    token = std::string_view(buf_.data() + start, pos_ - start);
    return true;
}

void TokenReader::skip_header_line()
{
    // Lines the table count skips as empty come before the header line.
    bool in_header = false;
    for (;;) {
        if (pos_ == end_ && !refill(pos_)) return;
        const char c = buf_[pos_++];
        if (c == '\n') {
            if (in_header) return;
        } else if (c != ' ' && c != '\t' && c != ',' && c != '\r') {
            in_header = true;
        }
    }
}

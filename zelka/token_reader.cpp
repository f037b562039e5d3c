#include "token_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "error.h"

namespace {

const std::size_t buffer_size = TokenReader::max_field_length;

}  // namespace

const std::array<unsigned char, 256> TokenReader::kinds = [] {
    std::array<unsigned char, 256> table{};
    table[static_cast<unsigned char>(' ')] = separator;
    table[static_cast<unsigned char>('\t')] = separator;
    table[static_cast<unsigned char>(',')] = separator;
    table[static_cast<unsigned char>('\n')] = line_feed;
    table[static_cast<unsigned char>('\r')] = carriage_return;
    table[0] = nul;
    return table;
}();

TokenReader::TokenReader(const std::string& file) : file_(file)
{
    // Opened without waiting, so that a named pipe without a writer is
    // refused below instead of blocking the run.
    fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) error("Cannot open data file " + file);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) error("Cannot open data file " + file);
    if (S_ISDIR(st.st_mode)) error("Data file " + file + " is a directory");
    // It is read once to count and once to load, which a pipe or a device
    // does not allow (and a device such as /dev/zero never ends).
    if (!S_ISREG(st.st_mode)) error("Data file " + file + " is not a regular file");
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    buf_.resize(buffer_size);
}

TokenReader::~TokenReader()
{
    if (fd_ >= 0) ::close(fd_);
}

void TokenReader::fail(const std::string& what) const
{
    error("Data file " + file_ + ": line " + std::to_string(line_) + " " + what);
}

bool TokenReader::refill(std::size_t keep)
{
    const std::size_t kept = end_ - keep;
    if (kept > 0 && keep > 0) std::memmove(buf_.data(), buf_.data() + keep, kept);
    pos_ -= keep;
    end_ = kept;
    // A field as long as the whole buffer makes it grow (once: longer
    // fields are refused).
    if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);
    for (;;) {
        const ssize_t got = ::read(fd_, buf_.data() + end_, buf_.size() - end_);
        if (got >= 0) {
            end_ += static_cast<std::size_t>(got);
            return got > 0;
        }
        if (errno != EINTR) error("Cannot read data file " + file_ + ": " + std::strerror(errno));
    }
}

TokenReader::Stop TokenReader::skip_separators()
{
    for (;;) {
        while (pos_ < end_ && kind(buf_[pos_]) == separator) ++pos_;
        if (pos_ < end_) break;
        if (!refill(pos_)) return Stop::file_end;
    }
    switch (kind(buf_[pos_])) {
    case line_feed:
        ++pos_;
        ++line_;
        return Stop::line_end;
    case carriage_return:
        // A CR LF pair is one line end, a lone CR another.
        ++pos_;
        if (pos_ == end_) refill(pos_);
        if (pos_ < end_ && buf_[pos_] == '\n') ++pos_;
        ++line_;
        return Stop::line_end;
    case nul:
        fail("holds a NUL character (it is not a text file)");
    default:
        return Stop::field;
    }
}

bool TokenReader::next_field_slow(std::string_view& field)
{
    const Stop stop = skip_separators();
    if (stop != Stop::field) {
        in_line_ = false;
        at_end_ = stop == Stop::file_end;
        return false;
    }
    std::size_t start = pos_;
    for (;;) {
        while (pos_ < end_ && kind(buf_[pos_]) == field_char) ++pos_;
        if (pos_ - start > max_field_length)
            fail("holds a field longer than " + std::to_string(max_field_length) + " characters");
        if (pos_ < end_) break;
        // The field may go on in the part of the file not read yet; the
        // refill moves it to the front of the buffer.
        const bool more = refill(start);
        start = 0;
        if (!more) break;
    }
    field = std::string_view(buf_.data() + start, pos_ - start);
    return true;
}

bool TokenReader::next_line()
{
    std::string_view rest;
    while (next_field(rest)) {
    }
    if (at_end_) return false;
    for (;;) {
        switch (skip_separators()) {
        case Stop::field:
            in_line_ = true;
            return true;
        case Stop::file_end:
            at_end_ = true;
            return false;
        case Stop::line_end:
            break;
        }
    }
}

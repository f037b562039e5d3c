#include "token_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

#include "parse_integer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

TokenReader::Identity identity_from(const struct stat& st)
{
    TokenReader::Identity id;
    id.device = static_cast<unsigned long long>(st.st_dev);
    id.inode = static_cast<unsigned long long>(st.st_ino);
    id.size = static_cast<long long>(st.st_size);
    id.modified_s = static_cast<long long>(st.st_mtim.tv_sec);
    id.modified_ns = static_cast<long long>(st.st_mtim.tv_nsec);
    return id;
}

}  // namespace

TokenReader::Descriptor::~Descriptor()
{
    if (fd >= 0) ::close(fd);
}

TokenReader::TokenReader(const std::string& file, Position from) : file_(file), line_(from.line)
{
    // Opened without waiting, so that a named pipe without a writer is
    // refused below instead of blocking the run.
    fd_.fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_.fd < 0) throw DataFileError("Cannot open data file " + file);
    struct stat st {};
    if (::fstat(fd_.fd, &st) != 0) throw DataFileError("Cannot open data file " + file);
    if (S_ISDIR(st.st_mode)) throw DataFileError("Data file " + file + " is a directory");
    // It is read once to count and once to load, which a pipe or a device
    // does not allow (and a device such as /dev/zero never ends).
    if (!S_ISREG(st.st_mode)) throw DataFileError("Data file " + file + " is not a regular file");
    identity_ = identity_from(st);
    ::fcntl(fd_.fd, F_SETFL, ::fcntl(fd_.fd, F_GETFL) & ~O_NONBLOCK);
    if (from.offset > 0 && ::lseek(fd_.fd, static_cast<off_t>(from.offset), SEEK_SET) < 0)
        throw DataFileError("Cannot read data file " + file + ": " + std::strerror(errno));
    file_offset_ = from.offset;
    // The file is read front to back, once.
    ::posix_fadvise(fd_.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    capacity_ = block_size;
    buf_.assign(capacity_ + 1, '\0');
}

void TokenReader::fail(const std::string& what) const
{
    throw DataFileError("Data file " + file_ + ": line " + std::to_string(line_) + " " + what);
}

void TokenReader::fail_long_field() const
{
    fail("holds a field longer than " + std::to_string(max_field_length) + " characters");
}

bool TokenReader::refill(std::size_t keep)
{
    const std::size_t kept = end_ - keep;
    if (kept > 0 && keep > 0) std::memmove(buf_.data(), buf_.data() + keep, kept);
    pos_ -= keep;
    end_ = kept;
    file_offset_ += static_cast<long long>(keep);
    // A field as long as the whole buffer makes it grow (once: longer
    // fields are refused).
    if (end_ == capacity_) {
        capacity_ *= 2;
        buf_.resize(capacity_ + 1);
    }
    for (;;) {
        const ssize_t got = ::read(fd_.fd, buf_.data() + end_, capacity_ - end_);
        if (got >= 0) {
            end_ += static_cast<std::size_t>(got);
            buf_[end_] = '\0';
            return got > 0;
        }
        if (errno != EINTR) throw DataFileError("Cannot read data file " + file_ + ": " + std::strerror(errno));
    }
}

void TokenReader::end_line()
{
    // A CR LF pair is one line end, a lone CR another.
    const bool cr = kind(buf_[pos_]) == carriage_return;
    ++pos_;
    if (cr) {
        if (pos_ == end_) refill(pos_);
        if (buf_[pos_] == '\n') ++pos_;
    }
    ++line_;
}

TokenReader::Stop TokenReader::skip_separators()
{
    for (;;) {
        while (kind(buf_[pos_]) == separator) ++pos_;
        if (pos_ < end_) break;
        if (!refill(pos_)) return Stop::file_end;
    }
    switch (kind(buf_[pos_])) {
    case line_feed:
    case carriage_return:
        end_line();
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
        while (kind(buf_[pos_]) == field_char) ++pos_;
        if (pos_ - start > max_field_length) fail_long_field();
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

TokenReader::Integer TokenReader::next_integer_slow(int& value, std::string_view& field)
{
    if (!next_field_slow(field)) return Integer::none;
    return parse_whole_integer(field, value) ? Integer::read : Integer::not_integer;
}

namespace {

// The characters that end a field, and the separators among them, as bits
// of masks over the characters up to ',' (all of them lie there).
constexpr std::uint64_t bit(char c) { return std::uint64_t{1} << static_cast<unsigned char>(c); }
constexpr std::uint64_t separator_bits = bit(' ') | bit('\t') | bit(',');
constexpr std::uint64_t field_end_bits = separator_bits | bit('\n') | bit('\r') | bit('\0');

bool in_mask(char c, std::uint64_t mask)
{
    const auto u = static_cast<unsigned char>(c);
    return u <= static_cast<unsigned char>(',') && ((mask >> u) & 1u) != 0;
}

}  // namespace

std::size_t TokenReader::read_integers(int* out, std::size_t count, Integer& found, std::string_view& field)
{
    std::size_t done = 0;
    while (done < count) {
        if (!in_line_) {
            found = Integer::none;
            return done;
        }
        const char* const b = buf_.data();
        const char* const end = b + end_;
        const char* p = b + pos_;
        // In place, as next_integer's inline part reads one.
        for (; done < count; ++done) {
            while (in_mask(*p, separator_bits)) ++p;
            const bool negative = *p == '-';
            const char* q = p + (negative ? 1 : 0);
            const char* const first = q;
            unsigned digit = static_cast<unsigned char>(*q) - unsigned{'0'};
            unsigned magnitude = 0;
            while (digit < 10 && q - first < 9) {
                magnitude = magnitude * 10 + digit;
                digit = static_cast<unsigned char>(*++q) - unsigned{'0'};
            }
            if (q == first || !in_mask(*q, field_end_bits) || q == end) break;
            out[done] = negative ? -static_cast<int>(magnitude) : static_cast<int>(magnitude);
            p = q;
        }
        pos_ = static_cast<std::size_t>(p - b);
        if (done == count) break;
        // The end of the buffer, a line end, a long number or a field that
        // is none: the general way.
        int value = 0;
        found = next_integer_slow(value, field);
        if (found != Integer::read) return done;
        out[done++] = value;
    }
    found = Integer::read;
    return done;
}

TokenReader::Integer TokenReader::next_integer(int& value, std::string_view& field)
{
    Integer found = Integer::read;
    read_integers(&value, 1, found, field);
    return found;
}

namespace {

// The state of a count of fields, carried across blocks of the file.
struct FieldCount {
    long long fields = 0;
    std::size_t run = 0;  // field characters in a row so far: the open field's length
};

#if defined(__SSE2__)
// The set bits of a 16-bit mask (without a library call where the
// processor's own instruction is not assumed).
unsigned bits_set(unsigned x)
{
    x = x - ((x >> 1) & 0x5555u);
    x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
    x = (x + (x >> 4)) & 0x0F0Fu;
    return (x + (x >> 8)) & 0x1Fu;
}

// Counts the fields of whole 16-character chunks from `p` on, as long as a
// chunk holds nothing but field characters and separators; returns where
// it stopped (the chunk with a line end or a NUL, or the last whole chunk
// before `end`). False in `ok` when a field grew longer than `longest`.
const char* count_chunks(const char* p, const char* end, FieldCount& count, std::size_t longest, bool& ok)
{
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    ok = true;
    for (; end - p >= 16; p += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, cr)), _mm_cmpeq_epi8(chunk, zero))));
        if (stops != 0) break;
        const unsigned separators = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(chunk, blank), _mm_cmpeq_epi8(chunk, tab)), _mm_cmpeq_epi8(chunk, comma))));
        const unsigned fields = ~separators & 0xFFFFu;
        // A field starts at a field character after a separator; the
        // chunk's first one continues the open field, if there is one.
        const unsigned before = (fields << 1) | (count.run > 0 ? 1u : 0u);
        count.fields += bits_set(fields & ~before & 0xFFFFu);
        if (fields == 0xFFFFu) {
            count.run += 16;
        } else {
            // The open field ends at the chunk's first separator; the
            // field characters after its last separator open the next.
            const std::size_t head = static_cast<std::size_t>(__builtin_ctz(~fields));
            if (count.run + head > longest) {
                count.run += head;
                ok = false;
                return p;
            }
            count.run = static_cast<std::size_t>(__builtin_clz(separators) - 16);
        }
        if (count.run > longest) {
            ok = false;
            return p;
        }
    }
    return p;
}
#endif

}  // namespace

int TokenReader::count_fields()
{
    if (!in_line_) return 0;
    FieldCount count;
    for (;;) {
        const char* const b = buf_.data();
        const char* p = b + pos_;
#if defined(__SSE2__)
        bool ok = true;
        p = count_chunks(p, b + end_, count, max_field_length, ok);
        if (!ok) fail_long_field();
#endif
        // Character by character up to the line end, a NUL or the end of
        // the buffer.
        Kind k;
        while ((k = kind(*p)) <= separator) {
            if (k == field_char) {
                if (count.run == 0) ++count.fields;
                if (++count.run > max_field_length) fail_long_field();
            } else {
                count.run = 0;
            }
            ++p;
        }
        pos_ = static_cast<std::size_t>(p - b);
        if (k == nul && pos_ == end_) {
            // The end of the buffer: the count goes on in the next block,
            // which needs none of this one.
            if (refill(pos_)) continue;
            in_line_ = false;
            at_end_ = true;
            break;
        }
        if (k == nul) fail("holds a NUL character (it is not a text file)");
        end_line();
        in_line_ = false;
        break;
    }
    if (count.fields > INT_MAX) fail("holds too many fields");
    return static_cast<int>(count.fields);
}

bool TokenReader::next_line()
{
    if (in_line_) count_fields();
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

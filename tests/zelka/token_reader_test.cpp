// The tokenizer of the genotype file, read through its block buffer: every
// way of taking a line's fields (handed out, counted, read as integers)
// against a plain splitter of the whole text, with fields, line ends and
// NUL characters placed across the ends of blocks.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "record_starts.h"
#include "run_program.h"
#include "token_reader.h"

namespace {

const std::size_t B = TokenReader::block_size;

struct Line {
    long long number;  // the line in the file, counting every line end
    std::vector<std::string> fields;
    bool operator==(const Line& o) const { return number == o.number && fields == o.fields; }
};

// The non-empty lines of a text by the rules, split the plain way: fields
// between blanks, tabs and commas; lines ending at LF, CR LF or a lone CR.
std::vector<Line> split(const std::string& text)
{
    std::vector<Line> lines;
    Line line{1, {}};
    std::string field;
    auto close_field = [&] {
        if (!field.empty()) line.fields.push_back(field);
        field.clear();
    };
    auto end_line = [&] {
        close_field();
        if (!line.fields.empty()) lines.push_back(line);
        line = Line{line.number + 1, {}};
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == ',') {
            close_field();
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            end_line();
        } else {
            // The field's characters up to the next separator or line end.
            const std::size_t stop = std::min(text.find_first_of(std::string(" \t,\n\r"), i), text.size());
            field.append(text, i, stop - i);
            i = stop - 1;
        }
    }
    close_field();
    if (!line.fields.empty()) lines.push_back(line);
    return lines;
}

std::string file_with(const std::string& text)
{
    static const std::string dir = make_temp_dir();
    static int serial = 0;
    const std::string path = dir + "/t" + std::to_string(++serial) + ".raw";
    write_file(path, text);
    return path;
}

// Every line's fields as next_field hands them out, from `from` on.
std::vector<Line> fields_handed_out(const std::string& path, TokenReader::Position from = {0, 1})
{
    TokenReader tokens(path, from);
    std::vector<Line> lines;
    std::string_view field;
    while (tokens.next_line()) {
        Line line{tokens.line(), {}};
        while (tokens.next_field(field)) line.fields.emplace_back(field);
        lines.push_back(line);
    }
    return lines;
}

std::vector<Line> fields_counted(const std::string& path)
{
    TokenReader tokens(path);
    std::vector<Line> lines;
    while (tokens.next_line()) {
        Line line{tokens.line(), {}};
        line.fields.resize(static_cast<std::size_t>(tokens.count_fields()));
        lines.push_back(line);
    }
    return lines;
}

// Every field read as an integer where it is one (as text again), or as
// itself where it is not; a line's integers are read in runs of `run`.
std::vector<Line> fields_as_integers(const std::string& path, std::size_t run)
{
    TokenReader tokens(path);
    std::vector<Line> lines;
    std::vector<int> values(run);
    while (tokens.next_line()) {
        Line line{tokens.line(), {}};
        for (;;) {
            TokenReader::Integer found = TokenReader::Integer::read;
            std::string_view field;
            const std::size_t read = tokens.read_integers(values.data(), run, found, field);
            for (std::size_t k = 0; k < read; ++k) line.fields.push_back(std::to_string(values[k]));
            if (found == TokenReader::Integer::none) break;
            if (found == TokenReader::Integer::not_integer) line.fields.emplace_back(field);
        }
        lines.push_back(line);
    }
    return lines;
}

// The plain splitter's lines with every field that is an integer as its
// value reads.
std::vector<Line> as_integers(std::vector<Line> lines)
{
    for (Line& line : lines)
        for (std::string& f : line.fields) {
            std::size_t used = 0;
            const bool number = !f.empty() && (f[0] == '-' || f[0] == '+' || (f[0] >= '0' && f[0] <= '9'));
            try {
                if (!number || (f[0] == '+' && (f.size() < 2 || f[1] < '0' || f[1] > '9'))) continue;
                const long long v = std::stoll(f, &used);
                if (used == f.size() && v >= INT_MIN && v <= INT_MAX) f = std::to_string(v);
            } catch (const std::exception&) {
            }
        }
    return lines;
}

void expect_all_ways(const std::string& text)
{
    const std::string path = file_with(text);
    const std::vector<Line> expected = split(text);
    EXPECT_EQ(fields_handed_out(path), expected);
    std::vector<Line> counted = expected;
    for (Line& line : counted)
        for (std::string& f : line.fields) f.clear();
    EXPECT_EQ(fields_counted(path), counted);
    for (std::size_t run : {1, 3, 1000}) {
        SCOPED_TRACE("integers in runs of " + std::to_string(run));
        EXPECT_EQ(fields_as_integers(path, run), as_integers(expected));
    }
}

// A line of `length` characters, its line end included: one field.
std::string filler(std::size_t length)
{
    return std::string(length - 1, 'f') + "\n";
}

// The message of the failure that reading the file whole by one way
// (0 counted, 1 handed out) ends in; "" when it ends in none.
std::string failure_of(const std::string& path, int way)
{
    try {
        if (way == 0)
            fields_counted(path);
        else
            fields_handed_out(path);
    } catch (const DataFileError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(TokenReader, FieldsAndLineEndsAtEveryPlaceAroundTheEndOfABlock)
{
    // What follows the filler line starts a few characters before the end
    // of the first block, so that each of its parts falls on it in turn.
    const std::string tails[] = {
        "123456 -42 x9\r\n+5 - 0012\n",
        "\r\n\r\n 1,2\t3\r4",
        "  ,\t 99999999999 -2147483648 2147483648\n",
        "ab\rcd\n\nef",
        "1234567890123456789 5",
    };
    for (const std::string& tail : tails)
        for (std::size_t back = 0; back <= 12; ++back) {
            SCOPED_TRACE("tail " + tail + " from " + std::to_string(back) + " before the block's end");
            expect_all_ways(filler(B - back) + tail + filler(40) + tail);
        }
}

TEST(TokenReader, MixedLinesOverManyBlocks)
{
    // Fields of 1 to 40 characters, runs of separators, every kind of line
    // end and empty lines, over more than three blocks: the count passes
    // 16 characters at a time over most of it and one at a time elsewhere.
    unsigned state = 2024;
    auto next = [&](unsigned n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    const std::string chars = "0123456789-+abxyz.";
    const std::string separators = " ,\t";
    const char* const ends[] = {"\n", "\r\n", "\r", "\n\n", " \r\n \n"};
    std::string text;
    while (text.size() < 3 * B + 12345) {
        const unsigned fields = next(60);
        for (unsigned f = 0; f < fields; ++f) {
            const unsigned length = 1 + (next(4) == 0 ? next(40) : next(3));
            for (unsigned k = 0; k < length; ++k) text += chars[next(static_cast<unsigned>(chars.size()))];
            for (unsigned k = 0, n = 1 + next(3); k < n; ++k) text += separators[next(3)];
        }
        text += ends[next(5)];
    }
    expect_all_ways(text);
}

TEST(TokenReader, LongestFieldWhereverItStarts)
{
    // Where a field starts within the 16 characters the count takes at a
    // time changes nothing: the longest field is taken, across the end of
    // a block, and one character more is refused.
    const std::size_t M = TokenReader::max_field_length;
    for (std::size_t lead : {0, 1, 5, 15, 16, 17}) {
        SCOPED_TRACE("field after " + std::to_string(lead) + " characters");
        const std::string before = lead > 3 ? "1 2" + std::string(lead - 3, ' ') : std::string(lead, ' ');
        expect_all_ways("a 1\n" + before + " " + std::string(M, 'L') + " 3\nb 2\n");
        const std::string path = file_with("a 1\n" + before + " " + std::string(M + 1, 'L') + " 3\n");
        for (int way = 0; way < 2; ++way)
            EXPECT_EQ(failure_of(path, way),
                      "Data file " + path + ": line 2 holds a field longer than 1048576 characters");
    }
}

TEST(TokenReader, FailuresNameTheLine)
{
    const std::size_t M = TokenReader::max_field_length;
    const struct {
        const char* name;
        std::string text;
        std::string what;
    } cases[] = {
        {"NUL in a field", std::string("a 1\nb 2\0 3\n", 11), "line 2 holds a NUL character (it is not a text file)"},
        {"NUL after a CR", std::string("a 1\r\0\n", 6), "line 2 holds a NUL character (it is not a text file)"},
        {"NUL first in a block", filler(B) + filler(B) + std::string(1, '\0'),
         "line 3 holds a NUL character (it is not a text file)"},
        {"NUL in a long line", "a" + std::string(100, ' ') + std::string(1, '\0'),
         "line 1 holds a NUL character (it is not a text file)"},
        {"field too long, at the end of the file", "a 1\n\nb " + std::string(M + 1, 'x'),
         "line 3 holds a field longer than 1048576 characters"},
        {"field too long before a NUL on its line", "a " + std::string(M + 1, 'x') + std::string(1, '\0'),
         "line 1 holds a field longer than 1048576 characters"},
        {"field too long across blocks", filler(B - 7) + "b " + std::string(M + 1, 'x') + "\n",
         "line 2 holds a field longer than 1048576 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file_with(c.text);
        for (int way = 0; way < 2; ++way) EXPECT_EQ(failure_of(path, way), "Data file " + path + ": " + c.what);
    }
}

TEST(TokenReader, ReadsFromTheStartOfALine)
{
    // A reader opened where another found a line's first field reads the
    // same lines from there, with the same line numbers.
    const std::string text = filler(B - 3) + "\r\n x 1 2\r\n\n y 3 4\rz 5\n";
    const std::string path = file_with(text);
    std::vector<TokenReader::Position> starts;
    {
        TokenReader tokens(path);
        while (tokens.next_line()) starts.push_back(tokens.line_start());
    }
    const std::vector<Line> all = split(text);
    ASSERT_EQ(starts.size(), all.size());
    for (std::size_t k = 0; k < starts.size(); ++k) {
        EXPECT_EQ(fields_handed_out(path, starts[k]), std::vector<Line>(all.begin() + static_cast<long>(k), all.end()))
            << k;
    }
}

TEST(RecordStarts, KeepsEveryStrideThRecord)
{
    RecordStarts starts;
    const long long n = 5000;
    for (long long r = 0; r < n; ++r) starts.note({r * 10, r + 1});
    EXPECT_EQ(starts.records, n);
    EXPECT_EQ(starts.stride, 8);  // 5000 records in at most 1024 starts
    ASSERT_EQ(starts.starts.size(), static_cast<std::size_t>((n + 7) / 8));
    for (std::size_t k = 0; k < starts.starts.size(); ++k) {
        EXPECT_EQ(starts.starts[k].offset, static_cast<long long>(k) * 8 * 10);
        EXPECT_EQ(starts.starts[k].line, static_cast<long long>(k) * 8 + 1);
    }
}

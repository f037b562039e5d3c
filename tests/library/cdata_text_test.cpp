/*
 * Imports small text files into CData and CMatrix and checks the values, sizes and messages that
 * result. The fixture writes each text to its own temporary file, and the tests compare the table
 * row by row, by its counts or by its printed form. Input that ends the process is imported inside
 * a callable given to stops_with. One test goes the other way and writes a table back to a file.
 */
#include <gtest/gtest.h>

#include <iostream>

#include "cdata.h"
#include "fatal_stop.h"
#include "matrix_values.h"
#include "run_program.h"

namespace {

class TextTable : public testing::Test {
protected:
    void SetUp() override { dir = make_temp_dir(); }
    std::string file(const std::string& text)
    {
        // The counter gives each call a new name (t0.txt, t1.txt, ...), so a test that loops over
        // several texts does not overwrite its files.
        const std::string path = dir + "/t" + std::to_string(n++) + ".txt";
        write_file(path, text);
        return path;
    }
    static Rows rows(CData& t)
    {
        Rows out;
        // Individuals count from 1; a table without any gives empty Rows.
        for (int i = 1; i <= t.getInd(); ++i) out.push_back(values(t.extractInd(i)));
        return out;
    }
    std::string dir;
    int n = 0;
};
}  // namespace

TEST_F(TextTable, LayoutsThatReadAsTwoByThree)
{
    const char* texts[] = {
        "1 2 3\n4 5 6\n",
        "1 2 3\n4 5 6",                        // no last line end
        "  1  2 3\n\n4,\t5 6 \n   \n",         // leading, doubled and mixed delimiters, blank lines
        "1 2 3\r\n4 5 6\r\n",                  // CR LF line ends
        "\n\n1 2 3\n4 5 6\n\n",
    };
    for (const char* text : texts) {
        CData t;
        testing::internal::CaptureStdout();
        t.import(file(text));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << text;
        EXPECT_EQ(rows(t), (Rows{{1, 2, 3}, {4, 5, 6}})) << text;
    }
}

// A field counts up to the first character that cannot belong to a number, so "3.5abc" gives 3.5.
// With no leading number it gives 0, so the missing mark "." reads the same as a real zero.
TEST_F(TextTable, FieldValuesReadLikeAtof)
{
    CData t;
    t.import(file(". word 3.5abc -2e1 1 2\r3\n"));
    // A lone CR is a field character: "2\r3" reads as 2.
    EXPECT_EQ(rows(t), (Rows{{0, 0, 3.5, -20, 1, 2}}));
}

TEST_F(TextTable, SingleLineWithoutLineEnd)
{
    CData t;
    t.import(file("1 2 3"));
    EXPECT_EQ(rows(t), (Rows{{1, 2, 3}}));
}

TEST_F(TextTable, HeaderNamesTheVariables)
{
    CData t;
    // Must be set before import; otherwise the names would be read as an individual with the
    // values 0 and 0.
    t.header = true;
    t.import(file("a b\n1 2\n"));
    EXPECT_EQ(rows(t), (Rows{{1, 2}}));
    testing::internal::CaptureStdout();
    t.display();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\tF\ta\tb\nInd 1\tX\t1\t2\n");
}

// Names alone create no variables: the count stays 0 until a data line follows.
TEST_F(TextTable, HeaderWithoutRows)
{
    CData names_only;
    names_only.header = true;
    names_only.import(file("a b\n"));
    EXPECT_EQ(names_only.getInd(), 0);
    EXPECT_EQ(names_only.getVar(), 0);

    CData nothing;
    nothing.header = true;
    nothing.import(file("\n  \n"));
    EXPECT_EQ(nothing.getInd(), 0);
    EXPECT_EQ(nothing.getVar(), 0);
}

TEST_F(TextTable, MissingFileReadsAsEmpty)
{
    CData t;
    testing::internal::CaptureStdout();
    t.import(dir + "/does-not-exist.txt");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(t.getInd(), 0);
    EXPECT_EQ(t.getVar(), 0);
}

TEST_F(TextTable, UnequalLinesStop)
{
    struct Case { std::string text; std::string errors; bool header; };
    // In the first case one short line followed by a full one prints two ERROR lines; in the third
    // the short line comes last and prints one. The fourth shows that the header is compared too:
    // three names against two values.
    const Case cases[] = {
        {"1 2 3\n4 5 6\n7 8\n9 10 11\n", "\nERROR\n\nERROR\n", false},
        {"1 2 3\n4 5 6\n7 8", "", false},            // a last line without line end: no ERROR line
        {"1 2 3\r\n4 5\r\n", "\nERROR\n", false},
        {"a b c\n1 2\n", "\nERROR\n", true},
    };
    for (const auto& c : cases) {
        const std::string path = file(c.text);
        const auto import = [&] {
            CData table;
            table.header = c.header;
            table.import(path);
            std::cout << table.getInd() << "x" << table.getVar();
        };
        EXPECT_TRUE(stops_with(import, c.errors + error_line(path + " contains unequal lines."))) << c.text;
    }
}

TEST_F(TextTable, MatrixImport)
{
    CMatrix m;
    m.import(file("1 2\n3 4\n5 6\n"));
    ASSERT_EQ(m.getRow(), 3);
    ASSERT_EQ(m.getCol(), 2);
    // 6 is in the third row and second column, so data counts rows from 0 but columns from 1.
    EXPECT_EQ(m.data[2][2], 6.0);

    // A file without fields stops a matrix import, whereas CData reads it as an empty table.
    const std::string blank = file("\n");
    const auto import = [&] {
        CMatrix empty;
        empty.import(blank);
        std::cout << empty.getRow() << "x" << empty.getCol();
    };
    EXPECT_TRUE(stops_with(import, "Error detected! : Matrix not properly specified\n"));
}

TEST_F(TextTable, WriteKeepsIncludedIndividualsAndVariables)
{
    // The variable flags start excluded, so only the header line and one
    // line end per individual reach the file.
    CData t;
    t.header = true;
    t.import(file("x y\n1 2\n3 4\n"));
    t.include_all();
    const std::string out = dir + "/written.txt";
    t.write(out);
    EXPECT_EQ(read_file(out), "\tx\ty\n\n\n");
}

/*
 * Checks the size, inclusion flags, extraction and printed form of CData tables built in memory.
 * The tests resize or flag a table, then compare its counts or the exact text that display sends
 * to standard output, where X marks an excluded individual. Bad extraction ranges end the process,
 * so they run through stops_with.
 */
#include <gtest/gtest.h>

#include <iostream>

#include "cdata.h"
#include "fatal_stop.h"

TEST(CData, Defaults)
{
    CData t;
    EXPECT_EQ(t.getInd(), 0);
    EXPECT_EQ(t.getVar(), 0);
    EXPECT_FALSE(t.header);
    EXPECT_EQ(t.delimiters, " ,\t");
    EXPECT_EQ(t.eol, "\n");
    EXPECT_EQ(CData::missing, ".");
}

TEST(CData, SizedTableStartsExcluded)
{
    CData t(3, 2);
    EXPECT_EQ(t.getInd(), 3);
    EXPECT_EQ(t.getVar(), 2);
    // The extracted vector has one column per included individual, so a new table yields none.
    EXPECT_EQ(t.extractVarIf(1).getCol(), 0);
    testing::internal::CaptureStdout();
    t.display();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\tF\t\t\nInd 1\tX\t0\t0\nInd 2\tX\t0\t0\nInd 3\tX\t0\t0\n");
    t.include(2);
    testing::internal::CaptureStdout();
    t.display();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\tF\t\t\nInd 1\tX\t0\t0\nInd 2\t\t0\t0\nInd 3\tX\t0\t0\n");
}

TEST(CData, GrowingAndShrinkingIndividuals)
{
    CData t(1, 3);
    t.setInd(2);
    EXPECT_EQ(t.getVar(), 3);
    testing::internal::CaptureStdout();
    t.display();  // the appended row holds two zeros
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\tF\t\t\t\nInd 1\tX\t0\t0\t0\nInd 2\tX\t0\t0\n");
    // The count is already 3, yet this call still pads the short second row to three values.
    t.setVar(3);
    testing::internal::CaptureStdout();
    t.display();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\tF\t\t\t\nInd 1\tX\t0\t0\t0\nInd 2\tX\t0\t0\t0\n");

    t.setInd(0);
    EXPECT_EQ(t.getVar(), 0);
    t.setInd(2);
    EXPECT_EQ(t.getVar(), 2);
}

// The old width is not remembered: a 3 by 4 table cut to no individuals comes back with two
// variables, not four.
TEST(CData, EmptiedTableRegrowsWithDefaultRows)
{
    CData t(3, 4);

    t.setInd(0);
    EXPECT_EQ(t.getVar(), 0);
    t.setInd(2);
    EXPECT_EQ(t.getVar(), 2);
}

TEST(CData, ExtractionFollowsTheFlags)
{
    CData t(3, 2);
    t.include(2);
    const CColVector only2 = t.extractVarIf(2);
    EXPECT_EQ(only2.getCol(), 1);
    t.include_all();
    EXPECT_EQ(t.extractVarIf(1).getCol(), 3);
    t.exclude(1);
    EXPECT_EQ(t.extractVarIf(1).getCol(), 2);
    t.exclude_all();
    EXPECT_EQ(t.extractVarIf(1).getCol(), 0);
    // extractVar ignores the flags: all three individuals come back although exclude_all has just
    // run.
    EXPECT_EQ(t.extractVar(1).getCol(), 3);
    const CMatrix one = t.extractMatrix(1, 1, 1, 1);
    EXPECT_EQ(one.getRow(), 1);
    EXPECT_EQ(one.getCol(), 1);
}

TEST(CData, DisplayWithoutVariables)
{
    CData t(2, 0);
    testing::internal::CaptureStdout();
    t.display();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\tF\nInd 1\tX\nInd 2\tX\n");
}

TEST(CData, BadExtractionRangesStop)
{
    // r1, c1 is the first corner and r2, c2 the last, both inclusive and counted from 1. The first
    // case has reversed rows and also asks for variable 3 of 2; its message shows that the
    // reversed order is caught first.
    struct Case { int r1, c1, r2, c2; std::string out; };
    const Case cases[] = {
        {2, 1, 1, 3, "Error detected! : Matrix not properly specified\n"},
        {1, 1, 4, 2, "Error detected! : Matrix block outside the table: rows 1..4 of 3, variables 1..2 of 2\n"},
        {0, 1, 1, 2, "Error detected! : Matrix block outside the table: rows 0..1 of 3, variables 1..2 of 2\n"},
        {1, 2, 1, 3, "Error detected! : Matrix block outside the table: rows 1..1 of 3, variables 2..3 of 2\n"},
    };
    for (const auto& c : cases) {
        const auto extract = [&] {
            CData table(3, 2);
            table.extractMatrix(c.r1, c.c1, c.r2, c.c2);
            // Reached only if extractMatrix comes back; the extra text would then differ from the
            // expected output.
            std::cout << "returned";
        };
        EXPECT_TRUE(stops_with(extract, c.out)) << c.r1 << " " << c.c1 << " " << c.r2 << " " << c.c2;
    }
}

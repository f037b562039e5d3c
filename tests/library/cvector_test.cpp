/*
 * Checks the storage, copying, in-place arithmetic and printing of the vector classes. Contents
 * are read back through values(), which gives a plain std::vector to compare, while direct element
 * access counts from 1. The arithmetic methods overwrite the vector they are called on, so those
 * tests work on copies and keep the source for the next step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

#include "cvector.h"
#include "matrix_values.h"

TEST(CVector, DefaultAndSizedConstruction)
{
    EXPECT_EQ(values(CVector()), (std::vector<double>{0, 0}));
    EXPECT_EQ(values(CVector(3)), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(CVector(0).getCol(), 0);
    EXPECT_EQ(CVector(0).sum(), 0.0);
    EXPECT_EQ(values(CRowVector(4)), (std::vector<double>(4, 0.0)));
    EXPECT_EQ(values(CColVector(1)), (std::vector<double>{0}));
}

TEST(CVector, SetColKeepsAndZeroFills)
{
    CVector v;
    v.load(3, 1.0, 2.0, 3.0);
    // Growing from 3 to 5 keeps the old elements and zeroes the new ones; shrinking afterwards
    // keeps only the leading part.
    v.setCol(5);
    EXPECT_EQ(values(v), (std::vector<double>{1, 2, 3, 0, 0}));
    v.setCol(2);
    EXPECT_EQ(values(v), (std::vector<double>{1, 2}));
    v.load(0);
    EXPECT_EQ(v.getCol(), 0);
}

TEST(CVector, CopiesAreDeep)
{
    CVector a;
    a.load(3, 1.0, 2.0, 3.0);
    CVector b(1);
    b = a;
    CVector c(a);
    // Written after both copies were made: shared storage would show the 9 in b or c.
    a[1] = 9;
    EXPECT_EQ(values(b), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(values(c), (std::vector<double>{1, 2, 3}));
    CVector shorter;
    shorter.load(1, 4.0);
    b.copy(shorter);
    EXPECT_EQ(values(b), (std::vector<double>{4}));
    // Self-assignment must not release or clear the elements before they are read.
    b = b;
    EXPECT_EQ(values(b), (std::vector<double>{4}));
}

TEST(CVector, InPlaceArithmetic)
{
    CVector v;
    v.load(3, -3.0, 4.0, 9.0);
    CVector a = v, b = v;
    a.subtract(2);
    b.add(-2);
    EXPECT_EQ(values(a), values(b));
    EXPECT_EQ(values(a), (std::vector<double>{-5, 2, 7}));

    CVector m = v;
    m.multiply(0);
    EXPECT_TRUE(std::signbit(m[1]));  // -3 * 0 is -0
    EXPECT_EQ(m[2], 0.0);

    CVector p = v;
    p.power(2.0);
    EXPECT_EQ(values(p), (std::vector<double>{9, 16, 81}));

    CVector s = v;
    s.sqrt();
    // The root of -3 is NaN and does not stop the process; the other elements are still computed.
    EXPECT_TRUE(std::isnan(s[1]));
    EXPECT_EQ(s[2], 2.0);
    EXPECT_EQ(s[3], 3.0);

    CVector z = v;
    z.clear();
    EXPECT_EQ(values(z), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(v.sum(), 10.0);
}

TEST(CVector, SumUsesExtendedPrecision)
{
    // 1 + 2^-60 - 1 is 2^-60 in long double and 0 in double.
    CVector v;
    // The exact partial sum needs 61 significant bits, so this holds only where long double has at
    // least that many; double has 53.
    v.load(3, 1.0, std::ldexp(1.0, -60), -1.0);
    EXPECT_EQ(v.sum(), std::ldexp(1.0, -60));
}

TEST(CVector, NegateFlipsSignsAndDropsOrientation)
{
    CColVector c(2);
    c[1] = 0.0;
    c[2] = 2.0;
    const CVector n = c.negate();
    // -0.0 compares equal to 0.0, so only the sign bit can show that the zero was negated.
    EXPECT_TRUE(std::signbit(n[1]));
    EXPECT_EQ(n[2], -2.0);
    static_assert(std::is_same_v<decltype(c.negate()), CVector>);
}

TEST(CVector, Display)
{
    CVector v;
    v.load(2, 1.0, 2.0);
    testing::internal::CaptureStdout();
    v.display();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n[ 1 2 ]");

    CColVector c(2);
    c[1] = 1.0;
    c[2] = 2.0;
    testing::internal::CaptureStdout();
    c.display();
    static_cast<CVector&>(c).display();  // not virtual: the CVector form
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n[ 1 ]\n[ 2 ]\n[ 1 2 ]");

    testing::internal::CaptureStdout();
    // The column form prints one bracketed line per element, so an empty column adds nothing and
    // the single "[ ]" comes from the plain vector.
    CVector(0).display();
    CColVector(0).display();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n[ ]");
}

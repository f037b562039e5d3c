// Machine constants, the small helpers, the stop routine and the elementary
// functions against closed forms and the mpmath table.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "dcdflib_internal.h"
#include "fatal_stop.h"
#include "reference_table.h"

// Pins the scalar building blocks of the library: results that must be exact are compared with
// EXPECT_EQ, computed ones within a tolerance. The elementary functions read gamma.txt, where a
// row holds the argument first and the expected value second, and are reached by function pointer
// through call1. The stop routine goes through stops_with, which checks its output. The tests
// share no state and can run in any order.
TEST(MachineConstants, SpmparByIndex)
{
    struct Case {
        int i;
        double expected;
    };
    // Indexes below 1 act like 1 and those above 3 like 3, which -5, 0 and 42 pin.
    const Case cases[] = {
        {-5, DBL_EPSILON}, {0, DBL_EPSILON}, {1, DBL_EPSILON}, {2, DBL_MIN}, {3, DBL_MAX}, {42, DBL_MAX},
    };
    for (Case c : cases)
        EXPECT_EQ(spmpar(&c.i), c.expected) << "i = " << c.i;
}

TEST(MachineConstants, ExpargBounds)
{
    for (int l : {0, 1, -1, 7}) {
        // Only 0 selects the upper bound; any other value tried gives the lower. The exponents are
        // those of 2^1024, where a double overflows, and 2^-1022, which is DBL_MIN.
        const double expected = l == 0 ? 1024 * 0.69314718055995 * 0.99999 : -1022 * 0.69314718055995 * 0.99999;
        EXPECT_NEAR(exparg(&l), expected, 1e-12) << "l = " << l;
    }
    int zero = 0, one = 1;
    // The bounds hold with the safety factor: the exponential of each is a
    // finite, normal number.
    EXPECT_TRUE(std::isfinite(std::exp(exparg(&zero))));
    EXPECT_GE(std::exp(exparg(&one)), DBL_MIN);
    EXPECT_NEAR(exparg(&zero), 709.7756150662599, 1e-9);
    EXPECT_NEAR(exparg(&one), -708.3893345680835, 1e-9);
}

TEST(SmallHelpers, TruncationAndIntegerPart)
{
    EXPECT_EQ(fifdint(-2.5), -2.0);
    EXPECT_EQ(fifdint(2.9), 2.0);
    EXPECT_EQ(fifdint(0.0), 0.0);
    EXPECT_EQ(fifdint(2147483647.5), 2147483647.0);
    // A negative argument gives 0 here, whereas fifdint truncates it to -2.
    EXPECT_EQ(fifidint(-2.5), 0);
    EXPECT_EQ(fifidint(0.99), 0);
    EXPECT_EQ(fifidint(1.0), 1);
    EXPECT_EQ(fifidint(2.9), 2);
    EXPECT_EQ(fifidint(2147483647.9), 2147483647L);
    // Out of the 32-bit range and NaN: no undefined conversion.
    EXPECT_EQ(fifdint(1e300), 1e300);
    EXPECT_TRUE(std::isnan(fifdint(NAN)));
    EXPECT_EQ(fifidint(1e300), 2147483647L);
    EXPECT_EQ(fifidint(NAN), 0);
}

TEST(SmallHelpers, MaxMinSignRemainder)
{
    EXPECT_EQ(fifdmax1(1.0, 2.0), 2.0);
    EXPECT_EQ(fifdmax1(2.0, 1.0), 2.0);
    EXPECT_EQ(fifdmin1(1.0, 2.0), 1.0);
    EXPECT_EQ(fifdmin1(2.0, 1.0), 1.0);
    // Equal or unordered: max keeps its first argument, min its second.
    EXPECT_TRUE(std::signbit(fifdmax1(-0.0, 0.0)));
    // Zeros of opposite sign compare equal, so signbit is needed to see which argument came back.
    EXPECT_FALSE(std::signbit(fifdmin1(-0.0, 0.0)));
    EXPECT_TRUE(std::isnan(fifdmax1(NAN, 1.0)));
    EXPECT_EQ(fifdmax1(1.0, NAN), 1.0);
    EXPECT_TRUE(std::isnan(fifdmin1(1.0, NAN)));
    EXPECT_EQ(fifdmin1(NAN, 1.0), 1.0);
    // Negative zero counts as a positive sign, unlike in std::copysign.
    EXPECT_EQ(fifdsign(-3.0, -0.0), 3.0);
    EXPECT_EQ(fifdsign(3.0, -1.0), -3.0);
    EXPECT_EQ(fifdsign(-3.0, 2.0), 3.0);
    // The remainder takes the sign of the dividend: -7 = -3 * 2 - 1.
    EXPECT_EQ(fifmod(-7, 2), -1);
    EXPECT_EQ(fifmod(7, -2), 1);
    EXPECT_EQ(fifmod(7, 3), 1);
}

TEST(SmallHelpers, DevlplHorner)
{
    double a[] = {1.0, -2.0, 3.0};
    int n = 3;
    double x = 2.0;
    EXPECT_EQ(devlpl(a, &n, &x), 1.0 - 4.0 + 12.0);
    int one = 1;
    double huge = 1e300;
    // With one coefficient the result is a[0] whatever x is; a stray higher term would be huge.
    EXPECT_EQ(devlpl(a, &one, &huge), 1.0);
}

TEST(StopRoutine, MessageOnStderrAndExitOne)
{
    EXPECT_TRUE(stops_with([] { ftnstop(" SMALL, X, BIG not monotone in INVR"); }, "",
                           " SMALL, X, BIG not monotone in INVR\n"));
    // A null message prints nothing, not even the newline added above.
    EXPECT_TRUE(stops_with([] { ftnstop(nullptr); }, "", ""));
}

TEST(ElementaryFunctions, AgainstReference)
{
    const auto rows = load_reference("gamma.txt");
    struct Routine {
        const char* name;
        double (*f)(double*);
    };
    const Routine routines[] = {
        {"rexp", rexp}, {"rlog", rlog}, {"rlog1", rlog1}, {"alnrel", alnrel},
    };
    for (const Routine& r : routines) {
        const auto cases = rows_named(rows, r.name);
        // Without this check a name missing from the table would pass with nothing compared.
        EXPECT_FALSE(cases.empty()) << r.name;
        for (const ReferenceRow& row : cases)
            EXPECT_REL_NEAR(call1(r.f, row.values[0]), row.values[1], 2e-15, row);
    }
}

TEST(ElementaryFunctions, TwinsAgreeAndExactPoints)
{
    // Every x lies strictly between -1 and 1, so the logarithms of both 1 + x and 1 - x exist.
    for (double x : {-0.9, -0.375, -0.15, -1e-12, 0.0, 0.1, 0.15, 0.375, 0.5, 0.9}) {
        EXPECT_EQ(call1(dexpm1, x), call1(rexp, x)) << x;
        EXPECT_EQ(call1(dln1px, x), call1(alnrel, x)) << x;
        EXPECT_EQ(call1(dln1mx, x), call1(dln1px, -x)) << x;
    }
    EXPECT_EQ(call1(rexp, 0.0), 0.0);
    EXPECT_EQ(call1(rlog, 1.0), 0.0);
    EXPECT_EQ(call1(rlog1, 0.0), 0.0);
}

// Rand and adjusted Rand coefficients of non-trivial pairs, against figures
// computed independently (a python3 one-off: pair-by-pair counts for the
// small sets, the contingency-table formulas for the large sample).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tobrin_run.h"

namespace {

std::string records(const std::string& name, const std::vector<int>& labels)
{
    std::string text;
    for (const int label : labels) text += name + " " + std::to_string(label) + "\n";
    return text;
}

TEST(Coefficients, BundledExampleWholeReport)
{
    // Pair-by-pair: K2,K3a 23/33 and 32/87; K2,K3b 49/66 and 162/349;
    // K3a,K3b 53/66 and 150/293. Tables counted by hand.
    const std::string expected =
        "TOBRIN : Compare ZELKA solutions \n"
        "\n3 solutions and 12 individuals.\n"
        "\tSolution \"K2\" has 2 classes.\n"
        "\tSolution \"K3a\" has 3 classes.\n"
        "\tSolution \"K3b\" has 3 classes.\n"
        "\nK3a\t1\t2\t3\t"
        "\nK2\t-------\t-------\t-------\t"
        "\n1 |\t4\t2\t0"
        "\n2 |\t0\t2\t4"
        "\n"
        "\nK3b\t2\t1\t3\t"
        "\nK2\t-------\t-------\t-------\t"
        "\n1 |\t3\t3\t0"
        "\n2 |\t0\t1\t5"
        "\n"
        "\nK3b\t2\t1\t3\t"
        "\nK3a\t-------\t-------\t-------\t"
        "\n1 |\t3\t1\t0"
        "\n2 |\t0\t3\t1"
        "\n3 |\t0\t0\t4"
        "\n"
        "\nRAND coefficients\n\tK2\tK3a\tK3b\t\n\t-------\t-------\t-------\t"
        "\nK2 |\t1.0000\t0.6970\t0.7424"
        "\nK3a |\t0.6970\t1.0000\t0.8030"
        "\nK3b |\t0.7424\t0.8030\t1.0000\n"
        "\nRAND (adj) coefficients\n\tK2\tK3a\tK3b\t\n\t-------\t-------\t-------\t"
        "\nK2 |\t1.0000\t0.3678\t0.4642"
        "\nK3a |\t0.3678\t1.0000\t0.5119"
        "\nK3b |\t0.4642\t0.5119\t1.0000\n";
    const RunResult r = run_tobrin(read_file(EXAMPLES_DIR "/solutions.txt"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected);
}

TEST(Coefficients, SixtyClasses)
{
    // 120 individuals: A puts them in 60 classes of 2 (labels 100..159),
    // B in 7 classes. Pair-by-pair: Rand 291/340, adjusted -38/2363.
    std::vector<int> a, b;
    for (int n = 0; n < 120; ++n) {
        a.push_back(100 + n % 60);
        b.push_back(n % 7);
    }
    const RunResult r = run_tobrin(records("A", a) + records("B", b));
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\tSolution \"A\" has 60 classes.\n\tSolution \"B\" has 7 classes.\n"),
              std::string::npos);
    std::string columns = "\nB\t";
    for (int k = 0; k < 7; ++k) columns += std::to_string(k) + "\t";
    EXPECT_NE(r.out.find(columns + "\nA\t"), std::string::npos);
    // Class 159 holds individuals 60 and 120 (n = 59, 119): B labels 3 and 0.
    EXPECT_NE(r.out.find("\n159 |\t1\t0\t0\t1\t0\t0\t0\n"), std::string::npos);
    EXPECT_EQ(coefficient_matrices(r.out),
              "\nRAND coefficients\n\tA\tB\t\n\t-------\t-------\t"
              "\nA |\t1.0000\t0.8559"
              "\nB |\t0.8559\t1.0000\n"
              "\nRAND (adj) coefficients\n\tA\tB\t\n\t-------\t-------\t"
              "\nA |\t1.0000\t-0.0161"
              "\nB |\t-0.0161\t1.0000\n");
}

// The sample generator that the python one-off mirrors: a 32-bit linear
// congruential sequence, high 16 bits.
class Sequence {
public:
    int next()
    {
        x_ = x_ * 1103515245u + 12345u;
        return static_cast<int>(x_ >> 16);
    }

private:
    std::uint32_t x_ = 12345;
};

TEST(Coefficients, HundredThousandIndividualsStayFast)
{
    // S1: 1000 classes; S2: S1's label / 10 for about 3 in 4 individuals,
    // a random one of 100 otherwise; S3: n mod 3, unrelated to both.
    // Expected: Rand 0.9901340075, 0.6663399130, 0.6633397552; adjusted
    // 0.1016857364, -0.0000007301, 0.0000029277 (for pairs 12, 13, 23).
    const int individuals = 100000;
    Sequence seq;
    std::vector<int> s1, s2, s3;
    for (int n = 0; n < individuals; ++n) {
        const int a = seq.next() % 1000;
        s1.push_back(a);
        s2.push_back(seq.next() % 4 == 0 ? seq.next() % 100 : a / 10);
        s3.push_back(n % 3);
    }
    const std::string input = records("S1", s1) + records("S2", s2) + records("S3", s3);

    const auto start = std::chrono::steady_clock::now();
    const RunResult r = run_tobrin(input);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\n3 solutions and 100000 individuals.\n"
                         "\tSolution \"S1\" has 1000 classes.\n"
                         "\tSolution \"S2\" has 100 classes.\n"
                         "\tSolution \"S3\" has 3 classes.\n"),
              std::string::npos);
    EXPECT_EQ(coefficient_matrices(r.out),
              "\nRAND coefficients\n\tS1\tS2\tS3\t\n\t-------\t-------\t-------\t"
              "\nS1 |\t1.0000\t0.9901\t0.6663"
              "\nS2 |\t0.9901\t1.0000\t0.6633"
              "\nS3 |\t0.6663\t0.6633\t1.0000\n"
              "\nRAND (adj) coefficients\n\tS1\tS2\tS3\t\n\t-------\t-------\t-------\t"
              "\nS1 |\t1.0000\t0.1017\t-0.0000"
              "\nS2 |\t0.1017\t1.0000\t0.0000"
              "\nS3 |\t-0.0000\t0.0000\t1.0000\n");
    // One pass per table takes well under a second; a pass per cell would
    // take minutes here. The bound leaves room for slow sanitizer builds.
    EXPECT_LT(seconds, 30.0);
}

}  // namespace

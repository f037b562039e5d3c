#include "comparison.h"

#include <cstddef>
#include <limits>

#include "cmymath.h"

namespace {

std::uint64_t pairs_of(int count)
{
    return mymath::combin(count, 2);
}

}  // namespace

IntMatrix contingency_table(const Solution& rows, const Solution& cols)
{
    IntMatrix table(rows.class_count(), cols.class_count());
    for (std::size_t n = 0; n < rows.member.size(); ++n) {
        ++table.data[static_cast<std::size_t>(rows.member[n])][static_cast<std::size_t>(cols.member[n])];
    }
    return table;
}

PairCounts pair_counts(const IntMatrix& table)
{
    PairCounts c;
    std::vector<int> col_sums(static_cast<std::size_t>(table.ncol), 0);
    int total = 0;
    for (const IntArray& row : table.data) {
        int row_sum = 0;
        for (std::size_t b = 0; b < row.size(); ++b) {
            c.together_both += pairs_of(row[b]);
            row_sum += row[b];
            col_sums[b] += row[b];
        }
        c.together_rows += pairs_of(row_sum);
        total += row_sum;
    }
    for (const int sum : col_sums) c.together_cols += pairs_of(sum);
    c.pairs = pairs_of(total);
    return c;
}

PairCounts self_pair_counts(const Solution& s)
{
    std::vector<int> sizes(static_cast<std::size_t>(s.class_count()), 0);
    for (const int k : s.member) ++sizes[static_cast<std::size_t>(k)];
    PairCounts c;
    for (const int size : sizes) c.together_both += pairs_of(size);
    c.together_rows = c.together_cols = c.together_both;
    c.pairs = pairs_of(static_cast<int>(s.member.size()));
    return c;
}

double rand_coefficient(const PairCounts& c)
{
    // Agreeing pairs: together in both, plus apart in both
    // (pairs - together_rows - together_cols + together_both). Unsigned
    // arithmetic wraps, so a partial result below 0 is harmless: the total
    // lies between 0 and pairs.
    const std::uint64_t agree = c.pairs - c.together_rows - c.together_cols + 2 * c.together_both;
    return static_cast<double>(agree) / static_cast<double>(c.pairs);
}

double adjusted_rand(const PairCounts& c)
{
    // (S1 - S2 S3 / C2) / ((S2 + S3) / 2 - S2 S3 / C2), multiplied through by
    // 2 C2 so that numerator and denominator are exact integers: the
    // coefficient is then rounded once, and 0 / 0 is recognised exactly.
    // Every product stays below 2^125 for pair counts below 2^62.
    using Wide = __int128;
    const Wide s1 = c.together_both, s2 = c.together_rows, s3 = c.together_cols, c2 = c.pairs;
    const Wide numerator = 2 * (s1 * c2 - s2 * s3);
    const Wide denominator = c2 * (s2 + s3) - 2 * s2 * s3;
    if (denominator == 0) return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(numerator) / static_cast<double>(denominator);
}

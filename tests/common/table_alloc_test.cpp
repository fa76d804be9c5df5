// Clearing the store's arrays: every entry ends with all bits zero, whatever it held.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "common/table_alloc.h"

TEST(ClearSetEntries, EveryEntryEndsWithAllBitsZero)
{
    // -0.0 compares equal to 0 and NaN to nothing: both must still be cleared
    double d[] = {0.0, -0.0, std::numeric_limits<double>::quiet_NaN(), 1e-310, -2.5, 0.0};
    ClearSetEntries(d, 6);
    for (double v : d) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        EXPECT_EQ(0u, bits);
    }
    int n[] = {0, -1, 7, 0, 1 << 30};
    ClearSetEntries(n, 4);                       // only the first four
    EXPECT_EQ(0, n[0] | n[1] | n[2] | n[3]);
    EXPECT_EQ(1 << 30, n[4]);
}

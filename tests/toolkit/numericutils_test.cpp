/*
 * Checks the conversion of computed doubles to int, truncated or rounded, for input that a plain
 * cast could not handle. Negative and non-finite values give 0, and finite values too large for an
 * int give INT_MAX.
 */
#include "mireth/toolkit/numericutils_p.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

using namespace Mireth;

TEST(Numeric, ComputedValuesBecomeIntsInRange)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Halves round up, and 2147483646.6 rounds to INT_MAX itself without passing it.
  const struct
  {
    double value;
    int truncated;
    int rounded;
  } cases[] = {
    { 0.0, 0, 0 },
    { 0.49, 0, 0 },
    { 0.5, 0, 1 },
    { 1.99, 1, 2 },
    { 44100.5, 44100, 44101 },
    { -0.4, 0, 0 },
    { -7.6, 0, 0 },
    { 2147483646.6, 2147483646, INT_MAX },
    { 2147483647.0, INT_MAX, INT_MAX },
    { 1e300, INT_MAX, INT_MAX },
    { -1e300, 0, 0 },
    // A length or rate divided by zero.
    { inf, 0, 0 },
    { -inf, 0, 0 },
    { nan, 0, 0 },
  };
  for(const auto &c : cases) {
    EXPECT_EQ(c.truncated, Numeric::truncToInt(c.value)) << c.value;
    EXPECT_EQ(c.rounded, Numeric::roundToInt(c.value)) << c.value;
  }
}

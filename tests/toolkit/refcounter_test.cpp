/*
 * Checks that a counter starts at one and that deref() returns true for the last use.
 */
#include "mireth/toolkit/refcounter.h"

#include <gtest/gtest.h>

using Mireth::RefCounter;

TEST(RefCounter, DerefReportsTheLastUse)
{
  RefCounter fresh;
  EXPECT_EQ(1, fresh.count());
  EXPECT_TRUE(fresh.deref());

  RefCounter shared;
  shared.ref();
  EXPECT_EQ(2, shared.count());
  EXPECT_FALSE(shared.deref());
  EXPECT_TRUE(shared.deref());
}

/*
 * Exercises Map as a value type: copies share their entries until one of them is changed, and
 * empty maps answer queries like any other. The tests build NumberMap objects, change one and
 * compare the entries on both sides, so a change that leaks into a sharer shows up. Since
 * entriesOf reads in iteration order, those comparisons check the key order too.
 */
#include "mireth/toolkit/map.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace Mireth;

namespace {

typedef Map<std::string, int> NumberMap;
typedef std::vector<std::pair<std::string, int>> Entries;

Entries entriesOf(const NumberMap &m)
{
  return Entries(m.begin(), m.end());
}

} // namespace

TEST(Map, CopiesShareUntilChanged)
{
  NumberMap original{{"b", 2}, {"a", 1}};
  const NumberMap copy = original;
  NumberMap assigned;
  assigned = original;

  original.insert("c", 3);
  original["a"] = 10;
  EXPECT_EQ(entriesOf(original), Entries({{"a", 10}, {"b", 2}, {"c", 3}}));
  EXPECT_EQ(entriesOf(copy), Entries({{"a", 1}, {"b", 2}}));

  NumberMap cleared = copy;
  cleared.clear();
  EXPECT_TRUE(cleared.isEmpty());
  EXPECT_EQ(copy.size(), 2u);

  NumberMap viaIterator = copy;
  // Writing through a non-const begin() has to separate viaIterator from copy first. The first
  // entry is "a", so its 1 becomes 5 here and stays 1 in copy.
  viaIterator.begin()->second = 5;
  EXPECT_EQ(copy.value("a"), 1);
  EXPECT_EQ(viaIterator.value("a"), 5);
  EXPECT_EQ(entriesOf(assigned), Entries({{"a", 1}, {"b", 2}}));
}

TEST(Map, EditsAndQueries)
{
  NumberMap m;
  m.insert("x", 1).insert("x", 2);
  EXPECT_EQ(m.size(), 1u);
  EXPECT_EQ(m.value("x"), 2);
  EXPECT_EQ(m.value("y", -1), -1);
  EXPECT_FALSE(m.contains("y"));
  // Operator [] adds an absent key with the value 0, so this line itself makes "y" present; the
  // check that "y" is absent has to come before it.
  EXPECT_EQ(m["y"], 0);
  EXPECT_TRUE(m.contains("y"));
  EXPECT_EQ(m.find("z"), m.end());
  const NumberMap &constant = m;
  EXPECT_EQ(constant.find("z"), constant.end());
  EXPECT_EQ(constant.find("x")->second, 2);

  m.erase("y");
  EXPECT_FALSE(m.contains("y"));
  m.erase("absent");
  EXPECT_EQ(m.size(), 1u);

  // Erasing through an iterator taken before the map was shared.
  m.insert("w", 4);
  NumberMap::Iterator it = m.find("w");
  const NumberMap shared = m;
  // The iterator was taken from entries that shared now holds as well, so erase has to act at the
  // matching place in m's own entries: "w" leaves m and stays in shared.
  m.erase(it);
  EXPECT_EQ(entriesOf(m), Entries({{"x", 2}}));
  EXPECT_EQ(entriesOf(shared), Entries({{"w", 4}, {"x", 2}}));

  EXPECT_EQ(NumberMap({{"a", 1}}), NumberMap({{"a", 1}}));
  EXPECT_NE(NumberMap({{"a", 1}}), NumberMap({{"a", 2}}));
  EXPECT_NE(NumberMap({{"a", 1}}), NumberMap({{"b", 1}}));
}

// An empty map that has never changed holds no record; queries, iterators (const or
// not) and copies must behave as on any empty map.
TEST(Map, EmptyMapsWithoutRecordBehaveAsEmpty)
{
  NumberMap empty;
  const NumberMap &view = empty;
  EXPECT_TRUE(empty.begin() == empty.end());
  EXPECT_TRUE(view.find("x") == empty.end());
  EXPECT_TRUE(empty.find("x") == view.end());
  EXPECT_FALSE(view.contains("x"));
  EXPECT_EQ(view.value("x", 5), 5);
  EXPECT_TRUE(view.isEmpty());
  empty.erase("x").clear();
  EXPECT_EQ(empty, NumberMap());

  NumberMap copy(empty);
  copy["x"] = 1;
  EXPECT_TRUE(empty.isEmpty());
  NumberMap other;
  other.swap(copy);
  EXPECT_EQ(entriesOf(other), Entries({{"x", 1}}));
  EXPECT_TRUE(copy.isEmpty());
  copy = other;
  other.insert("y", 2);
  EXPECT_EQ(entriesOf(copy), Entries({{"x", 1}}));
}

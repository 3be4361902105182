/*
 * Checks how PropertyMap treats its keys, its value lists and the separate list of unsupported
 * data. Keys are folded to upper case when stored and when looked up, so different spellings reach
 * one entry. The unsupported data travels with copies and assignment and counts in equality, but
 * not in containment. Several tests keep a second map beside the changed one to see that a change
 * stays on one side.
 */
#include "mireth/toolkit/propertymap.h"

#include <gtest/gtest.h>

using namespace Mireth;

TEST(PropertyMap, NormalisesKeys)
{
  PropertyMap m;
  EXPECT_TRUE(m.insert("Title", StringList("A")));
  // Inserting under a key that is present appends: "A" and then "B" give one entry with both
  // values, whereas replace below leaves only "C".
  EXPECT_TRUE(m.insert("TITLE", StringList("B")));
  EXPECT_EQ(m.size(), 1u);
  EXPECT_EQ(m["title"], StringList({"A", "B"}));
  EXPECT_EQ(m.begin()->first, "TITLE");

  EXPECT_TRUE(m.replace("title", StringList("C")));
  EXPECT_EQ(m.value("TITLE"), StringList("C"));
  EXPECT_TRUE(m.contains("tItLe"));
  EXPECT_NE(m.find("tItLe"), m.end());

  // Only ASCII letters are folded.
  PropertyMap other;
  other.insert(String(L"\x00C4RTIST"), StringList("x"));
  other.insert(String(L"\x00E4RTIST"), StringList("y"));
  EXPECT_EQ(other.size(), 2u);

  m.erase("Title");
  EXPECT_TRUE(m.isEmpty());
  other.erase(other.begin());
  EXPECT_EQ(other.size(), 1u);
}

TEST(PropertyMap, ReadingAnAbsentKeyChangesNothing)
{
  PropertyMap m;
  m.insert("ARTIST", StringList("x"));
  const PropertyMap copy = m;
  const PropertyMap &constant = m;

  EXPECT_TRUE(constant["ALBUM"].isEmpty());
  EXPECT_EQ(m.value("album", StringList("none")), StringList("none"));
  EXPECT_EQ(constant.find("album"), constant.end());
  EXPECT_FALSE(m.contains("ALBUM"));
  EXPECT_FALSE(copy.contains("ALBUM"));
  EXPECT_EQ(m.size(), 1u);

  // The non-const operator adds the key to this map only.
  EXPECT_TRUE(m["Album"].isEmpty());
  EXPECT_TRUE(m.contains("ALBUM"));
  EXPECT_FALSE(copy.contains("ALBUM"));
}

TEST(PropertyMap, FromPlainMap)
{
  Map<String, StringList> plain;
  plain.insert("Title", StringList("second"));
  // A plain Map tells the spellings apart and sorts "TITLE" before "Title", as 'I' (0x49) is less
  // than 'i' (0x69). The values therefore merge as "first", "second", against the order of
  // insertion. The empty key makes no property: it is recorded in the unsupported data as an empty
  // string, and its value is lost.
  plain.insert("TITLE", StringList("first"));
  plain.insert("", StringList("dropped"));
  const PropertyMap m(plain);
  EXPECT_EQ(m.size(), 1u);
  EXPECT_EQ(m["TITLE"], StringList({"first", "second"}));
  EXPECT_EQ(m.unsupportedData(), StringList(String()));
}

TEST(PropertyMap, ToString)
{
  PropertyMap m;
  m.insert("TITLE", StringList("t"));
  m.insert("ARTIST", StringList({"x", "y"}));
  EXPECT_EQ(m.toString(), "ARTIST=x, y\nTITLE=t\n");
  m.unsupportedData().append("APIC");
  EXPECT_EQ(m.toString(), "ARTIST=x, y\nTITLE=t\nUnsupported Data: APIC\n");
  EXPECT_EQ(PropertyMap().toString(), "");
}

TEST(PropertyMap, RemoveEmptyMergeAndErase)
{
  PropertyMap m;
  m.insert("A", StringList());
  m.insert("B", StringList("b"));
  m.unsupportedData().append("X");
  // Besides the valueless "A", removeEmpty drops the unsupported data, which is why "X" has to be
  // added again before the merge.
  m.removeEmpty();
  EXPECT_EQ(m.size(), 1u);
  EXPECT_TRUE(m.contains("B"));
  EXPECT_TRUE(m.unsupportedData().isEmpty());

  PropertyMap other;
  other.insert("b", StringList("c"));
  other.insert("D", StringList("d"));
  other.unsupportedData().append("Y");
  m.unsupportedData().append("X");
  m.merge(other);
  EXPECT_EQ(m["B"], StringList({"b", "c"}));
  EXPECT_EQ(m["D"], StringList("d"));
  EXPECT_EQ(m.unsupportedData(), StringList({"X", "Y"}));

  // Assignment carries the unsupported data, or the lack of it.
  PropertyMap copy;
  copy = m;
  EXPECT_EQ(copy.unsupportedData(), StringList({"X", "Y"}));
  copy = PropertyMap();
  EXPECT_TRUE(copy.unsupportedData().isEmpty());
  EXPECT_EQ(copy, PropertyMap());
  EXPECT_EQ(m.unsupportedData(), StringList({"X", "Y"}));

  PropertyMap keys;
  // Only the keys count for erase: "d" without values still removes "D" and its value.
  keys.insert("d", StringList());
  m.erase(keys);
  EXPECT_FALSE(m.contains("D"));
  EXPECT_TRUE(m.contains("B"));
}

TEST(PropertyMap, EqualityAndContainment)
{
  PropertyMap a;
  a.insert("TITLE", StringList("t"));
  a.insert("ARTIST", StringList({"x", "y"}));
  PropertyMap b = a;
  EXPECT_EQ(a, b);

  b.unsupportedData().append("APIC");
  EXPECT_NE(a, b);
  EXPECT_TRUE(a.unsupportedData().isEmpty());
  EXPECT_TRUE(a.contains(b));
  EXPECT_TRUE(b.contains(a));

  PropertyMap part;
  part.insert("artist", StringList({"x", "y"}));
  EXPECT_TRUE(a.contains(part));
  EXPECT_FALSE(part.contains(a));
  EXPECT_TRUE(a.contains(PropertyMap()));

  // Containment compares the value lists in order, so "y", "x" does not match "x", "y".
  part.replace("ARTIST", StringList({"y", "x"}));
  EXPECT_FALSE(a.contains(part));

  PropertyMap c = a;
  c["TITLE"].append("u");
  EXPECT_NE(a, c);
  EXPECT_EQ(a["TITLE"], StringList("t"));
}

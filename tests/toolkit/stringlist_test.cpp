/*
 * Checks joining, splitting, construction and appending of StringList against fixed expectations.
 * Results that are lists go through stringsOf() into a std::vector<String>, so that gtest compares
 * them element by element. The table loops stream a case's text into the failure message to tell
 * which row broke.
 */
#include "mireth/toolkit/stringlist.h"

#include <sstream>
#include <vector>

#include <gtest/gtest.h>

using namespace Mireth;

namespace {

std::vector<String> stringsOf(const StringList &l)
{
  return std::vector<String>(l.begin(), l.end());
}

} // namespace

TEST(StringList, ToString)
{
  struct Case {
    StringList list;
    String separator;
    String joined;
  };
  const Case cases[] = {
    {{"a", "b"}, ", ", "a, b"},
    {{"a"}, ", ", "a"},
    {{}, ", ", ""},
    {{"a", "", "c"}, "/", "a//c"},
    {{"a", "b"}, "", "ab"},
  };
  for(const Case &c : cases)
    EXPECT_EQ(c.list.toString(c.separator), c.joined) << c.joined;
  EXPECT_EQ(StringList({"x", "y"}).toString(), "x y");

  std::ostringstream out;
  out << StringList({String("a\xE9"), String("b")});
  EXPECT_EQ(out.str(), "a\xE9 b");
}

TEST(StringList, Split)
{
  struct Case {
    String text;
    String pattern;
    std::vector<String> pieces;
  };
  const Case cases[] = {
    {"a/b/", "/", {"a", "b", ""}},
    {"", "/", {""}},
    {"1:2", ":", {"1", "2"}},
    {"abc", "/", {"abc"}},
    {"a--b", "--", {"a", "b"}},
    {"abc", "", {"abc"}},
  };
  for(const Case &c : cases)
    EXPECT_EQ(stringsOf(StringList::split(c.text, c.pattern)), c.pieces) << c.text;
}

TEST(StringList, ConstructionAndAppend)
{
  EXPECT_EQ(stringsOf(StringList(String("one"))), std::vector<String>({"one"}));

  // The same two byte vectors are decoded twice. As UTF-8, a\xE9 ends inside a multi-byte sequence
  // and the whole string comes out empty, while \xC3\xA9 becomes the single character U+00E9.
  ByteVectorList vectors;
  vectors.append(ByteVector("a\xE9"));
  vectors.append(ByteVector("\xC3\xA9"));
  EXPECT_EQ(stringsOf(StringList(vectors, String::Latin1)),
            std::vector<String>({String("a\xE9"), String("\xC3\xA9")}));
  EXPECT_EQ(stringsOf(StringList(vectors, String::UTF8)),
            std::vector<String>({String(), String(L"\x00E9")}));
  EXPECT_TRUE(StringList(ByteVectorList(), String::Latin1).isEmpty());

  StringList l;
  l.append("a").append(StringList({"b", "c"}));
  EXPECT_EQ(stringsOf(l), std::vector<String>({"a", "b", "c"}));
  // Taken before the last append, the copy must stay at three elements.
  const StringList copy = l;
  l.append("d");
  EXPECT_EQ(copy.size(), 3u);
  EXPECT_EQ(l.size(), 4u);
}

/*
 * Checks cutting text into a list of byte vectors and joining such a list back into one vector.
 * Both tests walk a table of cases; split results first pass through a helper that turns the
 * pieces into std::string by explicit size, so they can be compared with plain literals.
 */
#include "mireth/toolkit/bytevectorlist.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace Mireth;

namespace {

std::vector<std::string> piecesOf(const ByteVectorList &l)
{
  std::vector<std::string> pieces;
  // An empty piece may have a null data pointer, which std::string must not be given, so an empty
  // literal takes its place.
  for(const ByteVector &v : l)
    pieces.push_back(std::string(v.data() ? v.data() : "", v.size()));
  return pieces;
}

} // namespace

TEST(ByteVectorList, Split)
{
  struct Case {
    const char *text;
    const char *pattern;
    int byteAlign;
    int max;
    std::vector<std::string> pieces;
  };
  // A max of 0 sets no limit. Otherwise the last piece takes the unsplit rest, so a max of 2 cuts
  // "a,,b," into "a" and ",b,". A leading or doubled separator gives an empty piece, a trailing
  // one does not.
  const Case cases[] = {
    {"a,,b,", ",", 1, 0, {"a", "", "b"}},
    {"a,,b,", ",", 1, 2, {"a", ",b,"}},
    {"a,,b,", ",", 1, 1, {"a,,b,"}},
    {",a", ",", 1, 0, {"", "a"}},
    {"abc", ",", 1, 0, {"abc"}},
    {"", ",", 1, 0, {}},
    {"a--b--c", "--", 1, 0, {"a", "b", "c"}},
    {"abc", "", 1, 0, {"abc"}},
    {"abc", ",", 0, 0, {"abc"}},
    // With an alignment of 2 counted from each search's start, the separator at
    // offset 1 is skipped and the one at offset 2 found.
    {"a,,b", ",", 2, 0, {"a,", "b"}},
  };
  for(const Case &c : cases) {
    EXPECT_EQ(piecesOf(ByteVectorList::split(c.text, c.pattern, c.byteAlign, c.max)), c.pieces)
      << c.text << " " << c.byteAlign << " " << c.max;
  }
  EXPECT_EQ(piecesOf(ByteVectorList::split("1 2", " ")), std::vector<std::string>({"1", "2"}));
}

TEST(ByteVectorList, ToByteVector)
{
  struct Case {
    ByteVectorList list;
    ByteVector separator;
    ByteVector joined;
  };
  const Case cases[] = {
    {{}, ",", ByteVector()},
    {{"a"}, ",", "a"},
    {{"a", "b", "c"}, ", ", "a, b, c"},
    {{"a", ByteVector(), "c"}, ",", "a,,c"},
    {{"a", "b"}, ByteVector(), "ab"},
    {{ByteVector(), ByteVector()}, ByteVector(), ByteVector()},
  };
  for(const Case &c : cases)
    EXPECT_EQ(c.list.toByteVector(c.separator), c.joined);
  // The default separator is one space.
  EXPECT_EQ(ByteVectorList({"x", "y"}).toByteVector(), ByteVector("x y"));
}

#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/bytevector_p.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using Mireth::ByteVector;

namespace {

// Builds a vector from numeric values, so that tables can hold zeros and bytes above 0x7F without
// casts or string escapes.
ByteVector bytes(std::initializer_list<unsigned char> list)
{
  ByteVector v;
  for(unsigned char c : list)
    v.append(static_cast<char>(c));
  return v;
}

// Draws from alphabet consecutive byte values starting at 'a'. With 3 the result holds just a, b
// and c, which makes full and partial matches frequent; with 256 the sum wraps round and every
// byte value can occur.
ByteVector randomBytes(std::mt19937 &random, unsigned size, int alphabet = 256)
{
  std::uniform_int_distribution<int> byte(0, alphabet - 1);
  ByteVector v(size, '\0');
  for(unsigned i = 0; i < size; ++i)
    v[static_cast<int>(i)] = static_cast<char>('a' + byte(random));
  return v;
}

// The search rules written out candidate by candidate, as the oracle for the fast scans.
int plainFind(const ByteVector &v, const ByteVector &pattern, unsigned offset, int align)
{
  // The sum is taken in 64 bits because offset may be 0xFFFFFFFF: with a two-byte pattern a 32-bit
  // sum would wrap to 1 and seem to fit.
  if(pattern.isEmpty() || std::uint64_t(offset) + pattern.size() > v.size() || align < 1)
    return -1;
  // Candidates are counted from offset, not from the start of the vector: offset 1 with align 2
  // tries 1, 3, 5 and so on. The 64-bit index cannot wrap when a large align is added near the
  // end.
  for(std::uint64_t i = offset; i + pattern.size() <= v.size(); i += unsigned(align)) {
    if(v.mid(unsigned(i), pattern.size()) == pattern)
      return int(i);
  }
  return -1;
}

ByteVector reversed(const ByteVector &v)
{
  // The length is passed explicitly, so zero bytes inside the data do not end it early.
  return ByteVector(std::string(v.rbegin(), v.rend()).c_str(), v.size());
}

// Backward search as a forward search over the reversed bytes.
int plainRfind(const ByteVector &v, const ByteVector &pattern, unsigned offset, int align)
{
  if(pattern.size() > v.size())
    return -1;
  // Offset 0 and an offset at which the pattern would run past the end both mean a search from the
  // last position where the pattern fits.
  const bool fromOffset = offset != 0 && std::uint64_t(offset) + pattern.size() <= v.size();
  // Distance from that last fitting position back to offset. For 8 bytes, a 2-byte pattern and
  // offset 5 it is 1, so the forward search starts one byte into the reversed data.
  const unsigned reversedOffset = fromOffset ? v.size() - offset - pattern.size() : 0;
  const int r = plainFind(reversed(v), reversed(pattern), reversedOffset, align);
  // Turns the start of the reversed match into the start of the original one. In "abxabxab" with
  // "ab" from offset 5 the reversed hit is 3, which gives 8 - 3 - 2 = 3.
  return r < 0 ? -1 : int(v.size() - unsigned(r) - pattern.size());
}

// CRC-32 one bit at a time: polynomial 0x04C11DB7, most significant bit first, initial
// value 0, no final XOR.
unsigned bitwiseCrc(const ByteVector &v)
{
  std::uint32_t crc = 0;
  // The unsigned loop variable keeps bytes above 0x7F from being sign-extended, which would
  // disturb the whole register in the XOR below.
  for(unsigned char c : std::string(v.begin(), v.end())) {
    crc ^= std::uint32_t(c) << 24;
    for(int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

} // namespace

TEST(ByteVector, NullIsOnlyTheStaticObject)
{
  EXPECT_TRUE(ByteVector::null.isNull());
  // Being null belongs to the one static object and is not copied along, so a copy is an ordinary
  // empty vector. Code that tests isNull() must therefore hold a reference to the original.
  EXPECT_FALSE(ByteVector(ByteVector::null).isNull());
  EXPECT_FALSE(ByteVector().isNull());
  EXPECT_TRUE(ByteVector::null.isEmpty());
  EXPECT_TRUE(ByteVector(ByteVector::null).isEmpty());
  EXPECT_EQ(nullptr, ByteVector().data());
}

TEST(ByteVector, Construction)
{
  const char withZero[] = { 'a', '\0', 'b' };
  struct Case { ByteVector v; std::string expected; };
  // A null pointer gives an empty vector even with a length of 5. A length shorter than the text
  // cuts it: "abc" with 2 becomes "ab".
  const Case cases[] = {
    { ByteVector(3u, 'x'), "xxx" },
    { ByteVector('q'), "q" },
    { ByteVector(withZero, 3), std::string(withZero, 3) },
    { ByteVector(static_cast<const char *>(nullptr), 5), "" },
    { ByteVector(static_cast<const char *>(nullptr)), "" },
    { ByteVector::fromCString("abc"), "abc" },
    { ByteVector::fromCString("abc", 2), "ab" },
    { ByteVector("abc").setData("de", 1), "d" },
  };
  for(const Case &c : cases) {
    EXPECT_EQ(c.expected.size(), c.v.size()) << c.expected;
    EXPECT_EQ(c.expected, std::string(c.v.begin(), c.v.end()));
  }
}

TEST(ByteVector, MidClipsAndShares)
{
  const ByteVector v("abc");
  EXPECT_TRUE(v.mid(5, 10).isEmpty());
  const ByteVector tail = v.mid(1, 100);
  EXPECT_EQ(tail, "bc");
  // Equal addresses show that mid returns a view into the same storage and not a copy. The tests
  // for changes below depend on this sharing.
  EXPECT_EQ(v.data() + 1, tail.data());
  // The sharing constructor clips like mid, so a view never reaches outside its bytes.
  EXPECT_EQ(ByteVector(v, 2, 100), "c");
  EXPECT_TRUE(ByteVector(v, 7, 1).isEmpty());
}

TEST(ByteVector, CopyNeverSeesLaterChange)
{
  ByteVector original("abcdef");
  ByteVector copy(original);
  ByteVector assigned;
  assigned = original;
  ByteVector view = original.mid(1, 3);
  // Writing through the non-const index operator must give original its own bytes first, or the
  // copy, the assigned vector and the view would change with it.
  original[1] = 'X';
  EXPECT_EQ(copy, "abcdef");
  EXPECT_EQ(assigned, "abcdef");
  EXPECT_EQ(view, "bcd");
  // The opposite direction: a write through the view must not reach the vector it was taken from.
  // Index 0 of the view was index 1 of original.
  view[0] = 'Y';
  EXPECT_EQ(original, "aXcdef");
  EXPECT_EQ(view, "Ycd");

  // Every changing operation detaches first.
  const ByteVector source("hello");
  // Six copies of one source, each changed through a different operation. Comparing source
  // afterwards reveals any operation that wrote into shared bytes.
  std::vector<ByteVector> changed(6, source);
  changed[0].append('!');
  changed[1].resize(2);
  changed[2].replace('l', 'L');
  changed[3].replace("ll", "LLL");
  *changed[4].begin() = 'J';
  // A pointer from the non-const data() can be written through, so the call itself has to detach.
  changed[5].data()[4] = 'O';
  EXPECT_EQ(source, "hello");
  EXPECT_EQ(changed[0], "hello!");
  EXPECT_EQ(changed[1], "he");
  EXPECT_EQ(changed[2], "heLLo");
  EXPECT_EQ(changed[3], "heLLLo");
  EXPECT_EQ(changed[4], "Jello");
  EXPECT_EQ(changed[5], "hellO");

  ByteVector cleared(source);
  cleared.clear();
  EXPECT_TRUE(cleared.isEmpty());
  EXPECT_EQ(source, "hello");
}

// An assignment takes the bytes of what it is given before it lets its own go: the
// source may be the vector itself, or a view of the storage it holds the last use of.
TEST(ByteVector, AssignmentsFromViewsOfTheirOwnStorage)
{
  using Mireth::ByteVectorAccess;
  ByteVector copied("abcdef");
  copied = copied.mid(2, 3);
  EXPECT_EQ(copied, "cde");

  ByteVector moved("abcdef");
  moved = moved.mid(1);
  EXPECT_EQ(moved, "bcdef");

  ByteVector self("abc");
  const ByteVector &alias = self;
  self = alias;
  EXPECT_EQ(self, "abc");
  ByteVector &movedAlias = self;
  self = std::move(movedAlias);
  EXPECT_EQ(self, "abc");

  // A moved-from vector is empty; an assigned-over one keeps nothing of its old bytes.
  ByteVector source("xyz");
  ByteVector target("old");
  target = std::move(source);
  EXPECT_EQ(target, "xyz");
  EXPECT_TRUE(source.isEmpty());

  // A view assigned in place is clipped like mid(), and an empty one holds nothing.
  struct Case
  {
    unsigned offset;
    unsigned length;
    const char *expected;
  };
  const Case views[] = { { 0, 4, "abcd" }, { 2, 0xFFFFFFFF, "cdef" }, { 5, 9, "f" }, { 6, 1, "" }, { 9, 2, "" } };
  for(const Case &c : views) {
    ByteVector view("previous");
    ByteVector whole("abcdef");
    ByteVectorAccess::assignView(view, whole, c.offset, c.length);
    EXPECT_EQ(view, c.expected) << c.offset << "+" << c.length;
    whole = ByteVector("other");
    EXPECT_EQ(view, c.expected) << c.offset << "+" << c.length;
  }
  ByteVector own("abc");
  ByteVectorAccess::assignView(own, own, 1, 5);
  EXPECT_EQ(own, "bc");
}

TEST(ByteVector, GrowingAViewDropsTheBytesBehindIt)
{
  // After the assignment the view is the only user of a 6-byte storage.
  ByteVector v("abcdef");
  v = v.mid(0, 3);
  // The old 'd' and 'e' may still lie behind the three visible bytes. The new positions must hold
  // the fill byte and not these leftovers.
  v.resize(5, 'z');
  EXPECT_EQ(v, "abczz");

  ByteVector w("abcdef");
  // The same with a view that does not begin at the start of its storage: 'q' must follow "bc",
  // where 'd' used to be.
  w = w.mid(1, 2);
  w.append('q');
  EXPECT_EQ(w, "bcq");

  ByteVector self("ab");
  // Source and target are the same object, so growing the target must not invalidate the bytes
  // still to be read.
  self.append(self);
  EXPECT_EQ(self, "abab");
  // The right operand is "ba", a view into the vector that is then assigned to, so the sum must be
  // complete before the old bytes go.
  self = self + self.mid(1, 2);
  EXPECT_EQ(self, "ababba");
}

TEST(ByteVector, ReuseKeepsOnlyAnUnsharedStorage)
{
  using Mireth::ByteVectorAccess;
  // An unshared storage with room is kept, also by a view of it that starts inside.
  ByteVector block("abcdefgh");
  const char *storage = static_cast<const ByteVector &>(block).data();
  block = block.mid(2, 3);
  ByteVectorAccess::reuse(block, 6);
  EXPECT_EQ(6U, block.size());
  EXPECT_EQ(storage, static_cast<const ByteVector &>(block).data());

  // A storage that another vector shares is left to it (the new bytes are not its
  // bytes copied by a detach), and one too small is left (small storages have some
  // room to spare, a few hundred bytes are more than any has).
  const ByteVector shared = block.mid(0, 4);
  ByteVectorAccess::reuse(block, 6);
  EXPECT_EQ(6U, block.size());
  EXPECT_NE(storage, static_cast<const ByteVector &>(block).data());
  const char *own = static_cast<const ByteVector &>(block).data();
  ByteVectorAccess::reuse(block, 300);
  EXPECT_EQ(300U, block.size());
  EXPECT_NE(own, static_cast<const ByteVector &>(block).data());
  ByteVectorAccess::reuse(block, 0);
  EXPECT_TRUE(block.isEmpty());
}

TEST(ByteVector, GrowsInPlaceOnlyAtTheEndOfAnUnsharedStorageWithRoom)
{
  using Mireth::ByteVectorAccess;
  ByteVector block = ByteVectorAccess::uninitialised(0, 64);
  block.append(ByteVector("abc"));
  const char *storage = static_cast<const ByteVector &>(block).data();
  ASSERT_TRUE(ByteVectorAccess::growInPlace(block, 10));
  EXPECT_EQ(10U, block.size());
  EXPECT_EQ(storage, static_cast<const ByteVector &>(block).data());
  EXPECT_EQ(ByteVector("abc"), block.mid(0, 3));

  // Refused, the vector left as it was: beyond the room, shorter than it is, a small
  // storage, a storage shared with another vector, a view that ends before the bytes
  // its storage holds (they would be overwritten).
  EXPECT_FALSE(ByteVectorAccess::growInPlace(block, 10 + 64));
  EXPECT_FALSE(ByteVectorAccess::growInPlace(block, 5));
  ByteVector small("abc");
  EXPECT_FALSE(ByteVectorAccess::growInPlace(small, 300));
  EXPECT_EQ(ByteVector("abc"), small);
  {
    const ByteVector copy = block;
    EXPECT_FALSE(ByteVectorAccess::growInPlace(block, 12));
  }
  EXPECT_EQ(10U, block.size());
  ByteVector front = block.mid(0, 4);
  block = ByteVector();
  EXPECT_FALSE(ByteVectorAccess::growInPlace(front, 6));
  EXPECT_EQ(ByteVector("abc"), front.mid(0, 3));
  EXPECT_EQ(4U, front.size());
}

// Small storages released on a thread are taken again by the next vectors made there:
// each must hold only its own bytes, whatever the one before held or grew to.
TEST(ByteVector, VectorsMadeAfterOthersAreReleasedHoldOnlyTheirOwnBytes)
{
  for(int round = 0; round < 100; ++round) {
    {
      std::vector<ByteVector> dropped;
      for(int i = 0; i < 100; ++i) {
        dropped.emplace_back(static_cast<unsigned>(i % 60), 'x');
        if(i % 3 == 0)
          dropped.back().append(ByteVector(static_cast<unsigned>(i), 'y'));
      }
    }
    const ByteVector filled(5, 'a');
    ByteVector appended("abc");
    appended.append("defghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const ByteVector number = ByteVector::fromUInt(static_cast<unsigned>(round));
    ASSERT_EQ(ByteVector("aaaaa"), filled) << round;
    ASSERT_EQ(62U, appended.size()) << round;
    ASSERT_EQ(ByteVector("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"), appended);
    ASSERT_EQ(static_cast<unsigned>(round), number.toUInt()) << round;
    ASSERT_EQ(4U, number.size());
  }
}

TEST(ByteVector, Comparison)
{
  struct Case { ByteVector a, b; bool less, equal; };
  // Bytes compare as unsigned, so 0xFF sorts above 'a', and a vector that is a prefix of another
  // sorts before it.
  const Case cases[] = {
    { "a", "b", true, false },
    { "ab", "a", false, false },
    { "a", "ab", true, false },
    { "\xff", "a", false, false },
    { "abc", "abc", false, true },
    { "", "", false, true },
    { "", "a", true, false },
  };
  // The expected results of != and > follow from the two flags: a row that is neither less nor
  // equal must be greater.
  for(const Case &c : cases) {
    EXPECT_EQ(c.less, c.a < c.b) << c.a << " < " << c.b;
    EXPECT_EQ(c.equal, c.a == c.b) << c.a << " == " << c.b;
    EXPECT_EQ(!c.equal, c.a != c.b);
    EXPECT_EQ(!c.less && !c.equal, c.a > c.b);
  }
  EXPECT_TRUE(ByteVector("ab") == "ab");
  EXPECT_TRUE(ByteVector("ab") != "abc");
  EXPECT_TRUE(ByteVector() == "");
}

TEST(ByteVector, Find)
{
  struct Case { const char *v; ByteVector pattern; unsigned offset; int align; int expected; };
  // An empty pattern and an align below 1 find nothing. The rows with offset 0xFFFFFFFF would go
  // wrong if offset plus pattern size were computed in 32 bits, since 0xFFFFFFFF + 1 wraps to 0.
  const Case cases[] = {
    { "xaab", "ab", 0, 2, 2 },
    { "xaab", "ab", 1, 2, -1 },        // only position 1 is a candidate
    { "xaab", "ab", 0, 1, 2 },
    { "xaab", "", 0, 1, -1 },
    { "xaab", "ab", 0, 0, -1 },
    { "xaab", "ab", 0, -3, -1 },
    { "xaab", "xaabx", 0, 1, -1 },
    { "xaab", "ab", 3, 1, -1 },        // longer than what remains
    { "xaab", "ab", 0xFFFFFFFF, 1, -1 },
    { "xaab", "b", 0xFFFFFFFF, 1, -1 },
    { "xaab", "b", 1, 2, 3 },          // one-byte pattern, same candidates
    { "xaab", "b", 0, 2, -1 },
    { "abab", "ab", 1, 1, 2 },
    { "abab", "ab", 2, 1, 2 },
    { "a", "a", 0, 1, 0 },
    // Alignment larger than the scanning shortcut.
    { "ab..................ab..................ab", "ab", 1, 20, -1 },
    { "ab..................ab..................ab", "ab", 0, 20, 20 - 20 },
    { "xb..................ab..................ab", "ab", 0, 20, 20 },
    { "xb..................xb..................ab", "ab", 0, 40, 40 },
  };
  for(const Case &c : cases) {
    EXPECT_EQ(c.expected, ByteVector(c.v).find(c.pattern, c.offset, c.align))
      << c.v << " / " << c.pattern << " from " << c.offset << " align " << c.align;
  }

  // The overload for a single char has to follow the same candidate rules: 'b' at index 3 is found
  // from 1 in steps of 2, but not from 0.
  struct CharCase { const char *v; char c; unsigned offset; int align; int expected; };
  const CharCase charCases[] = {
    { "xaab", 'b', 0, 1, 3 },
    { "xaab", 'b', 1, 2, 3 },
    { "xaab", 'b', 0, 2, -1 },
    { "xaab", 'x', 1, 1, -1 },
    { "xaab", 'a', 4, 1, -1 },
    { "xaab", 'a', 0, 0, -1 },
    { "xaab", 'a', 0, -1, -1 },
    { "", 'a', 0, 1, -1 },
  };
  for(const CharCase &c : charCases) {
    EXPECT_EQ(c.expected, ByteVector(c.v).find(c.c, c.offset, c.align))
      << c.v << " / " << c.c << " from " << c.offset << " align " << c.align;
  }
}

TEST(ByteVector, Rfind)
{
  struct Case { const char *v; ByteVector pattern; unsigned offset; int align; int expected; };
  // The offset is the highest start position allowed, and candidates go down from it in steps of
  // align. In the last two rows the search starts at 42 - 2 = 40, so align 20 tries 40, 20 and 0,
  // while align 40 skips the match at 20.
  const Case cases[] = {
    { "abxabxab", "ab", 0, 1, 6 },     // offset 0 searches the whole vector
    { "abxabxab", "ab", 5, 1, 3 },
    { "abxabxab", "ab", 3, 1, 3 },
    { "abxabxab", "ab", 2, 1, 0 },
    { "abxabxab", "ab", 7, 1, 6 },     // would run past the end: from the end
    { "abxabxab", "ab", 0, 2, 6 },
    { "abxabxab", "ab", 0, 3, 6 },     // candidates 6, 3, 0
    { "abxabxab", "ab", 5, 2, 3 },     // candidates 5, 3
    { "abxabxab", "ab", 4, 2, 0 },     // candidates 4, 2, 0
    { "abxabxab", "", 0, 1, -1 },
    { "abxabxab", "ab", 0, 0, -1 },
    { "abxabxab", "ab", 0, -2, -1 },
    { "ab", "abc", 0, 1, -1 },
    { "abxabxab", "b", 0, 1, 7 },
    { "abxabxab", "b", 6, 1, 4 },
    { "ab..................ab..................xb", "ab", 0, 20, 20 },
    { "ab..................xb..................xb", "ab", 0, 40, 0 },
  };
  for(const Case &c : cases) {
    EXPECT_EQ(c.expected, ByteVector(c.v).rfind(c.pattern, c.offset, c.align))
      << c.v << " / " << c.pattern << " from " << c.offset << " align " << c.align;
  }
}

TEST(ByteVector, SearchesAgreeWithCandidateByCandidateRules)
{
  std::mt19937 random(7);
  for(int round = 0; round < 100; ++round) {
    const ByteVector v = randomBytes(random, random() % 80, 3);
    const ByteVector pattern = randomBytes(random, 1 + random() % 3, 3);
    // The steps lie on both sides of 16 and include odd ones, so that small and large alignments
    // and starts of either parity are compared.
    for(int align : { 1, 2, 3, 5, 16, 17, 33 }) {
      // Runs one past the size, so that offsets at and behind the end are covered, also for an
      // empty vector.
      for(unsigned offset = 0; offset <= v.size() + 1; ++offset) {
        ASSERT_EQ(plainFind(v, pattern, offset, align), v.find(pattern, offset, align))
          << v << " / " << pattern << " from " << offset << " align " << align;
        ASSERT_EQ(plainRfind(v, pattern, offset, align), v.rfind(pattern, offset, align))
          << v << " / " << pattern << " from " << offset << " align " << align;
        // A one-byte pattern must give the same answer through the char overload.
        if(pattern.size() == 1) {
          ASSERT_EQ(plainFind(v, pattern, offset, align), v.find(pattern[0], offset, align));
        }
      }
    }
  }
}

TEST(ByteVector, SearchesLargeBuffers)
{
  // Many false hits of the first byte, the match near the end.
  ByteVector v(1 << 20, 'a');
  // The match starts at 1048565, an odd position. A step of 2 therefore finds it from offset 1 and
  // misses it from offset 0.
  const unsigned at = (1 << 20) - 11;
  v[int(at) + 1] = 'b';
  EXPECT_EQ(int(at), v.find("ab", 0, 1));
  EXPECT_EQ(int(at), v.find("ab", 1, 2));
  EXPECT_EQ(-1, v.find("ab", 0, 2));
  EXPECT_EQ(int(at), v.rfind("ab", 0, 1));
  // From at + 4 the candidates are at + 4, at + 2 and at. From at + 3 they have the other parity
  // and pass over the match.
  EXPECT_EQ(int(at), v.rfind("ab", at + 4, 2));
  EXPECT_EQ(-1, v.rfind("ab", at + 3, 2));
  EXPECT_EQ(int(at) + 1, v.find('b', 0, 1));
  EXPECT_EQ(int(at) + 1, v.rfind("b", 0, 1));
}

TEST(ByteVector, ContainsAtStartsWithEndsWith)
{
  const ByteVector v("abcde");
  struct Case { ByteVector pattern; unsigned offset, patternOffset, patternLength; bool expected; };
  // The last number is an end position within the pattern, not a count, and 0xFFFFFFFF stands for
  // the whole rest. A range that is empty matches nothing, and neither does an empty pattern.
  const Case cases[] = {
    { "cd", 2, 0, 0xFFFFFFFF, true },
    { "cd", 3, 0, 0xFFFFFFFF, false },
    { "xcd", 2, 1, 0xFFFFFFFF, true },
    { "cdx", 2, 0, 2, true },
    { "xcdx", 2, 1, 3, true },         // bytes 1 up to (not including) 3
    { "cd", 2, 0, 0, false },
    { "cd", 2, 2, 0xFFFFFFFF, false },
    { "cd", 2, 1, 1, false },          // pattern offset not below the length
    { "", 0, 0, 0xFFFFFFFF, false },
    { "de", 4, 0, 0xFFFFFFFF, false }, // runs past the end
    { "e", 4, 0, 0xFFFFFFFF, true },
    { "e", 0xFFFFFFFF, 0, 0xFFFFFFFF, false },
  };
  for(const Case &c : cases) {
    EXPECT_EQ(c.expected, v.containsAt(c.pattern, c.offset, c.patternOffset, c.patternLength))
      << c.pattern << " at " << c.offset << " [" << c.patternOffset << ", " << c.patternLength << ")";
  }

  EXPECT_TRUE(v.startsWith("ab"));
  EXPECT_FALSE(v.startsWith(""));
  EXPECT_FALSE(v.startsWith("abcdef"));
  EXPECT_TRUE(v.endsWith("de"));
  EXPECT_TRUE(v.endsWith("abcde"));
  EXPECT_FALSE(v.endsWith(""));
  // The vector is a suffix of this pattern, not the other way round; a pattern longer than the
  // vector must fail without reading before its start.
  EXPECT_FALSE(v.endsWith("xabcde"));
}

TEST(ByteVector, EndsWithPartialMatch)
{
  struct Case { const char *v, *pattern; int expected; };
  // The result is where the tail begins that could be the start of the pattern: "xxabc" ends with
  // the first three bytes of "abcd", from index 2. In "xxaba" both "aba" at 2 and "a" at 4 begin
  // "abab", and the longer one gives 2.
  const Case cases[] = {
    { "xxabc", "abcd", 2 },
    { "xxa", "abc", 2 },
    { "xxa", "abcd", -1 },  // pattern longer than the vector
    { "xxa", "a", -1 },     // one-byte pattern
    { "xxab", "ab", -1 },   // only proper prefixes count
    { "xxxx", "abc", -1 },
    { "xxaba", "abab", 2 }, // the longest prefix wins
  };
  for(const Case &c : cases)
    EXPECT_EQ(c.expected, ByteVector(c.v).endsWithPartialMatch(c.pattern)) << c.v << " / " << c.pattern;
}

TEST(ByteVector, Replace)
{
  struct Case { const char *v; ByteVector pattern, with; const char *expected; };
  // The scan goes left to right and resumes behind each replacement. "aaa" with "aa" to "b" leaves
  // one 'a' over and gives "ba". The rows cover replacements that are longer than, shorter than
  // and as long as the pattern.
  const Case cases[] = {
    { "aXa", "a", "bb", "bbXbb" },
    { "aaa", "aa", "b", "ba" },
    { "aXa", "a", "b", "bXb" },
    { "abXab", "ab", "cd", "cdXcd" },
    { "aaaa", "aa", "ba", "baba" },     // no overlap after an in-place replacement
    { "abXab", "ab", "", "X" },
    { "abc", "", "x", "abc" },
    { "abc", "x", "yy", "abc" },
    { "", "a", "b", "" },
  };
  for(const Case &c : cases) {
    ByteVector v(c.v);
    EXPECT_EQ(ByteVector(c.expected), v.replace(c.pattern, c.with))
      << c.v << ": " << c.pattern << " -> " << c.with;
  }

  ByteVector self("abc");
  // The pattern is the vector being changed, so its bytes must stay readable until the replacement
  // is done.
  self.replace(self, "x");
  EXPECT_EQ(self, "x");
  // The literal is split because a hex escape takes in every hex digit that follows: in one piece
  // the last 'a' would become part of the escape.
  ByteVector byBytes("a\x01" "a");
  byBytes.replace('a', 'z');
  EXPECT_EQ(byBytes, "z\x01z");
}

TEST(ByteVector, IntegerReaders)
{
  const ByteVector v12 = bytes({ 0x01, 0x02 });
  const ByteVector v1234 = bytes({ 0x01, 0x02, 0x03, 0x04 });
  const ByteVector v12345 = bytes({ 0x01, 0x02, 0x03, 0x04, 0x05 });
  const ByteVector fffe = bytes({ 0xFF, 0xFE });
  // One unsigned 64-bit type holds all results. Negative ones are cast from signed values, so -2
  // appears with all its upper bits set on both sides.
  struct Case { unsigned long long actual, expected; };
  // Fewer bytes than the type needs are read as a smaller number: one byte 0xFE read as a short
  // gives 254, not -2. With more than four bytes toUInt keeps the low-order ones, which are the
  // last four in big-endian order and the first four in little-endian order. An offset at or past
  // the end gives 0.
  const Case cases[] = {
    { v12.toUInt(true), 0x0102 },
    { v12.toUInt(false), 0x0201 },
    { v1234.toUInt(true), 0x01020304 },
    { v1234.toUInt(false), 0x04030201 },
    { v1234.toUInt(3, true), 0x04 },
    { v1234.toUInt(4, true), 0 },
    { v1234.toUInt(0xFFFFFFFF, true), 0 },
    { v1234.toUInt(1, 2, true), 0x0203 },
    { v1234.toUInt(1, 2, false), 0x0302 },
    { v1234.toUInt(2, 100, true), 0x0304 },
    { v1234.toUInt(0, 0, true), 0 },
    { v12345.toUInt(0, 5, true), 0x02030405 },     // the low-order bytes
    { v12345.toUInt(0, 5, false), 0x04030201 },
    { v12345.toUInt(0, 0xFFFFFFFF, true), 0x02030405 },
    { static_cast<unsigned long long>(fffe.toShort(true)), static_cast<unsigned long long>(-2LL) },
    { fffe.toUShort(true), 65534 },
    { fffe.toUShort(false), 0xFEFF },
    { static_cast<unsigned long long>(fffe.toShort(1, true)), static_cast<unsigned long long>(-2LL) & 0xFE },
    { v1234.toUShort(1, true), 0x0203 },
    { static_cast<unsigned long long>(bytes({ 1, 2, 3, 4, 5, 6, 7, 8 }).toLongLong(true)), 0x0102030405060708 },
    { static_cast<unsigned long long>(bytes({ 1, 2, 3, 4, 5, 6, 7, 8 }).toLongLong(false)), 0x0807060504030201 },
    { static_cast<unsigned long long>(bytes({ 0, 1, 2, 3, 4, 5, 6, 7, 8 }).toLongLong(1, true)), 0x0102030405060708 },
    { static_cast<unsigned long long>(v1234.toLongLong(true)), 0x01020304 },
    { static_cast<unsigned long long>(bytes({ 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE }).toLongLong(true)),
      static_cast<unsigned long long>(-2LL) },
  };
  for(std::size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    EXPECT_EQ(cases[i].expected, cases[i].actual) << "case " << i;
}

TEST(ByteVector, IntegerWriters)
{
  struct Case { ByteVector actual, expected; };
  // The width follows from the type, not from the value: 4 bytes for fromUInt, 2 for fromShort and
  // 8 for fromLongLong.
  const Case cases[] = {
    { ByteVector::fromUInt(0x01020304, true), bytes({ 1, 2, 3, 4 }) },
    { ByteVector::fromUInt(0x01020304, false), bytes({ 4, 3, 2, 1 }) },
    { ByteVector::fromShort(-2, true), bytes({ 0xFF, 0xFE }) },
    { ByteVector::fromShort(0x0102, false), bytes({ 2, 1 }) },
    { ByteVector::fromLongLong(0x0102030405060708, true), bytes({ 1, 2, 3, 4, 5, 6, 7, 8 }) },
    { ByteVector::fromLongLong(-2, false), bytes({ 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }) },
  };
  // Comparing the hex text lets a failure print readable digits.
  for(const Case &c : cases)
    EXPECT_EQ(c.expected.toHex(), c.actual.toHex());
}

TEST(ByteVector, FloatReadersAndWriters)
{
  // 1.5 has the bit pattern 0x3FC00000 as a 32-bit and 0x3FF8000000000000 as a 64-bit IEEE 754
  // number.
  EXPECT_EQ(bytes({ 0x3F, 0xC0, 0, 0 }), ByteVector::fromFloat32BE(1.5f));
  EXPECT_EQ(bytes({ 0, 0, 0xC0, 0x3F }), ByteVector::fromFloat32LE(1.5f));
  EXPECT_EQ(bytes({ 0x3F, 0xF8, 0, 0, 0, 0, 0, 0 }), ByteVector::fromFloat64BE(1.5));
  EXPECT_EQ(bytes({ 0, 0, 0, 0, 0, 0, 0xF8, 0x3F }), ByteVector::fromFloat64LE(1.5));

  // The one-byte prefix makes offset 1 the last one that leaves four bytes. From offset 2 just
  // three remain, and the reader returns 0 instead of a partial value.
  const ByteVector f = ByteVector("x") + ByteVector::fromFloat32BE(-3.25f);
  EXPECT_EQ(-3.25f, f.toFloat32BE(1));
  EXPECT_EQ(0.0f, f.toFloat32BE(2));
  EXPECT_EQ(0.0f, bytes({ 0x3F, 0xC0, 0, 0 }).toFloat32BE(1));
  EXPECT_EQ(0.0f, f.toFloat32LE(0xFFFFFFFF));
  EXPECT_EQ(1.5f, ByteVector::fromFloat32LE(1.5f).toFloat32LE(0));
  // Exact comparison is right even for -0.1, because writing and reading back must keep all 64
  // bits.
  EXPECT_EQ(-0.1, ByteVector::fromFloat64BE(-0.1).toFloat64BE(0));
  EXPECT_EQ(-0.1, ByteVector::fromFloat64LE(-0.1).toFloat64LE(0));
  EXPECT_EQ(0.0, ByteVector::fromFloat64LE(-0.1).toFloat64LE(1));
  // 0xFFFFFFFC + 8 wraps to 4 in 32 bits, which would look like a valid end inside the 8 bytes.
  EXPECT_EQ(0.0, ByteVector::fromFloat64LE(-0.1).toFloat64LE(0xFFFFFFFC));
}

TEST(ByteVector, Float80)
{
  struct Case { ByteVector bigEndian; double expected; };
  // The sign and a 15-bit exponent with bias 16383 come first, then a 64-bit mantissa with an
  // explicit integer bit. For 44100 the exponent is 0x400E - 16383 = 15 and the mantissa is 0xAC44
  // / 0x8000, so the value is 0xAC44 = 44100. Infinity, NaN and input that is too short read as 0.
  const Case cases[] = {
    { bytes({ 0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0 }), 44100.0 },   // AIFF sample rate
    { bytes({ 0xC0, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0 }), -44100.0 },
    { bytes({ 0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0 }), 1.0 },
    { bytes({ 0x3F, 0xFE, 0xC0, 0, 0, 0, 0, 0, 0, 0 }), 0.75 },
    { bytes({ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }), 0.0 },
    { bytes({ 0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0 }), 0.0 },          // infinity
    { bytes({ 0x7F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 1 }), 0.0 },          // NaN
    { bytes({ 0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0 }), 0.0 },          // 9 bytes
  };
  for(const Case &c : cases) {
    EXPECT_EQ(c.expected, c.bigEndian.toFloat80BE(0)) << c.bigEndian.toHex();
    // Reversing the ten bytes gives the little-endian form, so one table serves both readers.
    EXPECT_EQ(c.expected, reversed(c.bigEndian).toFloat80LE(0)) << c.bigEndian.toHex();
  }
  // Negative zero compares equal to 0.0, so the sign has to be checked separately.
  EXPECT_TRUE(std::signbit(bytes({ 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0 }).toFloat80BE(0)));
  const ByteVector shifted = ByteVector("xy") + cases[0].bigEndian;
  EXPECT_EQ(44100.0, shifted.toFloat80BE(2));
  EXPECT_EQ(0.0, shifted.toFloat80BE(3));
  // Adding 10 to this offset in 32 bits wraps to 4, so a bounds check on the plain sum would
  // accept it.
  EXPECT_EQ(0.0, shifted.toFloat80BE(0xFFFFFFFA));
}

TEST(ByteVector, ChecksumMatchesTheBitwiseDefinition)
{
  // A fixed value, so that the test does not rest on bitwiseCrc alone.
  EXPECT_EQ(0x89A1897Fu, ByteVector("123456789").checksum());
  EXPECT_EQ(0u, ByteVector().checksum());
  std::mt19937 random(1);
  const ByteVector data = randomBytes(random, 5000);
  // Every length up to a few 64-byte steps, at every alignment of the start: short
  // vectors, the tail of 16-byte blocks and the last single bytes.
  for(unsigned offset = 0; offset < 8; ++offset) {
    for(unsigned length = 0; length < 300; ++length) {
      // A view shares the storage of data, so changing offset moves the address at which the
      // checksum starts reading.
      const ByteVector view = data.mid(offset, length);
      ASSERT_EQ(bitwiseCrc(view), view.checksum()) << offset << " " << length;
    }
  }
  EXPECT_EQ(bitwiseCrc(data), data.checksum());
}

// The CRC of a message changed in four bytes is the old CRC plus the CRC of the changed
// bits moved to their place: the product with a power of x modulo the generator.
TEST(ByteVector, ChecksumUpdatesThroughPolynomialProducts)
{
  const auto bitwiseProduct = [](unsigned a, unsigned b) {
    unsigned product = 0;
    for(int bit = 31; bit >= 0; --bit) {
      product = (product << 1) ^ ((product >> 31) ? 0x04C11DB7u : 0);
      if((b >> bit) & 1)
        product ^= a;
    }
    return product;
  };
  std::mt19937 random(3);
  const unsigned edges[] = { 0, 1, 2, 0x80000000u, 0xFFFFFFFFu, 0x04C11DB7u };
  for(unsigned a : edges) {
    for(unsigned b : edges) {
      ASSERT_EQ(bitwiseProduct(a, b), Mireth::crc32MultiplyModulo(a, b)) << a << " " << b;
      ASSERT_EQ(bitwiseProduct(a, b), Mireth::crc32MultiplyModuloPortable(a, b)) << a << " " << b;
    }
  }
  for(int i = 0; i < 2000; ++i) {
    const unsigned a = static_cast<unsigned>(random());
    const unsigned b = static_cast<unsigned>(random());
    ASSERT_EQ(bitwiseProduct(a, b), Mireth::crc32MultiplyModulo(a, b)) << a << " " << b;
    ASSERT_EQ(bitwiseProduct(a, b), Mireth::crc32MultiplyModuloPortable(a, b)) << a << " " << b;
  }

  // Four bytes changed 100 bytes before the end of a message: the CRC of the change
  // alone (those bytes as a 32-bit value times x^32) times x^(8 * 96).
  ByteVector message = randomBytes(random, 300);
  const unsigned before = message.checksum();
  const unsigned change = 0x00012345u;
  for(int i = 0; i < 4; ++i)
    message[200 + i] = static_cast<char>(message[200 + i] ^ (change >> (24 - 8 * i)));
  unsigned shift = 0x04C11DB7u;  // x^32
  for(int i = 0; i < 8 * 96; ++i)
    shift = Mireth::crc32MultiplyModulo(shift, 2);
  EXPECT_EQ(message.checksum(), before ^ Mireth::crc32MultiplyModulo(change, shift));
}

TEST(ByteVector, Hex)
{
  // Each byte gives two lower-case digits, with a leading zero kept.
  EXPECT_EQ(ByteVector("00ff7f10"), bytes({ 0x00, 0xFF, 0x7F, 0x10 }).toHex());
  EXPECT_TRUE(ByteVector().toHex().isEmpty());
}

TEST(ByteVector, Base64)
{
  struct Case { const char *plain, *encoded; };
  // The rows cover groups of one, two and three bytes. The last one reaches the end of the
  // alphabet: its bits split into 62, 63 and 60, which are '+', '/' and '8'.
  const Case cases[] = {
    { "", "" },
    { "A", "QQ==" },
    { "AB", "QUI=" },
    { "ABC", "QUJD" },
    { "ABCD", "QUJDRA==" },
    { "\xfb\xff", "+/8=" },
  };
  for(const Case &c : cases) {
    EXPECT_EQ(ByteVector(c.encoded), ByteVector(c.plain).toBase64()) << c.plain;
    EXPECT_EQ(ByteVector(c.plain), ByteVector::fromBase64(c.encoded)) << c.encoded;
  }

  struct DecodeCase { const char *input; ByteVector expected; };
  // Malformed input gives an empty vector, not the part decoded so far: "QUJD" alone is valid, but
  // nothing of it remains when a bad group follows.
  const DecodeCase decodeCases[] = {
    { "QQ=x", "A" },            // the fourth character of a one-byte group is not read
    { "QUJDRA", "" },           // not a multiple of 4
    { "QUJDR", "" },
    { "=abc", "" },
    { "Q=bc", "" },
    { "QQ==QQ==", "" },         // input behind a padded group
    { "QUJD\nRA==", "" },
    { "QU!D", "" },
    { "QUJ\x80", "" },
  };
  for(const DecodeCase &c : decodeCases)
    EXPECT_EQ(c.expected, ByteVector::fromBase64(c.input)) << c.input;

  std::mt19937 random(3);
  for(unsigned size = 0; size < 20; ++size) {
    const ByteVector data = randomBytes(random, size);
    const ByteVector encoded = data.toBase64();
    // Each started group of three bytes takes four characters: 4 bytes give 3 / 3 * 4 + 4 = 8.
    // Size 0 is handled apart because size - 1 would wrap.
    EXPECT_EQ(size ? (size - 1) / 3 * 4 + 4 : 0, encoded.size());
    EXPECT_EQ(data, ByteVector::fromBase64(encoded));
  }
  // Arbitrary bytes never crash the decoder.
  for(int round = 0; round < 2000; ++round)
    ByteVector::fromBase64(randomBytes(random, random() % 12));
}

// Text encoded from pieces is the text of the pieces joined, wherever the cuts fall in
// the groups of three bytes (a picture is encoded from its header and its data).
TEST(ByteVector, Base64OfPieces)
{
  std::mt19937 random(5);
  for(unsigned total = 0; total < 14; ++total) {
    const ByteVector data = randomBytes(random, total);
    for(unsigned first = 0; first <= total; ++first) {
      for(unsigned second = first; second <= total; ++second) {
        const ByteVector pieces[3] = { data.mid(0, first), data.mid(first, second - first),
                                       data.mid(second) };
        const unsigned long long length = Mireth::base64Length(total);
        std::string out(static_cast<size_t>(length) + 1, '#');
        Mireth::encodeBase64(pieces, 3, &out[0]);
        EXPECT_EQ('#', out.back()) << "wrote past the end";
        out.pop_back();
        EXPECT_EQ(std::string(data.toBase64().data(), data.toBase64().size()), out)
          << total << " " << first << " " << second;
      }
    }
  }
}

TEST(ByteVector, StreamOutput)
{
  std::ostringstream out;
  // The explicit length carries the zero byte into the vector, and the output must contain it too
  // instead of stopping there. The empty vector adds nothing.
  out << ByteVector("a\0b", 3) << ByteVector();
  EXPECT_EQ(std::string("a\0b", 3), out.str());
}

/*
 * Checks how an item stores one typed value and converts it back, what it yields when asked for
 * another type, and that copies of an item share their state.
 */
#include "mireth/mp4/mp4coverart.h"
#include "mireth/mp4/mp4item.h"

#include <gtest/gtest.h>

using namespace Mireth;

TEST(MP4Item, ValuesAndSharing)
{
  EXPECT_FALSE(MP4::Item().isValid());
  EXPECT_EQ(MP4::Item().toInt(), 0);
  // False is still a value, unlike the empty item above.
  EXPECT_TRUE(MP4::Item(false).isValid());
  EXPECT_EQ(MP4::Item(5, 7).toIntPair().first, 5);
  EXPECT_EQ(MP4::Item(5, 7).toIntPair().second, 7);
  // The same 32 bits read as unsigned, so -1 becomes 2^32 - 1.
  EXPECT_EQ(MP4::Item(-1).toUInt(), 4294967295u);
  EXPECT_EQ(MP4::Item(static_cast<unsigned char>(200)).toByte(), 200);
  EXPECT_EQ(MP4::Item(-5LL).toLongLong(), -5LL);
  EXPECT_TRUE(MP4::Item(true).toBool());
  EXPECT_EQ(MP4::Item(StringList{"a", "b"}).toStringList(), (StringList{"a", "b"}));
  EXPECT_EQ(MP4::Item(StringList{"a"}).toLongLong(), 0);

  MP4::Item item(StringList{"x"});
  EXPECT_EQ(item.atomDataType(), MP4::TypeUndefined);
  MP4::Item copy = item;
  copy.setAtomDataType(MP4::TypeUTF8);
  EXPECT_EQ(item.atomDataType(), MP4::TypeUTF8);   // the record is shared

  // A format outside the enumeration has to survive copying, as does data beginning with a zero
  // byte.
  const MP4::CoverArt cover(static_cast<MP4::CoverArt::Format>(99), ByteVector("\0\1", 2));
  MP4::CoverArt other(MP4::CoverArt::PNG, ByteVector("p"));
  other = cover;
  EXPECT_EQ(static_cast<unsigned>(other.format()), 99u);
  EXPECT_EQ(other.data(), ByteVector("\0\1", 2));
  EXPECT_EQ(MP4::Item(MP4::CoverArtList{cover}).toCoverArtList().front().data(), cover.data());
}

#include "mireth/toolkit/bytevector.h"

#include <gtest/gtest.h>

using Mireth::ByteVector;

namespace {

ByteVector bytes(std::initializer_list<unsigned char> list)
{
  ByteVector v;
  for(unsigned char c : list)
    v.append(static_cast<char>(c));
  return v;
}

} // namespace

TEST(ByteVector, NullIsOnlyTheStaticObject)
{
  EXPECT_TRUE(ByteVector::null.isNull());
  EXPECT_FALSE(ByteVector(ByteVector::null).isNull());
  EXPECT_FALSE(ByteVector().isNull());
  EXPECT_TRUE(ByteVector::null.isEmpty());
  EXPECT_EQ(nullptr, ByteVector().data());
}

TEST(ByteVector, CopyNeverSeesLaterChange)
{
  ByteVector original("abcdef");
  ByteVector copy(original);
  ByteVector view = original.mid(1, 3);
  original[1] = 'X';
  EXPECT_EQ(copy, "abcdef");
  EXPECT_EQ(view, "bcd");
  view[0] = 'Y';
  EXPECT_EQ(original, "aXcdef");
  copy.append(ByteVector("gh"));
  EXPECT_EQ(original, "aXcdef");
}

TEST(ByteVector, FindWithAlignment)
{
  const ByteVector v("xaab");
  EXPECT_EQ(2, v.find("ab", 0, 2));
  EXPECT_EQ(-1, v.find("ab", 1, 2));
  EXPECT_EQ(-1, v.find("ab", 0, 0));
  EXPECT_EQ(-1, v.find("ab", 0, -1));
  EXPECT_EQ(-1, v.find(ByteVector(), 0, 1));
  EXPECT_EQ(-1, v.find("ab", 0xFFFFFFFF, 1));
  EXPECT_EQ(2, v.rfind("a", 0, 1));
  EXPECT_EQ(1, v.rfind("a", 1, 1));
}

TEST(ByteVector, ChecksumCheckValue)
{
  EXPECT_EQ(0x89A1897Fu, ByteVector("123456789").checksum());
  EXPECT_EQ(0u, ByteVector().checksum());
}

TEST(ByteVector, Float80)
{
  EXPECT_DOUBLE_EQ(44100.0, bytes({0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}).toFloat80BE(0));
  EXPECT_DOUBLE_EQ(44100.0, bytes({0, 0, 0, 0, 0, 0, 0x44, 0xAC, 0x0E, 0x40}).toFloat80LE(0));
}

TEST(ByteVector, Base64)
{
  EXPECT_EQ(ByteVector("QQ=="), ByteVector("A").toBase64());
  EXPECT_EQ(ByteVector("A"), ByteVector::fromBase64("QQ=="));
  EXPECT_TRUE(ByteVector::fromBase64("QQ==QQ==").isEmpty());
}

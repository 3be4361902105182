#ifndef MIRETH_TESTS_MOD_MODTESTSUPPORT_H
#define MIRETH_TESTS_MOD_MODTESTSUPPORT_H

// Helpers of the tracker module tests: fixed-width fields for building module files
// byte by byte, a stream that refuses or fails writes, and a byte comparison that
// tells which bytes a save changed.

#include "mireth/framework/bytevectorstream.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/string.h"
#include "mireth/toolkit/stringlist.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ModTest {

using Mireth::ByteVector;

inline ByteVector bytesOf(const std::string &contents)
{
  return ByteVector(contents.data(), static_cast<unsigned>(contents.size()));
}

inline ByteVector fixture(const std::string &name)
{
  return bytesOf(MirethTest::readFile(MirethTest::dataPath(name)));
}

inline ByteVector le16(unsigned value)
{
  return ByteVector::fromShort(static_cast<short>(value), false);
}

inline ByteVector le32(unsigned value)
{
  return ByteVector::fromUInt(value, false);
}

inline ByteVector be16(unsigned value)
{
  return ByteVector::fromShort(static_cast<short>(value), true);
}

// A text field of exactly size bytes, filled with padding.
inline ByteVector field(const std::string &text, unsigned size, char padding = 0)
{
  return bytesOf(text).resize(size, padding);
}

// Writes bytes over v at offset, making v longer when needed.
inline void put(ByteVector &v, unsigned offset, const ByteVector &bytes)
{
  if(v.size() < offset + bytes.size())
    v.resize(offset + bytes.size(), 0);
  std::copy(bytes.begin(), bytes.end(), v.begin() + offset);
}

inline Mireth::String latin1(const std::string &text)
{
  return Mireth::String(text, Mireth::String::Latin1);
}

// Lines joined with line feeds, as a module comment.
inline Mireth::String lines(const std::vector<std::string> &texts)
{
  Mireth::StringList list;
  for(const std::string &t : texts)
    list.append(latin1(t));
  return list.toString("\n");
}

// A stream over bytes that refuses writes or reports a failed write.
class TestStream : public Mireth::ByteVectorStream
{
public:
  explicit TestStream(const ByteVector &data, bool readOnly = false, bool failWrites = false) :
    ByteVectorStream(data), m_readOnly(readOnly), m_failWrites(failWrites) {}
  bool readOnly() const override { return m_readOnly; }
  bool hasError() const override { return m_failWrites || ByteVectorStream::hasError(); }

private:
  bool m_readOnly;
  bool m_failWrites;
};

struct Range
{
  unsigned offset;
  unsigned size;
};

// Success when after has the length of before and differs from it only inside ranges.
inline ::testing::AssertionResult onlyChangedWithin(const ByteVector &before, const ByteVector &after,
                                                    const std::vector<Range> &ranges)
{
  if(before.size() != after.size())
    return ::testing::AssertionFailure() << "length " << before.size() << " became " << after.size();
  for(unsigned i = 0; i < before.size(); ++i) {
    if(before.at(i) == after.at(i))
      continue;
    bool allowed = false;
    for(const Range &r : ranges)
      allowed = allowed || (i >= r.offset && i < r.offset + r.size);
    if(!allowed)
      return ::testing::AssertionFailure() << "byte " << i << " changed";
  }
  return ::testing::AssertionSuccess();
}

// A save over a read-only stream fails and writes nothing; a save whose writes the
// stream reports as failed fails too. validFile must be a valid file of format F.
template <class F>
void expectSaveFailures(const ByteVector &validFile)
{
  for(const bool readOnly : { true, false }) {
    SCOPED_TRACE(readOnly ? "read-only" : "failed write");
    TestStream stream(validFile, readOnly, !readOnly);
    F f(&stream);
    ASSERT_TRUE(f.isValid());
    f.tag()->setTitle("Changed");
    EXPECT_FALSE(f.save());
    if(readOnly) {
      EXPECT_EQ(*stream.data(), validFile);
    }
  }
}

} // namespace ModTest

#endif

#include "mireth/mod/modheaderreader_p.h"

#include "mireth/framework/bytevectorstream.h"
#include "mireth/mod/modfilebase.h"

#include <gtest/gtest.h>

#include <string>

using namespace Mireth;

namespace {

class PlainFile : public Mod::FileBase
{
public:
  explicit PlainFile(IOStream *stream) : Mod::FileBase(stream) {}
  Tag *tag() const override { return nullptr; }
  AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }
};

// A file of length bytes, each the low byte of its offset.
ByteVector countingBytes(unsigned length)
{
  ByteVector bytes(length, 0);
  for(unsigned i = 0; i < length; ++i)
    bytes[static_cast<int>(i)] = static_cast<char>(i);
  return bytes;
}

// The bytes a read gave, as the offsets they came from say.
::testing::AssertionResult readAt(Mod::HeaderReader &reader, long offset, unsigned size,
                                  unsigned expected)
{
  const unsigned char *bytes = nullptr;
  const unsigned got = reader.read(offset, size, bytes);
  if(got != expected)
    return ::testing::AssertionFailure() << "read " << got << " bytes, not " << expected;
  for(unsigned i = 0; i < got; ++i) {
    if(bytes[i] != static_cast<unsigned char>(offset + i))
      return ::testing::AssertionFailure() << "wrong byte at " << offset + i;
  }
  return ::testing::AssertionSuccess();
}

} // namespace

TEST(ModHeaderReader, ReadsAcrossBlocksAndStopsAtTheEndOfTheFile)
{
  // Each read in turn on one reader over a file of 10000 bytes, so that reads inside
  // the block of an earlier one, across its end, before it and past the end of the
  // file all come up.
  const struct {
    const char *name;
    long offset;
    unsigned size;
    unsigned expected;
  } reads[] = {
    { "start of the file", 0, 100, 100 },
    { "inside the first block", 3000, 50, 50 },
    { "across the end of the first block", 4090, 20, 20 },
    { "back before the block", 100, 10, 10 },
    { "larger than a block", 200, 6000, 6000 },
    { "cut by the end of the file", 9990, 20, 10 },
    { "at the end of the file", 10000, 4, 0 },
    { "past the end of the file", 20000, 4, 0 },
    { "inside a block ending the file", 9995, 3, 3 },
    { "negative offset", -4, 8, 0 },
    { "nothing", 50, 0, 0 },
  };
  ByteVectorStream stream(countingBytes(10000));
  PlainFile file(&stream);
  Mod::HeaderReader reader(file);
  for(const auto &r : reads) {
    SCOPED_TRACE(r.name);
    EXPECT_TRUE(readAt(reader, r.offset, r.size, r.expected));
  }
}

TEST(ModHeaderReader, ACopyKeepsItsBlockWhenTheOriginalMovesOn)
{
  ByteVectorStream stream(countingBytes(20000));
  PlainFile file(&stream);
  Mod::HeaderReader tables(file);
  EXPECT_TRUE(readAt(tables, 10, 10, 10));
  Mod::HeaderReader headers = tables;
  EXPECT_TRUE(readAt(tables, 15000, 10, 10));
  EXPECT_TRUE(readAt(headers, 20, 30, 30));
  EXPECT_TRUE(readAt(headers, 12000, 30, 30));
  EXPECT_TRUE(readAt(tables, 15005, 10, 10));
}

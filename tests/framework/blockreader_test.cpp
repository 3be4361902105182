#include "mireth/framework/blockreader_p.h"

#include "framework/testfile.h"
#include "support/testfiles.h"

#include "mireth/framework/filestream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Mireth;
using namespace MirethTest;

namespace {

// A stream over bytes that counts the reads asked of it and the bytes they asked for.
class CountingStream : public ByteVectorStream
{
public:
  explicit CountingStream(const ByteVector &data) : ByteVectorStream(data) {}
  ByteVector readBlock(unsigned long length) override
  {
    ++reads;
    asked += length;
    return ByteVectorStream::readBlock(length);
  }
  int reads = 0;
  unsigned long asked = 0;
};

// A file of length bytes, each the low byte of its offset.
ByteVector countingBytes(unsigned length)
{
  ByteVector bytes(length, 0);
  for(unsigned i = 0; i < length; ++i)
    bytes[static_cast<int>(i)] = static_cast<char>(i);
  return bytes;
}

// Whether the got bytes at bytes are expected bytes of the file at offset, as the
// offsets they came from say.
::testing::AssertionResult bytesOfFile(const unsigned char *bytes, unsigned got, long offset,
                                       unsigned expected)
{
  if(got != expected)
    return ::testing::AssertionFailure() << "read " << got << " bytes, not " << expected;
  for(unsigned i = 0; i < got; ++i) {
    if(bytes[i] != static_cast<unsigned char>(offset + i))
      return ::testing::AssertionFailure() << "wrong byte at " << offset + i;
  }
  return ::testing::AssertionSuccess();
}

// A read through the pointer form of the reader, or through bytesAt().
::testing::AssertionResult readAt(BlockReader &reader, bool asVector, long offset, unsigned size,
                                  unsigned expected)
{
  if(asVector) {
    const ByteVector bytes = reader.bytesAt(offset, size);
    return bytesOfFile(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), offset,
                       expected);
  }
  const unsigned char *bytes = nullptr;
  const unsigned got = reader.read(offset, size, bytes);
  return bytesOfFile(bytes, got, offset, expected);
}

} // namespace

TEST(BlockReader, ReadsThroughItsBlocksAndStopsAtTheEndOfTheFile)
{
  // Each reader over a file of 10000 bytes makes its reads in turn, so that reads
  // inside the block of an earlier one, across its end, before it and past the end of
  // the file all come up; each read costs the stream reads given (each a block the
  // reader counts), of the bytes asked.
  struct Step
  {
    const char *name;
    long offset;
    unsigned size;
    unsigned expected;
    int reads;
    unsigned long asked;
  };
  const ByteVector contents = countingBytes(10000);
  const struct {
    const char *name;
    std::function<BlockReader(File &)> make;
    std::vector<Step> steps;
  } cases[] = {
    { "blocks growing from 4096 to 8192 bytes",
      [](File &f) { return BlockReader(f, 4096, 8192); },
      {
        { "start of the file", 0, 100, 100, 1, 4096 },
        { "inside the block", 3000, 50, 50, 0, 0 },
        { "across the end of the block", 4090, 20, 20, 1, 8192 },
        { "cut by the end of the file", 9990, 20, 10, 0, 0 },
        { "at the end of the file", 10000, 4, 0, 0, 0 },
        { "past the end of the file", 20000, 4, 0, 0, 0 },
        { "back before the block, no larger block", 100, 10, 10, 1, 8192 },
        { "larger than a block", 200, 9000, 9000, 1, 9000 },
        { "negative offset", -4, 8, 0, 0, 0 },
        { "nothing", 50, 0, 0, 0, 0 },
      } },
    { "a block the caller read, then just the bytes asked",
      [&contents](File &f) { return BlockReader(f, contents.mid(1000, 100), 1000, 0, 0); },
      {
        { "inside the block", 1010, 20, 20, 0, 0 },
        { "across the end of the block", 1090, 20, 20, 1, 20 },
        { "before the block", 200, 6000, 6000, 1, 6000 },
        { "cut by the end of the file", 9990, 20, 10, 1, 20 },
        { "inside a block ending the file", 9995, 3, 3, 0, 0 },
        { "past the end of the file", 10005, 3, 0, 0, 0 },
        { "before a block ending the file", 5000, 30, 30, 1, 30 },
      } },
    { "a window of 512 bytes",
      [](File &f) { return BlockReader(f, 512, 512); },
      {
        { "start of the file", 0, 12, 12, 1, 512 },
        { "end of the window", 500, 12, 12, 0, 0 },
        { "across the end of the window", 508, 8, 8, 1, 512 },
        { "far behind the window", 2000, 8, 8, 1, 512 },
        { "larger than the window", 3000, 1000, 1000, 1, 1000 },
        { "cut by the end of the file", 9800, 300, 200, 1, 512 },
        { "inside a window ending the file", 9999, 8, 1, 0, 0 },
      } },
  };
  for(const auto &c : cases) {
    for(const bool asVector : { false, true }) {
      SCOPED_TRACE(std::string(c.name) + (asVector ? ", bytesAt()" : ", read()"));
      CountingStream stream(contents);
      StreamFile file(&stream);
      BlockReader reader = c.make(file);
      for(const Step &s : c.steps) {
        SCOPED_TRACE(s.name);
        const int reads = stream.reads;
        const unsigned long asked = stream.asked;
        const unsigned blocks = reader.blocksRead();
        EXPECT_TRUE(readAt(reader, asVector, s.offset, s.size, s.expected));
        EXPECT_EQ(stream.reads - reads, s.reads);
        EXPECT_EQ(static_cast<int>(reader.blocksRead() - blocks), s.reads);
        EXPECT_EQ(stream.asked - asked, s.asked);
      }
    }
  }
}

TEST(BlockReader, HandsOutViewsThatOutliveTheBlock)
{
  const ByteVector contents = countingBytes(10000);
  CountingStream stream(contents);
  StreamFile file(&stream);
  const ByteVector first = contents.mid(1000, 100);
  BlockReader reader(file, first, 1000, 512, 512);

  const ByteVector inFirst = reader.bytesAt(1010, 20);
  EXPECT_EQ(inFirst.data(), first.data() + 10);
  const ByteVector read = reader.bytesAt(5000, 10);
  const ByteVector inRead = reader.bytesAt(5002, 4);
  EXPECT_EQ(inRead.data(), read.data() + 2);
  EXPECT_EQ(stream.reads, 1);
  EXPECT_EQ(inFirst, contents.mid(1010, 20));
  EXPECT_EQ(read, contents.mid(5000, 10));
}

TEST(BlockReader, ACopyKeepsItsBlockWhenTheOriginalMovesOn)
{
  ByteVectorStream stream(countingBytes(20000));
  StreamFile file(&stream);
  BlockReader tables(file, 4096, 65536);
  EXPECT_TRUE(readAt(tables, false, 10, 10, 10));
  BlockReader headers = tables;
  EXPECT_TRUE(readAt(tables, false, 15000, 10, 10));
  EXPECT_TRUE(readAt(headers, false, 20, 30, 30));
  EXPECT_TRUE(readAt(headers, false, 12000, 30, 30));
  EXPECT_TRUE(readAt(tables, false, 15005, 10, 10));
  // The copy counts the block it started with and the one it read.
  EXPECT_EQ(headers.blocksRead(), 2u);
}

TEST(BlockReader, KeepsAStreamBlockOnlyWhereItsOwnBlockIsMostOfIt)
{
  // A file stream answers small reads with views of a larger block it read ahead. A
  // reader whose blocks are a small part of that one copies them, so that views kept
  // of them hold no more than the reader's block; one whose block is most of it shares
  // it. Either way the bytes are those of the file.
  const ByteVector contents = countingBytes(20000);
  const TempFile temp =
    TempFile::fromBytes(std::string(contents.data(), contents.size()));
  const struct {
    unsigned blockSize;
    bool shared;
  } cases[] = { { 512, false }, { 1024, false }, { 3000, true }, { 4096, true } };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.blockSize);
    FileStream stream(temp.c_str(), true);
    StreamFile file(&stream);
    BlockReader reader(file, c.blockSize, c.blockSize);
    const ByteVector view = reader.bytesAt(8000, 16);
    EXPECT_EQ(view, contents.mid(8000, 16));
    // The stream's own view of the same bytes, from its block read ahead.
    file.seek(8000);
    const ByteVector streamView = file.readBlock(16);
    EXPECT_EQ(streamView, view);
    EXPECT_EQ(streamView.data() == view.data(), c.shared);
  }
}

#include "mireth/framework/bytevectorstream.h"

#include "framework/streamedits.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Mireth;
using namespace MirethTest;

TEST(ByteVectorStream, InsertsAndRemovesLikeAFile)
{
  for(const StreamEdit &e : streamEdits()) {
    SCOPED_TRACE(e.what);
    const std::string old = patternBytes(e.fileSize);
    const std::string data = patternBytes(e.dataSize, 2);
    const ByteVector original = toVector(old);
    ByteVectorStream stream(original);
    const bool refused = applyEdit(stream, e, data);
    // A refused edit must also set the error flag, and an accepted one must leave it clear.
    EXPECT_EQ(refused, stream.hasError());
    const std::string expected = editedBytes(old, e, data);
    EXPECT_TRUE(toString(*stream.data()) == expected);
    if(e.remove) {
      // After a removal the position is the new end of the data, or 0 if the start was not inside
      // the data.
      EXPECT_EQ(e.start < e.fileSize ? static_cast<long>(expected.size()) : 0, stream.tell());
    }
    else if(!refused) {
      EXPECT_EQ(static_cast<long>(e.start + e.dataSize), stream.tell());
    }
    // The caller's vector never sees the stream's changes.
    EXPECT_TRUE(toString(original) == old);
  }
}

TEST(ByteVectorStream, ReadsWritesAndSeeks)
{
  ByteVectorStream stream(ByteVector("0123456789"));
  EXPECT_STREQ("", stream.name());
  EXPECT_TRUE(stream.isOpen());
  EXPECT_FALSE(stream.readOnly());

  stream.seek(10);
  EXPECT_TRUE(stream.readBlock(1).isEmpty());
  // Position 6 plus two bytes read gives 8; going back 3 gives 5, where the next read starts.
  stream.seek(-4, IOStream::End);
  EXPECT_EQ("67", toString(stream.readBlock(2)));
  stream.seek(-3, IOStream::Current);
  EXPECT_EQ("5678", toString(stream.readBlock(4)));
  stream.seek(0);
  // A count far above the length returns what is there and stops at the end.
  EXPECT_EQ("0123456789", toString(stream.readBlock(~0UL)));
  EXPECT_EQ(10, stream.tell());

  // A write beyond the end leaves a gap of zero bytes.
  stream.seek(20);
  stream.writeBlock(ByteVector("ab"));
  EXPECT_EQ(22, stream.length());
  EXPECT_EQ(22, stream.tell());
  EXPECT_EQ("0123456789" + std::string(10, '\0') + "ab", toString(*stream.data()));

  stream.truncate(10);
  // Five bytes are asked for but two remain after offset 8, so the removal stops at the end
  // without an error.
  stream.removeBlock(8, 5);
  EXPECT_EQ("01234567", toString(*stream.data()));
  EXPECT_EQ(8, stream.tell());
  EXPECT_FALSE(stream.hasError());
}

TEST(ByteVectorStream, RefusesPositionsItCannotReach)
{
  struct Case {
    const char *what;
    long offset;
    IOStream::Position origin;
  } cases[] = {
    {"before the start", -1, IOStream::Beginning},
    {"back past the start", -4, IOStream::Current},
    {"from the end past the start", -11, IOStream::End},
    {"past the largest position", LONG_MAX, IOStream::Current},
    {"a bad origin", 0, static_cast<IOStream::Position>(3)},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ByteVectorStream stream(ByteVector("0123456789"));
    // From position 3 of 10 bytes, -4 leads to -1, as does -11 from the end, and LONG_MAX would
    // overflow. A failed seek must leave the position at 3.
    stream.seek(3);
    stream.seek(c.offset, c.origin);
    EXPECT_EQ(3, stream.tell());
    EXPECT_TRUE(stream.hasError());
    stream.clearError();
    EXPECT_FALSE(stream.hasError());
  }

  // Data larger than a ByteVector can hold is refused.
  ByteVectorStream stream(ByteVector("0123456789"));
  // Two bytes written here would need a size of 2^32 + 1. The refusal must come before the gap is
  // filled, as the final check for the ten digits shows.
  stream.seek(0xFFFFFFFFL);
  stream.writeBlock(ByteVector("ab"));
  EXPECT_TRUE(stream.hasError());
  stream.clearError();
  stream.truncate(-1);
  EXPECT_TRUE(stream.hasError());
  EXPECT_EQ("0123456789", toString(*stream.data()));
}

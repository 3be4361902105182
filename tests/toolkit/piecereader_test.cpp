#include "mireth/toolkit/piecereader_p.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Mireth;

namespace {

// Bytes 1, 2, 3, ... n.
ByteVector sequence(unsigned n)
{
  ByteVector bytes(n, 0);
  for(unsigned i = 0; i < n; ++i)
    bytes[static_cast<int>(i)] = static_cast<char>(i + 1);
  return bytes;
}

// The little-endian number of the four bytes of sequence() from offset on.
unsigned numberAt(unsigned offset)
{
  return (offset + 1) | (offset + 2) << 8 | (offset + 3) << 16 | (offset + 4) << 24;
}

// The bytes cut into pieces before every offset whose bit is set in cuts, with an empty
// piece at each cut whose bit is set in empties as well (and one in front when bit 0 of
// empties is set).
std::vector<Piece> piecesOf(const ByteVector &bytes, unsigned cuts, unsigned empties)
{
  std::vector<Piece> pieces;
  if(empties & 1)
    pieces.push_back(ByteVector());
  unsigned start = 0;
  for(unsigned i = 1; i < bytes.size(); ++i) {
    if(cuts & (1u << i)) {
      pieces.push_back(bytes.mid(start, i - start));
      if(empties & (1u << i))
        pieces.push_back(ByteVector());
      start = i;
    }
  }
  pieces.push_back(bytes.mid(start));
  return pieces;
}

} // namespace

TEST(PieceReader, ReadsNumbersAndBytesAcrossEveryCutOfThePieces)
{
  const unsigned length = 12;
  const ByteVector bytes = sequence(length);
  for(unsigned cuts = 0; cuts < (1u << length); cuts += 2) {
    for(unsigned empties : { 0u, 0x555u, 0xAAAu }) {
      const std::vector<Piece> pieces = piecesOf(bytes, cuts, empties);
      SCOPED_TRACE(::testing::Message() << "cuts " << cuts << ", empties " << empties);

      PieceReader numbers(pieces);
      ASSERT_EQ(numbers.remaining(), length);
      for(unsigned offset = 0; offset < length; offset += 4) {
        ASSERT_EQ(numbers.readUInt32LE(), numberAt(offset));
        ASSERT_EQ(numbers.remaining(), length - offset - 4);
      }

      // Numbers at odd offsets, between bytes taken and skipped.
      PieceReader mixed(pieces);
      mixed.skip(1);
      ASSERT_EQ(mixed.readUInt32LE(), numberAt(1));
      ASSERT_EQ(mixed.take(2), bytes.mid(5, 2));
      ASSERT_EQ(mixed.readUInt32LE(), numberAt(7));
      char rest[2] = {};
      ASSERT_EQ(mixed.peek(rest, 4), 1u);
      ASSERT_EQ(rest[0], bytes[11]);
      ASSERT_EQ(mixed.take(1), bytes.mid(11, 1));
      ASSERT_EQ(mixed.remaining(), 0u);
    }
  }
}

namespace {

// A source of the bytes of sequence(), counting what it is asked for; it fails when
// told to.
class CountingSource : public PieceSource
{
public:
  ByteVector bytes(unsigned long long offset, unsigned size) override
  {
    ++asked;
    if(failing)
      return ByteVector();
    return sequence(64).mid(static_cast<unsigned>(offset), size);
  }
  unsigned asked = 0;
  bool failing = false;
};

} // namespace

TEST(PieceReader, AsksASourceForPiecesNotReadOnlyWhenTheirBytesAreNeeded)
{
  const ByteVector bytes = sequence(64);
  auto source = std::make_shared<CountingSource>();
  // Bytes 0-9 at hand, 10-49 in the source, 50-63 at hand.
  const std::vector<Piece> pieces = {Piece(bytes.mid(0, 10)), Piece(source, 10, 40), Piece(bytes.mid(50))};

  PieceReader reader(pieces);
  EXPECT_EQ(64u, reader.remaining());
  EXPECT_TRUE(reader.isRead(10));
  EXPECT_FALSE(reader.isRead(11));
  reader.skip(8);
  std::vector<Piece> parts;
  reader.takeParts(44, parts);  // bytes 8-51, across the source's piece
  EXPECT_EQ(0u, source->asked);
  ASSERT_EQ(3u, parts.size());
  EXPECT_TRUE(parts[0].isRead());
  EXPECT_FALSE(parts[1].isRead());
  EXPECT_EQ(10u, parts[1].sourceOffset);
  EXPECT_EQ(bytes.mid(52, 4), reader.take(4));
  EXPECT_EQ(bytes.mid(8, 44), PieceReader::join(parts));
  EXPECT_EQ(1u, source->asked);

  // A number across the pieces asks once, however much of the piece is taken after.
  PieceReader numbers(pieces);
  numbers.skip(8);
  EXPECT_EQ(numberAt(8), numbers.readUInt32LE());
  EXPECT_EQ(bytes.mid(12, 30), numbers.take(30));
  EXPECT_EQ(2u, source->asked);
  EXPECT_FALSE(numbers.failed());

  // A source that fails ends the bytes there.
  source->failing = true;
  PieceReader failing(pieces);
  failing.skip(9);
  EXPECT_EQ(0u, failing.readUInt32LE());
  EXPECT_TRUE(failing.failed());
  EXPECT_EQ(0u, failing.remaining());
  EXPECT_TRUE(failing.take(4).isEmpty());
  EXPECT_TRUE(PieceReader::join(pieces).isEmpty());
}

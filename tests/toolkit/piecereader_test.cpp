#include "mireth/toolkit/piecereader_p.h"

#include <gtest/gtest.h>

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

#ifndef MIRETH_OGG_OGGPAGEHEADER_P_H
#define MIRETH_OGG_OGGPAGEHEADER_P_H

// Page header fields read straight from bytes, for the code that reads headers from a
// file and for the code that renumbers pages while it moves them through a buffer.

#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/bytevectorlist.h"

namespace Mireth {
namespace Ogg {
namespace PageBytes {

// The fixed part of a header, up to and including the segment count.
const unsigned FixedHeaderSize = 27;
// Offsets of the fields that renumbering rewrites.
const unsigned SequenceNumberOffset = 18;
const unsigned ChecksumOffset = 22;
// The largest page: 255 segments of 255 bytes.
const unsigned MaxPageSize = FixedHeaderSize + 255 + 255 * 255;

// Header type bits.
const unsigned char ContinuedFlag = 0x01;
const unsigned char FirstPageFlag = 0x02;
const unsigned char LastPageFlag = 0x04;

struct RawHeader
{
  unsigned char flags = 0;
  long long granulePosition = 0;
  unsigned serialNumber = 0;
  unsigned sequenceNumber = 0;
  unsigned segmentCount = 0;
  // FixedHeaderSize + segmentCount, once the segment count is known.
  unsigned headerSize = 0;
  // Sum of the lacing values, once the whole segment table is known.
  unsigned dataSize = 0;
};

enum ParseResult {
  // Not a page header: no capture pattern, or no segments.
  NotAHeader,
  // The bytes end before the header does; more bytes are needed.
  NeedMore,
  // The whole header (fixed part and segment table) was read.
  Complete
};

// Four bytes least significant first, as the fields of a header are stored. (Written
// out byte by byte, which the compiler turns into one load or store.)
inline unsigned littleEndian32(const unsigned char *p)
{
  return static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8 |
         static_cast<unsigned>(p[2]) << 16 | static_cast<unsigned>(p[3]) << 24;
}

inline void storeLittleEndian32(unsigned char *p, unsigned value)
{
  p[0] = static_cast<unsigned char>(value);
  p[1] = static_cast<unsigned char>(value >> 8);
  p[2] = static_cast<unsigned char>(value >> 16);
  p[3] = static_cast<unsigned char>(value >> 24);
}

// Reads the header that starts at offset in data.
ParseResult parseHeader(const ByteVector &data, unsigned offset, RawHeader &header);

// Computes the CRC of the page of pageSize bytes at offset in data (whose CRC field
// holds 0) and stores it in the field.
void setChecksum(ByteVector &data, unsigned offset, unsigned pageSize);
// The same for a page held as its header (with a CRC field of 0) and the pieces of
// its data, each shorter than 64 KiB: the CRCs of the pieces are combined, so that the
// page need not be joined.
void setChecksum(ByteVector &header, const ByteVectorList &data);

// The CRC of a page of pageSize bytes (at most 65535) whose CRC was checksum, after
// the four bytes at offset were XORed with the bytes of changed (most significant byte
// first, as they lie in the page). The Ogg CRC (initial value 0, no final XOR) is linear,
// so this is checksum XOR the CRC of the changed bits followed by as many zero bytes as
// the page has behind them: a few multiplications instead of a pass over the page.
unsigned updatedChecksum(unsigned checksum, unsigned changed, unsigned offset, unsigned pageSize);

} // namespace PageBytes
} // namespace Ogg
} // namespace Mireth

#endif

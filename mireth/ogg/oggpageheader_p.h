#ifndef MIRETH_OGG_OGGPAGEHEADER_P_H
#define MIRETH_OGG_OGGPAGEHEADER_P_H

// Page header fields read straight from bytes, for the code that reads headers from a
// file and for the code that renumbers pages while it moves them through a buffer.

#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/bytevectorlist.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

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

// Four bytes least significant first, as the fields of a header are stored: one load
// or store on a little-endian processor.
inline unsigned littleEndian32(const unsigned char *p)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::uint32_t value;
  std::memcpy(&value, p, 4);
  return value;
#else
  return static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8 |
         static_cast<unsigned>(p[2]) << 16 | static_cast<unsigned>(p[3]) << 24;
#endif
}

inline void storeLittleEndian32(unsigned char *p, unsigned value)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  const std::uint32_t v = value;
  std::memcpy(p, &v, 4);
#else
  p[0] = static_cast<unsigned char>(value);
  p[1] = static_cast<unsigned char>(value >> 8);
  p[2] = static_cast<unsigned char>(value >> 16);
  p[3] = static_cast<unsigned char>(value >> 24);
#endif
}

// The sum of the n bytes at p (the lacing values of a page); room is how many bytes may
// be read from p, at least n. Renumbering adds up the segment table of every page of a
// file, so 16 bytes are summed at a time where they may be read.
inline unsigned sumOfBytes(const unsigned char *p, unsigned n, unsigned long long room)
{
  unsigned sum = 0;
  unsigned i = 0;
#if defined(__x86_64__)
  if(room >= (n + 15) / 16 * 16) {
    const __m128i zero = _mm_setzero_si128();
    __m128i sums = zero;
    for(; i + 16 <= n; i += 16)
      sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i)), zero));
    if(i < n) {
      // The bytes past the table are masked off before they are added.
      alignas(16) static const unsigned char ones[32] = {
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
      };
      const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i *>(ones + 16 - (n - i)));
      const __m128i last = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i)), mask);
      sums = _mm_add_epi64(sums, _mm_sad_epu8(last, zero));
      i = n;
    }
    sum = static_cast<unsigned>(_mm_cvtsi128_si64(sums)) +
          static_cast<unsigned>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
#else
  (void)room;
#endif
  for(; i < n; ++i)
    sum += p[i];
  return sum;
}

// Reads the header that starts at p, with `available` bytes at hand from there. Inline:
// renumbering runs this for every page of a file.
inline ParseResult parseHeader(const unsigned char *p, unsigned long long available, RawHeader &header)
{
  if(available < 4)
    return NeedMore;
  if(p[0] != 'O' || p[1] != 'g' || p[2] != 'g' || p[3] != 'S')
    return NotAHeader;
  if(available < FixedHeaderSize)
    return NeedMore;
  header.flags = p[5];
  header.granulePosition = static_cast<long long>(
    littleEndian32(p + 6) | static_cast<unsigned long long>(littleEndian32(p + 10)) << 32);
  header.serialNumber = littleEndian32(p + 14);
  header.sequenceNumber = littleEndian32(p + 18);
  header.segmentCount = p[26];
  if(header.segmentCount == 0)
    return NotAHeader;
  header.headerSize = FixedHeaderSize + header.segmentCount;
  if(available < header.headerSize)
    return NeedMore;
  header.dataSize = sumOfBytes(p + FixedHeaderSize, header.segmentCount, available - FixedHeaderSize);
  return Complete;
}

// Reads the header that starts at offset in data.
ParseResult parseHeader(const ByteVector &data, unsigned offset, RawHeader &header);

// Computes the CRC of a page held as its header (with a CRC field of 0) and the pieces
// of its data, each shorter than 64 KiB, and stores it in the header's field: the CRCs
// of the pieces are combined, so that the page need not be joined.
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

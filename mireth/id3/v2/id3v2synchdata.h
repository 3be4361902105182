#ifndef MIRETH_ID3_V2_ID3V2SYNCHDATA_H
#define MIRETH_ID3_V2_ID3V2SYNCHDATA_H

// Synch-safe integers and the removal of unsynchronisation.
//
// ID3v2 keeps the bit pattern 11111111 111xxxxx (an MPEG frame sync) out of a tag so
// that players which do not know the tag do not take it for audio. Sizes are therefore
// stored "synch-safe": 7 bits per byte, the high bit always 0, so four bytes carry 28
// bits. Frame data can be "unsynchronised": the writer inserts a zero byte after every
// 0xFF that is followed by a byte of 111xxxxx or by a zero; decode() takes those out.

#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/bytevector.h"

namespace Mireth {
namespace ID3v2 {
namespace SynchData {

// The synch-safe number in the first four bytes of data (all of data when shorter; no
// bytes give 0). When one of those bytes has its high bit set, the writer stored a
// plain integer instead: the bytes are then read as a big-endian number (fewer than
// four bytes are padded with zero bytes at their end).
MIRETH_EXPORT unsigned toUInt(const ByteVector &data);

// The four synch-safe bytes of value; bits above bit 27 are lost.
MIRETH_EXPORT ByteVector fromUInt(unsigned value);

// data with unsynchronisation removed: a zero byte that directly follows a 0xFF byte
// is dropped (one zero per 0xFF).
MIRETH_EXPORT ByteVector decode(const ByteVector &data);

} // namespace SynchData
} // namespace ID3v2
} // namespace Mireth

#endif

#ifndef MIRETH_APE_APEITEMLAYOUT_P_H
#define MIRETH_APE_APEITEMLAYOUT_P_H

// The fixed fields of an APE item, shared by the item and the tag that walks the item
// list: the value length and the flags, two little-endian 32-bit words, then the key
// and the zero that ends it.

#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/stringlist.h"

namespace Mireth {
namespace APE {
namespace ItemLayout {

// Value length, flags and the zero that ends the key.
constexpr unsigned fixedSize = 9;
// The smallest item: the fixed fields and a two-byte key.
constexpr unsigned minimumSize = fixedSize + 2;
constexpr unsigned flagsOffset = 4;
constexpr unsigned keyOffset = 8;
// Bit 0 of the flags marks a read-only item, bits 1-2 give its type (Item::ItemTypes).
constexpr unsigned readOnlyFlag = 1;
constexpr unsigned typeShift = 1;
constexpr unsigned typeMask = 0x03;

// The little-endian 32-bit word at bytes; the caller has checked that the four bytes
// are there.
inline unsigned word(const char *bytes)
{
  const auto *b = reinterpret_cast<const unsigned char *>(bytes);
  return static_cast<unsigned>(b[0]) | (static_cast<unsigned>(b[1]) << 8) |
         (static_cast<unsigned>(b[2]) << 16) | (static_cast<unsigned>(b[3]) << 24);
}

// The values of a text item whose value of valueLength bytes begins at valueOffset in
// data (the caller has checked that it lies inside): UTF-8 values separated by single
// zero bytes.
StringList textValues(const ByteVector &data, unsigned valueOffset, unsigned valueLength);

} // namespace ItemLayout
} // namespace APE
} // namespace Mireth

#endif

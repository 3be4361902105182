#ifndef MIRETH_MP4_MP4ITEMATOMSPANS_P_H
#define MIRETH_MP4_MP4ITEMATOMSPANS_P_H

#include "mireth/toolkit/bytevector.h"

#include <memory_resource>
#include <vector>

namespace Mireth {
namespace MP4 {

class Atom;

// An item atom (a child of "ilst") as the walk of the atom tree found it: the item list
// it belongs to, where it is, how long it is and its type.
struct ItemAtomSpan {
  const Atom *itemList;
  long offset;
  long length;
  unsigned int type;
  // The payload (the bytes behind the 8-byte header) as a view of the block the header
  // was read from when that block holds all of it, else its first 16 bytes when the
  // block holds those, else empty.
  ByteVector payload;
};

// The item atoms of the tree that MP4::File keeps for itself, in file order: that tree
// holds no Atom of them (see Atoms), and its tag reads them from here. Made on the stack
// while a file is opened: the spans of up to 20 items (most item lists) lie in the
// object itself, and only more of them take memory of their own.
class ItemAtomSpans
{
public:
  ItemAtomSpans() : m_room(m_bytes, sizeof(m_bytes)), spans(&m_room) { spans.reserve(inPlace); }
  ItemAtomSpans(const ItemAtomSpans &) = delete;
  ItemAtomSpans &operator=(const ItemAtomSpans &) = delete;

private:
  static constexpr unsigned inPlace = 20;
  alignas(ItemAtomSpan) unsigned char m_bytes[inPlace * sizeof(ItemAtomSpan)];
  std::pmr::monotonic_buffer_resource m_room;

public:
  std::pmr::vector<ItemAtomSpan> spans;
};

} // namespace MP4
} // namespace Mireth

#endif

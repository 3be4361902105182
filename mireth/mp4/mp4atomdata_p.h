#ifndef MIRETH_MP4_MP4ATOMDATA_P_H
#define MIRETH_MP4_MP4ATOMDATA_P_H

#include "mireth/mp4/mp4item.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/bytevectorlist.h"

namespace Mireth {
namespace MP4 {

// Walks the sub-atoms in the payload of an item atom (the bytes after its 8-byte
// header). Each sub-atom is size (4), name (4), type or version/flags (4), then for
// "data" a 4-byte locale and the value; "mean" and "name" carry their text right after
// the flags. With `freeForm` the first two must be "mean" and "name"; all others must
// be "data". A "data" atom whose type differs from `expectedType` (unless that is -1)
// is skipped. The walk ends at the end of the payload or at the first sub-atom that is
// too short or misnamed, keeping what it found; values are clipped to the payload.
//
// `visit(type, value)` is called for each sub-atom found, in order; the walk also ends
// when it returns false.
template <class Visit>
void forEachDataAtom(const ByteVector &payload, long expectedType, bool freeForm, Visit visit)
{
  const unsigned long size = payload.size();
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(payload.data());
  auto u32 = [bytes](unsigned long at) {
    return (static_cast<unsigned long>(bytes[at]) << 24) | (static_cast<unsigned long>(bytes[at + 1]) << 16) |
           (static_cast<unsigned long>(bytes[at + 2]) << 8) | static_cast<unsigned long>(bytes[at + 3]);
  };
  auto named = [bytes](unsigned long at, const char *name) {
    return bytes[at] == static_cast<unsigned char>(name[0]) && bytes[at + 1] == static_cast<unsigned char>(name[1]) &&
           bytes[at + 2] == static_cast<unsigned char>(name[2]) && bytes[at + 3] == static_cast<unsigned char>(name[3]);
  };

  unsigned long pos = 0;
  for(int index = 0; size - pos >= 12; ++index) {
    const unsigned long length = u32(pos);
    const AtomDataType type = static_cast<AtomDataType>(u32(pos + 8));

    if(freeForm && index < 2) {
      if(length < 12 || !named(pos + 4, index == 0 ? "mean" : "name"))
        break;
      if(!visit(type, payload.mid(static_cast<unsigned>(pos + 12), static_cast<unsigned>(length - 12))))
        break;
    }
    else {
      // A "data" atom has 16 header bytes before its value.
      if(length < 16 || !named(pos + 4, "data"))
        break;
      if(expectedType == -1 || static_cast<unsigned long>(expectedType) == type) {
        if(!visit(type, payload.mid(static_cast<unsigned>(pos + 16), static_cast<unsigned>(length - 16))))
          break;
      }
    }
    if(length >= size - pos)
      break;
    pos += length;
  }
}

// size (payload size + 8), name, payload.
ByteVector renderAtom(const ByteVector &name, const ByteVector &payload);

// Atoms being rendered, kept as the pieces they are made of (headers, and the values
// themselves, such as the data of a cover) and joined into one vector once at the end,
// so that a large value is copied once whatever the depth of the atoms around it.
class AtomPieces
{
public:
  void append(const ByteVector &bytes);
  void append(const AtomPieces &other);

  // Makes the pieces the payload of an atom named `name`: size (payload size + 8),
  // name, payload.
  void wrap(const ByteVector &name);

  unsigned long long size() const { return m_size; }
  bool isEmpty() const { return m_size == 0; }

  // The pieces in one vector; an empty vector when they would not fit one.
  ByteVector join() const;

private:
  ByteVectorList m_pieces;
  unsigned long long m_size = 0;
};

} // namespace MP4
} // namespace Mireth

#endif

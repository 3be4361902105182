#ifndef MIRETH_MP4_MP4ATOMDATA_P_H
#define MIRETH_MP4_MP4ATOMDATA_P_H

#include "mireth/mp4/mp4item.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/list.h"

namespace Mireth {
namespace MP4 {

// The type indicator and value bytes of one "data", "mean" or "name" sub-atom of an
// item atom.
struct AtomData {
  AtomDataType type;
  ByteVector data;
};

typedef List<AtomData> AtomDataList;

// Walks the sub-atoms in the payload of an item atom (the bytes after its 8-byte
// header). Each sub-atom is size (4), name (4), type or version/flags (4), then for
// "data" a 4-byte locale and the value; "mean" and "name" carry their text right after
// the flags. With `freeForm` the first two must be "mean" and "name"; all others must
// be "data". A "data" atom whose type differs from `expectedType` (unless that is -1)
// is skipped. The walk ends at the end of the payload or at the first sub-atom that is
// too short or misnamed, keeping what it found; values are clipped to the payload.
AtomDataList parseDataAtoms(const ByteVector &payload, long expectedType, bool freeForm);

// size (payload size + 8), name, payload.
ByteVector renderAtom(const ByteVector &name, const ByteVector &payload);

} // namespace MP4
} // namespace Mireth

#endif

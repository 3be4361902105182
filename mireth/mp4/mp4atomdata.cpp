/*
 * Splits the payload of an item atom into typed values and builds the bytes of new atoms. The walk
 * steps by the big-endian size field of each sub-atom, the same field the writer puts in front.
 */
#include "mireth/mp4/mp4atomdata_p.h"

using namespace Mireth;

MP4::AtomDataList MP4::parseDataAtoms(const ByteVector &payload, long expectedType, bool freeForm)
{
  AtomDataList result;
  const unsigned long size = payload.size();
  unsigned long pos = 0;
  // The subtraction is unsigned but cannot wrap: the last check in the loop breaks before pos
  // could reach size.
  for(int index = 0; size - pos >= 12; ++index) {
    const unsigned long length = payload.toUInt(static_cast<unsigned>(pos), true);
    const ByteVector name = payload.mid(static_cast<unsigned>(pos + 4), 4);
    const AtomDataType type = static_cast<AtomDataType>(payload.toUInt(static_cast<unsigned>(pos + 8), true));

    if(freeForm && index < 2) {
      if(length < 12 || name != (index == 0 ? "mean" : "name"))
        break;
      result.append(AtomData{type, payload.mid(static_cast<unsigned>(pos + 12),
                                               static_cast<unsigned>(length - 12))});
    }
    else {
      // A "data" atom has 16 header bytes before its value.
      if(length < 16 || name != "data")
        break;
      // A mismatch skips just this value and the walk goes on; "mean" and "name" entries are kept
      // whatever expectedType is.
      if(expectedType == -1 || static_cast<unsigned long>(expectedType) == type)
        result.append(AtomData{type, payload.mid(static_cast<unsigned>(pos + 16),
                                                 static_cast<unsigned>(length - 16))});
    }
    if(length >= size - pos)
      break;
    pos += length;
  }
  return result;
}

ByteVector MP4::renderAtom(const ByteVector &name, const ByteVector &payload)
{
  // The size field counts its own 8-byte header, so a 5-byte payload gives 13.
  return ByteVector::fromUInt(payload.size() + 8, true) + name + payload;
}

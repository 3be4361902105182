#ifndef MIRETH_ID3_V2_FRAMES_ELEMENTID_P_H
#define MIRETH_ID3_V2_FRAMES_ELEMENTID_P_H

// Element IDs of chapter (CHAP) and table-of-contents (CTOC) frames: Latin-1 bytes
// that end with one zero byte in the frame.

#include "mireth/toolkit/bytevector.h"

namespace Mireth {
namespace ID3v2 {
namespace ElementID {

// id without one zero byte at its end.
inline ByteVector stripped(const ByteVector &id)
{
  return id.endsWith(ByteVector(1, 0)) ? id.mid(0, id.size() - 1) : id;
}

// The bytes of data from *position up to the next zero byte; *position is moved past
// that zero byte. Without a zero byte the result is empty and *position stays.
inline ByteVector read(const ByteVector &data, unsigned *position)
{
  const int end = data.find(ByteVector(1, 0), *position);
  if(end < 0)
    return ByteVector();
  const ByteVector id = data.mid(*position, static_cast<unsigned>(end) - *position);
  *position = static_cast<unsigned>(end) + 1;
  return id;
}

// id followed by its zero byte.
inline ByteVector render(const ByteVector &id)
{
  ByteVector data(id);
  data.append(static_cast<char>(0));
  return data;
}

} // namespace ElementID
} // namespace ID3v2
} // namespace Mireth

#endif

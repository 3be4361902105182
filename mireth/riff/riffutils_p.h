#ifndef MIRETH_RIFF_RIFFUTILS_P_H
#define MIRETH_RIFF_RIFFUTILS_P_H

#include "mireth/toolkit/bytevector.h"

namespace Mireth {
namespace RIFF {

// Chunk identifiers (and the field identifiers of INFO lists) are four characters
// from 0x20 to 0x7F.
// Four bytes of a chunk identifier: none of them a control character.
inline bool isValidChunkName(const char *name)
{
  for(int i = 0; i < 4; ++i) {
    if(static_cast<signed char>(name[i]) < 32)
      return false;
  }
  return true;
}

inline bool isValidChunkName(const ByteVector &name)
{
  return name.size() == 4 && isValidChunkName(name.data());
}

// WAV and AIFF files carry an ID3v2 tag in a chunk of either name.
inline bool isID3v2ChunkName(const ByteVector &name)
{
  return name == "ID3 " || name == "id3 ";
}

} // namespace RIFF
} // namespace Mireth

#endif

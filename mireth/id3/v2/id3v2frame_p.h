#ifndef MIRETH_ID3_V2_ID3V2FRAME_P_H
#define MIRETH_ID3_V2_ID3V2FRAME_P_H

// Rules about frame IDs and fixed values that the frame base, the frame factory and
// the frame classes share.

#include "mireth/toolkit/bytevector.h"

namespace Mireth {
namespace ID3v2 {
namespace FrameRules {

// Frame IDs are made of the characters "A" to "Z" and "0" to "9".
inline bool isFrameIDCharacter(char c)
{
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A frame ID of tag versions 2.3 and 2.4: exactly four such characters.
bool isValidFrameID(const ByteVector &id);

// Frames that hold a list of text values: every ID beginning with "T", and four
// frames whose IDs do not ("WFED" podcast URL, "MVNM" and "MVIN" movement name and
// number, "GRP1" grouping).
bool isTextFrameID(const ByteVector &id);

// The owner that MusicBrainz tools write into the UFID frame that carries the
// MusicBrainz track id.
constexpr const char musicBrainzOwner[] = "http://musicbrainz.org";

} // namespace FrameRules
} // namespace ID3v2
} // namespace Mireth

#endif

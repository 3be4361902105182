#ifndef MIRETH_ID3_V2_ID3V2TAG_P_H
#define MIRETH_ID3_V2_ID3V2TAG_P_H

// For the files that read ID3v2 tags: a tag whose large pictures stay in the file until
// they are needed. Such a file reads them back (readDeferredPictures()) before it
// writes anything, since a write moves or overwrites the bytes they are read from.

#include "mireth/id3/v2/id3v2tag.h"

namespace Mireth {
namespace ID3v2 {

class TagAccess
{
public:
  // The tag at tagOffset of file, as Tag(file, tagOffset, factory) reads it, except
  // that the picture data of APIC frames of 16 KiB or more is left in the file when
  // the frames before and after them can be found without it.
  static Tag *readDeferringPictures(File *file, long tagOffset, const FrameFactory *factory);

  // Reads the picture data that tag left in the file; false when some could not be
  // read. A null tag has none.
  static bool readDeferredPictures(const Tag *tag);
};

} // namespace ID3v2
} // namespace Mireth

#endif

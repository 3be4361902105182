#ifndef MIRETH_APE_APETAG_P_H
#define MIRETH_APE_APETAG_P_H

// For the files that read APE tags: a tag whose large binary values (covers) stay in
// the file until they are needed. Such a file reads them back (readDeferredValues())
// before it writes anything, since a write moves or overwrites the bytes they are read
// from.

#include "mireth/ape/apetag.h"

namespace Mireth {
namespace APE {

class TagAccess
{
public:
  // The tag whose footer begins at footerLocation of file, as Tag(file, footerLocation)
  // reads it, except that the values of binary items of 16 KiB or more are left in the
  // file when the items can be walked from their headers.
  static Tag *readDeferringValues(Mireth::File *file, long footerLocation);

  // Reads the values that tag left in the file; false when some could not be read. A
  // null tag has none.
  static bool readDeferredValues(const Tag *tag);
};

} // namespace APE
} // namespace Mireth

#endif

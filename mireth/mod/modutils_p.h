#ifndef MIRETH_MOD_MODUTILS_P_H
#define MIRETH_MOD_MODUTILS_P_H

// Pieces shared by the tracker module formats: their text fields, the order list of
// S3M and IT, and the name fields whose texts make up a module's comment.

#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/string.h"

#include <vector>

namespace Mireth {
namespace Mod {

class FileBase;

// The text of a fixed-width field: it ends at the first zero byte, each byte 0xFF
// stands for a space, and the bytes are Latin-1.
String textField(const ByteVector &bytes);

// Reads the order list of S3M and IT files at the current position: up to
// orderCount pattern numbers, where 255 ends the list and 254 is a marker that does
// not count. Sets the number of patterns played; false when the list is cut short by
// the end of the file before its end marker.
bool readOrderList(FileBase &file, unsigned orderCount, unsigned &lengthInPatterns);

// One of the names a module file keeps in a fixed-size field: line `line` of the
// comment goes into the size bytes at offset, as at most textSize bytes of text
// followed by zero bytes.
struct NameField
{
  long offset;
  unsigned long line;
  unsigned long size;
  unsigned long textSize;
};

// Writes the lines of comment (split at line feeds) into their fields; a field whose
// line the comment lacks gets an empty name. A field that does not lie wholly inside
// the file is left alone, so that a save never makes the file longer.
void writeNames(FileBase &file, const std::vector<NameField> &fields, const String &comment);

} // namespace Mod
} // namespace Mireth

#endif

#ifndef MIRETH_MOD_MODUTILS_P_H
#define MIRETH_MOD_MODUTILS_P_H

// Pieces shared by the tracker module formats: the reader of their headers, their text
// fields and numbers, the order list of S3M and IT, and the name fields whose texts
// make up a module's comment.

#include "mireth/framework/blockreader_p.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/string.h"

#include <string>
#include <vector>

namespace Mireth {
namespace Mod {

class FileBase;

// A reader of the headers of a module file. The headers (the module header, the order
// and position tables, the instrument and sample headers) mostly lie close together,
// so that one block serves several of them: the first block of 4 KiB holds the headers
// of most S3M and IT files, and the module header and first patterns of an XM file.
// Each further block is twice as large, up to 64 KiB: the headers of a file that needs
// more than one block are spread over its pattern and sample data (an XM file walks
// through all of it), and fewer, larger reads cost less than many small ones.
inline BlockReader headerReader(File &file)
{
  return BlockReader(file, 4096, 64 * 1024);
}

// The text of a fixed-width field of size bytes: it ends at the first zero byte, each
// byte 0xFF stands for a space, and the bytes are Latin-1.
String textField(const unsigned char *bytes, unsigned size);
String textField(const ByteVector &bytes);

// The number in the width bytes (at most 4) at bytes, least significant byte first.
inline unsigned long littleEndian(const unsigned char *bytes, unsigned width)
{
  unsigned long number = 0;
  for(unsigned i = width; i > 0; --i)
    number = (number << 8) | bytes[i - 1];
  return number;
}

// Lines of Latin-1 text joined by line feeds: the comment of a module, made of the
// texts of its name fields.
class TextLines
{
public:
  // Makes room for lineCount lines of at most lineSize bytes.
  void reserve(unsigned long lineCount, unsigned long lineSize);
  // Adds a line with the text of a fixed-width field (as textField() reads it).
  void addField(const unsigned char *bytes, unsigned size);
  // Adds a line of Latin-1 bytes as they are.
  void addLine(const std::string &line);
  // Adds the lines of other after these.
  void addLines(const TextLines &other);

  unsigned count() const { return m_count; }
  // The lines joined by line feeds; an empty String when there are none.
  String toString() const;

private:
  void startLine();

  std::string m_text;
  unsigned m_count = 0;
};

// The order list of S3M and IT files: up to orderCount pattern numbers of which
// available are at orders, where 255 ends the list and 254 is a marker that does not
// count. Sets the number of patterns played; false when the list is cut short by the
// end of the file (fewer than orderCount bytes available) before its end marker.
bool readOrderList(const unsigned char *orders, unsigned available, unsigned orderCount,
                   unsigned &lengthInPatterns);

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

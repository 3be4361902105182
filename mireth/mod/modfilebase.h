#ifndef MIRETH_MOD_MODFILEBASE_H
#define MIRETH_MOD_MODFILEBASE_H

#include "mireth/framework/file.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/string.h"

namespace Mireth {

class IOStream;

namespace Mod {

// The base of the tracker module files (MOD, S3M, IT, XM): reads and writes of the
// fixed-width fields these formats are made of, at the current position of the file.
//
// Every read returns false, and leaves its output unchanged, when fewer bytes than
// the field's width remain.
class MIRETH_EXPORT FileBase : public Mireth::File
{
public:
  ~FileBase() override;

  // A text field of size bytes: the text ends at the first zero byte, and each byte
  // 0xFF reads as a space; the bytes are Latin-1.
  bool readString(String &s, unsigned long size);
  // Writes s as Latin-1, cut or filled with padding to exactly size bytes.
  void writeString(const String &s, unsigned long size, char padding = 0);

  bool readByte(unsigned char &byte);
  // L: least significant byte first; B: most significant byte first.
  bool readU16L(unsigned short &number);
  bool readU32L(unsigned long &number);
  bool readU16B(unsigned short &number);
  bool readU32B(unsigned long &number);

  void writeByte(unsigned char byte);
  void writeU16L(unsigned short number);
  void writeU32L(unsigned long number);
  void writeU16B(unsigned short number);
  void writeU32B(unsigned long number);

protected:
  explicit FileBase(const char *fileName);
  explicit FileBase(IOStream *stream);
};

} // namespace Mod
} // namespace Mireth

#endif

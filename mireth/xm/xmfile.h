#ifndef MIRETH_XM_XMFILE_H
#define MIRETH_XM_XMFILE_H

#include "mireth/framework/audioproperties.h"
#include "mireth/mod/modfilebase.h"
#include "mireth/mod/modtag.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/propertymap.h"
#include "mireth/xm/xmproperties.h"

namespace Mireth {

class IOStream;

namespace XM {

// An XM (Extended Module) file. The tag holds the 20-byte module title, the 20-byte
// tracker name and, as the comment, the 22-byte names of the instruments, then those
// of all samples, one per line.
//
// XM headers declare their own sizes: each header is read only as far as its size
// allows, and fields it is too short for stay empty or 0. The file is invalid when it
// lacks the "Extended Module: " mark (17 zero bytes are accepted too) or the 0x1A
// byte, when a header size is below 4, when a header is cut short by the end of the
// file, or when an instrument with samples declares sample headers of 0 bytes.
class MIRETH_EXPORT File : public Mod::FileBase
{
public:
  // Opens and reads the headers; the properties are always read, whatever
  // readProperties says.
  File(const char *fileName, bool readProperties = true,
       AudioProperties::ReadStyle style = AudioProperties::Average);
  // The same over the caller's stream, which must outlive the file.
  File(IOStream *stream, bool readProperties = true,
       AudioProperties::ReadStyle style = AudioProperties::Average);
  ~File() override;

  // Never null.
  Mod::Tag *tag() const override;
  // Never null.
  XM::Properties *audioProperties() const override;

  PropertyMap properties() const override;
  PropertyMap setProperties(const PropertyMap &properties) override;

  // Writes the title, the tracker name and the comment lines in place, into the very
  // fields they were read from (each name cut to the size its header gives it); names
  // beyond the last line become empty. Returns false, without writing, when the file
  // is read-only or not valid, and false when the stream reported a failed write.
  bool save() override;

private:
  void read();

  class FilePrivate;
  FilePrivate *d;
};

} // namespace XM
} // namespace Mireth

#endif

#ifndef MIRETH_MOD_MODFILE_H
#define MIRETH_MOD_MODFILE_H

#include "mireth/framework/audioproperties.h"
#include "mireth/mod/modfilebase.h"
#include "mireth/mod/modproperties.h"
#include "mireth/mod/modtag.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/propertymap.h"

namespace Mireth {

class IOStream;

namespace Mod {

// A MOD file (ProTracker and the trackers that share its layout). The tag holds the
// 20-byte song title and, as the comment, the 22-byte names of the 31 (or 15) samples;
// the tracker name is told by the format tag at offset 1080.
//
// The file is invalid when it is too short for the format tag or the sample headers,
// or when the format tag's channel digits are not digits.
class MIRETH_EXPORT File : public Mod::FileBase
{
public:
  // Opens and reads the header; the properties are always read, whatever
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
  Mod::Properties *audioProperties() const override;

  PropertyMap properties() const override;
  PropertyMap setProperties(const PropertyMap &properties) override;

  // Writes the title and the comment lines into the title and sample name fields in
  // place (samples beyond the last line get empty names); nothing else changes.
  // Returns false, without writing, when the file is read-only or not valid, and false
  // when the stream reported a failed write.
  bool save() override;

private:
  void read();

  class FilePrivate;
  FilePrivate *d;
};

} // namespace Mod
} // namespace Mireth

#endif

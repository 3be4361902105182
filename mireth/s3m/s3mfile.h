#ifndef MIRETH_S3M_S3MFILE_H
#define MIRETH_S3M_S3MFILE_H

#include "mireth/framework/audioproperties.h"
#include "mireth/mod/modfilebase.h"
#include "mireth/mod/modtag.h"
#include "mireth/s3m/s3mproperties.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/propertymap.h"

namespace Mireth {

class IOStream;

namespace S3M {

// An S3M (ScreamTracker III) module. The tag holds the 28-byte song title and, as the
// comment, the 28-byte names of the samples, one per line; the tracker name is
// always "ScreamTracker III".
//
// The file is invalid when its header does not carry the S3M marks (0x1A, type 16,
// "SCRM"), or when the header, the order list or a sample header is cut short.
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
  S3M::Properties *audioProperties() const override;

  PropertyMap properties() const override;
  PropertyMap setProperties(const PropertyMap &properties) override;

  // Writes the title (at most 27 bytes) and the comment lines (at most 27 bytes each)
  // into the title and sample name fields in place; samples beyond the last line get
  // empty names. A sample whose header position points into the file header is left
  // alone. Returns false, without writing, when the file is read-only or not valid,
  // and false when the stream reported a failed write.
  bool save() override;

private:
  void read();

  class FilePrivate;
  FilePrivate *d;
};

} // namespace S3M
} // namespace Mireth

#endif

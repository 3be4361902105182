#ifndef MIRETH_RIFF_AIFF_AIFFFILE_H
#define MIRETH_RIFF_AIFF_AIFFFILE_H

// An AIFF or AIFF-C file: a big-endian "FORM" container of form type "AIFF" or "AIFC".
// Its tag is an ID3v2 tag in an "ID3 " (or "id3 ") chunk; its audio properties come
// from the "COMM" and "SSND" chunks.

#include "mireth/framework/audioproperties.h"
#include "mireth/id3/v2/id3v2.h"
#include "mireth/id3/v2/id3v2tag.h"
#include "mireth/riff/aiff/aiffproperties.h"
#include "mireth/riff/rifffile.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/propertymap.h"

namespace Mireth {

namespace RIFF {
namespace AIFF {

class MIRETH_EXPORT File : public RIFF::File
{
public:
  // Open the file and read its tag, and its audio properties when readProperties is
  // true (the read style is not used). A file that does not start with "FORM" and has
  // neither "AIFF" nor "AIFC" at offset 8 is invalid; it gets an empty tag and no
  // properties.
  File(const char *fileName, bool readProperties = true,
       AudioProperties::ReadStyle propertiesStyle = AudioProperties::Average);
  File(IOStream *stream, bool readProperties = true,
       AudioProperties::ReadStyle propertiesStyle = AudioProperties::Average);
  ~File() override;

  // The ID3v2 tag; never null.
  Mireth::ID3v2::Tag *tag() const override;

  // Those of the ID3v2 tag.
  PropertyMap properties() const override;
  PropertyMap setProperties(const PropertyMap &properties) override;
  void removeUnsupportedProperties(const StringList &properties) override;

  // Null when the properties were not read.
  Properties *audioProperties() const override;

  // save(v4).
  bool save() override;

  // Writes the ID3v2 tag, as version 2.3 or 2.4, into a new "ID3 " chunk at the end of
  // the file in place of its old chunk; an empty tag only loses its chunk. Returns
  // false, without writing, for a file that is read-only or invalid and for a tag that
  // is too large to be stored; false also when a write failed.
  bool save(Mireth::ID3v2::Version version);

  // Whether the file held, or after a save holds, an ID3v2 chunk.
  bool hasID3v2Tag() const;

  // True when the stream starts with "FORM" and has "AIFF" or "AIFC" at offset 8.
  static bool isSupported(IOStream *stream);

private:
  void read(bool readProperties);

  friend class Properties;

  class FilePrivate;
  FilePrivate *d;
};

} // namespace AIFF
} // namespace RIFF
} // namespace Mireth

#endif

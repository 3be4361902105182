#ifndef MIRETH_ASF_ASFFILE_H
#define MIRETH_ASF_ASFFILE_H

#include "mireth/asf/asfproperties.h"
#include "mireth/asf/asftag.h"
#include "mireth/framework/audioproperties.h"
#include "mireth/framework/file.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/propertymap.h"
#include "mireth/toolkit/stringlist.h"

namespace Mireth {

class IOStream;

namespace ASF {

// An Advanced Systems Format file (Windows Media Audio). Its metadata and audio
// properties live in the Header Object at the start of the file; saving rewrites that
// header and never touches the media data behind it.
//
// The file is invalid when it does not start with a Header Object, when the header's
// size or object count does not agree with the file and its objects, or when it has
// no File Properties or Stream Properties object. A file whose Header Object is not a
// GUID match has no tag and no properties.
class MIRETH_EXPORT File : public Mireth::File
{
public:
  // Opens and reads the header. Audio properties are always read; readProperties and
  // style make no difference.
  File(const char *fileName, bool readProperties = true,
       AudioProperties::ReadStyle style = AudioProperties::Average);
  // The same over the caller's stream, which must outlive the file.
  File(IOStream *stream, bool readProperties = true,
       AudioProperties::ReadStyle style = AudioProperties::Average);
  ~File() override;

  // The tag; null when the file has no Header Object.
  ASF::Tag *tag() const override;
  // The audio properties; null when the file has no Header Object.
  ASF::Properties *audioProperties() const override;

  // The tag's properties (empty without a tag).
  PropertyMap properties() const override;
  // Without a tag nothing is stored and the whole map is returned.
  PropertyMap setProperties(const PropertyMap &properties) override;
  void removeUnsupportedProperties(const StringList &properties) override;

  // Writes the tag into the header objects and replaces the old header. Returns false,
  // without writing, when the file is read-only or invalid or its header cannot be
  // replaced safely; returns false also when the stream reported a write error.
  bool save() override;

  // True when the stream starts with the Header Object's GUID.
  static bool isSupported(IOStream *stream);

private:
  void read();

  class FilePrivate;
  FilePrivate *d;
};

} // namespace ASF
} // namespace Mireth

#endif

#ifndef MIRETH_OGG_VORBIS_VORBISFILE_H
#define MIRETH_OGG_VORBIS_VORBISFILE_H

// An Ogg Vorbis file: packet 0 is the identification header, packet 1 the comment
// header (0x03 "vorbis", then a Xiph comment with framing byte), packet 2 the setup
// header.

#include "mireth/ogg/oggfile.h"
#include "mireth/ogg/vorbis/vorbisproperties.h"
#include "mireth/ogg/xiphcomment.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/propertymap.h"

namespace Mireth {
namespace Vorbis {

class MIRETH_EXPORT File : public Ogg::File
{
public:
  // Opens and reads the file; it is invalid when packet 1 is not a Vorbis comment
  // header. The read style is not used.
  explicit File(const char *file, bool readProperties = true,
                Properties::ReadStyle propertiesStyle = Properties::Average);
  explicit File(IOStream *stream, bool readProperties = true,
                Properties::ReadStyle propertiesStyle = Properties::Average);
  ~File() override;

  // The comment; null when the file could not be read.
  Ogg::XiphComment *tag() const override;

  // The audio properties; null when they were not read.
  Properties *audioProperties() const override;

  // Forwarded to the comment; without one (an invalid file) nothing is stored.
  PropertyMap properties() const override;
  PropertyMap setProperties(const PropertyMap &properties) override;

  // Writes the comment as packet 1. Returns false when the file is not a valid Vorbis
  // file, is read-only, or could not be written.
  bool save() override;

  // True when the first 1024 bytes of the stream hold "OggS" and 0x01 "vorbis".
  static bool isSupported(IOStream *stream);

private:
  void read(bool readProperties);

  class FilePrivate;
  FilePrivate *d;
};

} // namespace Vorbis
} // namespace Mireth

#endif

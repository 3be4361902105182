#ifndef MIRETH_OGG_SPEEX_SPEEXFILE_H
#define MIRETH_OGG_SPEEX_SPEEXFILE_H

// An Ogg Speex file: packet 0 is the Speex header ("Speex   ", the word and three
// spaces), packet 1 the comment (a Xiph comment with framing byte, without a prefix).

#include "mireth/ogg/oggfile.h"
#include "mireth/ogg/speex/speexproperties.h"
#include "mireth/ogg/xiphcomment.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/propertymap.h"

namespace Mireth {
namespace Ogg {
namespace Speex {

class MIRETH_EXPORT File : public Ogg::File
{
public:
  // Opens and reads the file; it is invalid when packet 0 is not a Speex header. The
  // read style is not used.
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

  // Writes the comment as packet 1. Returns false when the file is not a valid Speex
  // file, is read-only, or could not be written.
  bool save() override;

  // True when the first 1024 bytes of the stream hold "OggS" and "Speex   ".
  static bool isSupported(IOStream *stream);

private:
  void read(bool readProperties);

  class FilePrivate;
  FilePrivate *d;
};

} // namespace Speex
} // namespace Ogg
} // namespace Mireth

#endif

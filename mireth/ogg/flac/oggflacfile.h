#ifndef MIRETH_OGG_FLAC_OGGFLACFILE_H
#define MIRETH_OGG_FLAC_OGGFLACFILE_H

// An Ogg FLAC file: FLAC metadata blocks in the header packets of an Ogg stream, each
// packet holding one block.
//
// The first packet is the mapping header: 0x7F "FLAC", major and minor mapping version,
// the number of header packets (16-bit), "fLaC", then the STREAMINFO block with its
// 4-byte block header. Streams of the first mapping begin with a packet "fLaC" instead,
// and the STREAMINFO block is the whole second packet. The Xiph comment is the body of
// the VORBIS_COMMENT block, in the packet that holds it.

#include "mireth/flac/flacproperties.h"
#include "mireth/ogg/oggfile.h"
#include "mireth/ogg/xiphcomment.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/propertymap.h"

namespace Mireth {
namespace Ogg {
namespace FLAC {

class MIRETH_EXPORT File : public Ogg::File
{
public:
  // Opens and reads the file; it is invalid when the header packets are not a FLAC
  // mapping with STREAMINFO first. The read style is passed to the properties.
  explicit File(const char *file, bool readProperties = true,
                AudioProperties::ReadStyle propertiesStyle = AudioProperties::Average);
  explicit File(IOStream *stream, bool readProperties = true,
                AudioProperties::ReadStyle propertiesStyle = AudioProperties::Average);
  ~File() override;

  // The comment (an empty one when the stream has no VORBIS_COMMENT block); null when
  // the file could not be read.
  Ogg::XiphComment *tag() const override;

  // The STREAMINFO properties; null when they were not read.
  Mireth::FLAC::Properties *audioProperties() const override;

  // Forwarded to the comment; without one (an invalid file) nothing is stored.
  PropertyMap properties() const override;
  PropertyMap setProperties(const PropertyMap &properties) override;

  // Writes the comment into the packet of the VORBIS_COMMENT block, keeping that
  // block's last-block flag. Returns false, without writing, when the file is not valid,
  // when the stream has no VORBIS_COMMENT block (there is no packet to hold it), or when
  // the comment is larger than a block's 24-bit length can describe; false as well when
  // the file is read-only or could not be written.
  bool save() override;

  // True when the header packets hold a VORBIS_COMMENT block.
  bool hasXiphComment() const;

  // True when the first 1024 bytes of the stream hold "OggS" and "fLaC".
  static bool isSupported(IOStream *stream);

protected:
  // The STREAMINFO body, the comment block's body, and the file length minus the body
  // lengths of all metadata blocks.
  ByteVector streamInfoData();
  ByteVector xiphCommentData();
  long streamLength();

private:
  void read(bool readProperties, AudioProperties::ReadStyle style);
  void scan();

  class FilePrivate;
  FilePrivate *d;
};

} // namespace FLAC
} // namespace Ogg
} // namespace Mireth

#endif

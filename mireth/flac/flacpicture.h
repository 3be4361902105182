#ifndef MIRETH_FLAC_FLACPICTURE_H
#define MIRETH_FLAC_FLACPICTURE_H

// The FLAC PICTURE metadata block (type 6): an embedded image with its picture type,
// MIME type, description and dimensions. Native FLAC files carry it as a block; Ogg
// streams carry the same block base64-encoded in a METADATA_BLOCK_PICTURE comment field.
//
// Body layout (integers unsigned 32-bit big-endian, strings UTF-8):
//   picture type, MIME type length m, MIME type, description length d, description,
//   width, height, colour depth (bits per pixel), number of colours (0 unless indexed),
//   data length n, data.

#include "mireth/flac/flacmetadatablock.h"
#include "mireth/toolkit/string.h"

namespace Mireth {
namespace FLAC {

class MIRETH_EXPORT Picture : public MetadataBlock
{
public:
  // The picture type numbers of the PICTURE block (the same as those of the ID3v2
  // attached picture). Values outside this list are kept and written as read, so the
  // type holds any 32-bit number.
  enum Type : unsigned int {
    Other = 0x00,
    FileIcon = 0x01,
    OtherFileIcon = 0x02,
    FrontCover = 0x03,
    BackCover = 0x04,
    LeafletPage = 0x05,
    Media = 0x06,
    LeadArtist = 0x07,
    Artist = 0x08,
    Conductor = 0x09,
    Band = 0x0A,
    Composer = 0x0B,
    Lyricist = 0x0C,
    RecordingLocation = 0x0D,
    DuringRecording = 0x0E,
    DuringPerformance = 0x0F,
    MovieScreenCapture = 0x10,
    ColouredFish = 0x11,
    Illustration = 0x12,
    BandLogo = 0x13,
    PublisherLogo = 0x14
  };

  // An empty picture: type Other, empty strings and data, all numbers 0.
  Picture();
  // Parses a PICTURE block body; see parse().
  explicit Picture(const ByteVector &data);
  ~Picture() override;

  // Reads a PICTURE block body. Returns true when the whole block was present. A body
  // shorter than 32 bytes changes nothing; otherwise the fields are set in order up to
  // the first length that claims more bytes than remain, and the data is set only when
  // it is complete. Bytes after the picture data are ignored.
  bool parse(const ByteVector &data);

  Type type() const;
  void setType(Type type);

  String mimeType() const;
  void setMimeType(const String &mimeType);

  String description() const;
  void setDescription(const String &description);

  int width() const;
  void setWidth(int width);

  int height() const;
  void setHeight(int height);

  // Bits per pixel.
  int colorDepth() const;
  void setColorDepth(int colorDepth);

  // Number of colours of an indexed image, 0 otherwise.
  int numColors() const;
  void setNumColors(int numColors);

  ByteVector data() const;
  void setData(const ByteVector &data);

  // 6, the PICTURE block type.
  int code() const override;

  // The block body in the layout above.
  ByteVector render() const override;

private:
  friend struct PictureAccess;

  // The block body up to the picture data (the fields before it).
  ByteVector renderHeader() const;

  class PicturePrivate;
  PicturePrivate *d;
};

} // namespace FLAC
} // namespace Mireth

#endif

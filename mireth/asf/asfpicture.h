#ifndef MIRETH_ASF_ASFPICTURE_H
#define MIRETH_ASF_ASFPICTURE_H

#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/string.h"

namespace Mireth {
namespace ASF {

// An embedded picture, the value of a "WM/Picture" attribute. Copies share one record,
// and the setters change that record in place: a change made through one copy is seen
// by every other copy.
//
// Layout of the value: picture type (1 byte), picture data size (32-bit little-endian),
// MIME type and description (each UTF-16LE ended by two zero bytes), picture data.
class MIRETH_EXPORT Picture
{
public:
  // The picture type codes, numbered as the ID3v2 attached-picture types. The type is
  // any byte: codes outside this list are kept as read.
  enum Type : unsigned char {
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

  // A valid picture of type Other with empty texts and data.
  Picture();
  Picture(const Picture &other);
  Picture &operator=(const Picture &other);
  virtual ~Picture();

  // A picture whose isValid() is false (what a failed parse leaves).
  static Picture fromInvalid();

  void swap(Picture &other);

  bool isValid() const;

  Type type() const;
  void setType(const Type &type);

  String mimeType() const;
  void setMimeType(const String &value);

  String description() const;
  void setDescription(const String &value);

  ByteVector picture() const;
  void setPicture(const ByteVector &picture);

  // Size of render(): 9 + 2 x (MIME type and description length in UTF-16 code units)
  // + the picture size.
  unsigned long long dataSize() const;

  // The attribute value; empty for an invalid picture.
  ByteVector render() const;

  // Reads the attribute value. The picture becomes valid only when the value is
  // complete: both texts are terminated and the declared data size reaches exactly to
  // the end of the value. On failure the fields read so far are kept.
  void parse(const ByteVector &bytes);

private:
  class PicturePrivate;
  PicturePrivate *d;
};

} // namespace ASF
} // namespace Mireth

#endif

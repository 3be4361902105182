#ifndef MIRETH_ID3_V2_FRAMES_ATTACHEDPICTUREFRAME_H
#define MIRETH_ID3_V2_FRAMES_ATTACHEDPICTUREFRAME_H

#include "mireth/id3/v2/id3v2frame.h"
#include "mireth/toolkit/mirethglobal.h"

#include <memory>

namespace Mireth {
namespace ID3v2 {

class FrameFactory;

// The attached picture frame APIC. Its fields:
//
//   encoding (1, of the description) · MIME type (Latin-1, zero byte) · picture type (1)
//   · description, delimiter · picture data (to the end of the frame)
class MIRETH_EXPORT AttachedPictureFrame : public Frame
{
  friend class FrameFactory;
  friend class AttachedPictureFrameAccess;

public:
  // What the picture shows, by the ID3v2 picture type numbers (FLAC pictures number
  // them the same way). Other byte values are kept as read.
  enum Type : unsigned char {
    Other = 0x00,
    // 32x32 pixels, PNG only.
    FileIcon = 0x01,
    OtherFileIcon = 0x02,
    FrontCover = 0x03,
    BackCover = 0x04,
    LeafletPage = 0x05,
    // The medium itself, such as the label side of a CD.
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

  // An empty APIC frame.
  AttachedPictureFrame();
  // Parses raw frame bytes (header read as 2.4).
  explicit AttachedPictureFrame(const ByteVector &data);

  ~AttachedPictureFrame() override;

  // description + " [" + MIME type + "]", or "[" + MIME type + "]" without a
  // description.
  String toString() const override;

  // The encoding of the description.
  String::Type textEncoding() const;
  void setTextEncoding(String::Type t);

  // The picture's MIME type, such as "image/jpeg".
  String mimeType() const;
  void setMimeType(const String &m);

  Type type() const;
  void setType(Type t);

  String description() const;
  void setDescription(const String &desc);

  // The image bytes. A frame of a tag read from an MPEG, WAV, AIFF or TrueAudio file
  // may leave a large picture (16 KiB or more) in the file until it is first asked for,
  // rendered or the file saved; a picture that can no longer be read is empty.
  ByteVector picture() const;
  void setPicture(const ByteVector &p);

protected:
  // The frame factory's form: adopts h and parses the field data of data.
  AttachedPictureFrame(const ByteVector &data, Header *h);

  // A frame with header h and no content, for subclasses that parse on their own.
  explicit AttachedPictureFrame(Header *h);

  // Data of fewer than five bytes changes nothing. Type, description and picture are
  // read only when at least two bytes follow the MIME type.
  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

private:
  class AttachedPictureFramePrivate;
  std::unique_ptr<AttachedPictureFramePrivate> d;
};

} // namespace ID3v2
} // namespace Mireth

#endif

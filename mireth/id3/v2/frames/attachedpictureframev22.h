#ifndef MIRETH_ID3_V2_FRAMES_ATTACHEDPICTUREFRAMEV22_H
#define MIRETH_ID3_V2_FRAMES_ATTACHEDPICTUREFRAMEV22_H

#include "mireth/id3/v2/frames/attachedpictureframe.h"
#include "mireth/toolkit/mirethglobal.h"

namespace Mireth {
namespace ID3v2 {

class FrameFactory;

// The picture frame PIC of ID3v2.2, read and turned into an APIC frame. Its fields:
//
//   encoding (1) · image format (3 bytes, such as "JPG") · picture type (1)
//   · description, delimiter · picture data (to the end of the frame)
//
// The image format becomes a MIME type ("JPG": image/jpeg, "PNG": image/png, any other
// format F: image/F). Once read, the frame has a 2.4 header with the ID "APIC" and is
// written as APIC.
class MIRETH_EXPORT AttachedPictureFrameV22 : public AttachedPictureFrame
{
  friend class FrameFactory;

public:
  ~AttachedPictureFrameV22() override;

protected:
  // The frame factory's form: adopts h (a 2.2 header), parses the field data of data,
  // then replaces the header by an APIC header of the same frame size.
  AttachedPictureFrameV22(const ByteVector &data, Header *h);

  // Data of fewer than five bytes changes nothing.
  void parseFields(const ByteVector &data) override;
};

} // namespace ID3v2
} // namespace Mireth

#endif

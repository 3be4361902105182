#ifndef MIRETH_TESTS_ID3_V2_FRAMES_PICFRAME_H
#define MIRETH_TESTS_ID3_V2_FRAMES_PICFRAME_H

// The 2.2 picture frame PIC, which only the frame factory builds, built the same way.

#include "mireth/id3/v2/frames/attachedpictureframev22.h"

namespace FrameBytes {

class PicFrame : public Mireth::ID3v2::AttachedPictureFrameV22
{
public:
  explicit PicFrame(const Mireth::ByteVector &data) :
    AttachedPictureFrameV22(data, new Header(data, 2u))
  {
  }
};

// A whole 2.2 PIC frame: ID, 3-byte size, fields.
inline Mireth::ByteVector picFrame(const Mireth::ByteVector &fields)
{
  return Mireth::ByteVector("PIC") + Mireth::ByteVector::fromUInt(fields.size()).mid(1) + fields;
}

} // namespace FrameBytes

#endif

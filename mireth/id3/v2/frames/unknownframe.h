#ifndef MIRETH_ID3_V2_FRAMES_UNKNOWNFRAME_H
#define MIRETH_ID3_V2_FRAMES_UNKNOWNFRAME_H

#include "mireth/id3/v2/id3v2frame.h"
#include "mireth/toolkit/mirethglobal.h"

#include <memory>

namespace Mireth {
namespace ID3v2 {

class FrameFactory;

// A frame the library does not interpret: an ID without a frame class, an encrypted
// frame, a compressed frame when zlib is missing, or a frame of an older version that
// has no 2.4 form. Its field data is kept as read and written back unchanged.
class MIRETH_EXPORT UnknownFrame : public Frame
{
  friend class FrameFactory;

public:
  // Parses raw frame bytes (header read as 2.4).
  explicit UnknownFrame(const ByteVector &data);

  ~UnknownFrame() override;

  // Empty.
  String toString() const override;

  // The field data.
  ByteVector data() const;

protected:
  // The frame factory's form: adopts h and keeps the field data of data.
  UnknownFrame(const ByteVector &data, Header *h);

  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

private:
  class UnknownFramePrivate;
  std::unique_ptr<UnknownFramePrivate> d;
};

} // namespace ID3v2
} // namespace Mireth

#endif

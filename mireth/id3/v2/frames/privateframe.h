#ifndef MIRETH_ID3_V2_FRAMES_PRIVATEFRAME_H
#define MIRETH_ID3_V2_FRAMES_PRIVATEFRAME_H

#include "mireth/id3/v2/id3v2frame.h"
#include "mireth/toolkit/mirethglobal.h"

#include <memory>

namespace Mireth {
namespace ID3v2 {

class FrameFactory;

// The private frame PRIV: data of one application. Its fields:
//
//   owner identifier (Latin-1, zero byte; usually a URL or an e-mail address)
//   · data (to the end of the frame)
class MIRETH_EXPORT PrivateFrame : public Frame
{
  friend class FrameFactory;

public:
  // An empty PRIV frame.
  PrivateFrame();
  // Parses raw frame bytes (header read as 2.4).
  explicit PrivateFrame(const ByteVector &data);

  ~PrivateFrame() override;

  // The owner.
  String toString() const override;

  String owner() const;
  void setOwner(const String &s);

  // The application's data. (setData() here sets this field; the raw frame is parsed
  // through the constructor or Frame::setData().)
  ByteVector data() const;
  void setData(const ByteVector &data);

protected:
  // The frame factory's form: adopts h and parses the field data of data.
  PrivateFrame(const ByteVector &data, Header *h);

  // Data of fewer than two bytes changes nothing. Without a zero byte all bytes are
  // taken both as the owner and as the data.
  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

private:
  class PrivateFramePrivate;
  std::unique_ptr<PrivateFramePrivate> d;
};

} // namespace ID3v2
} // namespace Mireth

#endif

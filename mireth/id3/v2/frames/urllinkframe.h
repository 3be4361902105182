#ifndef MIRETH_ID3_V2_FRAMES_URLLINKFRAME_H
#define MIRETH_ID3_V2_FRAMES_URLLINKFRAME_H

#include "mireth/id3/v2/id3v2frame.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/propertymap.h"

#include <memory>

namespace Mireth {
namespace ID3v2 {

class FrameFactory;

// A link frame: every frame whose ID begins with "W" except WXXX (which has a class of
// its own, UserUrlLinkFrame). Its only field is the URL, Latin-1, filling the frame.
class MIRETH_EXPORT UrlLinkFrame : public Frame
{
  friend class FrameFactory;

public:
  // Parses raw frame bytes (header read as 2.4). Given only a four-byte frame ID it
  // makes an empty frame of that ID.
  explicit UrlLinkFrame(const ByteVector &data);

  ~UrlLinkFrame() override;

  virtual String url() const;
  virtual void setUrl(const String &s);

  // Sets the URL.
  void setText(const String &s) override;
  // The URL.
  String toString() const override;

  // {key of the frame ID: [URL]}; a frame ID without a key gives only the frame ID as
  // unsupported data.
  PropertyMap asProperties() const;

protected:
  // The frame factory's form: adopts h and parses the field data of data.
  UrlLinkFrame(const ByteVector &data, Header *h);

  // A frame with header h and an empty URL, for subclasses that parse on their own.
  explicit UrlLinkFrame(Header *h);

  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

private:
  class UrlLinkFramePrivate;
  std::unique_ptr<UrlLinkFramePrivate> d;
};

} // namespace ID3v2
} // namespace Mireth

#endif

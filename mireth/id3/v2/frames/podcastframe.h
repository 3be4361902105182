#ifndef MIRETH_ID3_V2_FRAMES_PODCASTFRAME_H
#define MIRETH_ID3_V2_FRAMES_PODCASTFRAME_H

#include "mireth/id3/v2/id3v2frame.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/propertymap.h"

#include <memory>

namespace Mireth {
namespace ID3v2 {

class FrameFactory;

// The podcast frame PCST, which marks a file as a podcast episode. Its four bytes carry
// no meaning and are kept as read; a new frame writes four zero bytes.
class MIRETH_EXPORT PodcastFrame : public Frame
{
  friend class FrameFactory;

public:
  // A new PCST frame.
  PodcastFrame();

  ~PodcastFrame() override;

  // Empty.
  String toString() const override;

  // {"PODCAST": []}: the key without values.
  PropertyMap asProperties() const;

protected:
  // The frame factory's form: adopts h and keeps the field data of data.
  PodcastFrame(const ByteVector &data, Header *h);

  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

private:
  class PodcastFramePrivate;
  std::unique_ptr<PodcastFramePrivate> d;
};

} // namespace ID3v2
} // namespace Mireth

#endif

/*
 * Keeps the data of a PCST frame as plain bytes and reports the frame as a property without
 * values. Nothing is interpreted: parseFields() stores the bytes whatever their number, and
 * renderFields() returns them unchanged.
 */
#include "mireth/id3/v2/frames/podcastframe.h"

#include "mireth/id3/v2/id3v2frame_p.h"
#include "mireth/toolkit/propertymap.h"
#include "mireth/toolkit/stringlist.h"
#include "mireth/toolkit/smallblocks.h"

namespace Mireth {
namespace ID3v2 {

// The bytes default to four zeros, which is what a frame made without data renders.
class PodcastFrame::PodcastFramePrivate
{
public:
  MIRETH_SMALL_BLOCKS

  ByteVector fieldData = ByteVector(4, 0);
};

PodcastFrame::PodcastFrame() :
  Frame(ByteVector("PCST")),
  d(std::make_unique<PodcastFramePrivate>())
{
}

PodcastFrame::PodcastFrame(const ByteVector &data, Header *h) :
  Frame(h),
  d(std::make_unique<PodcastFramePrivate>())
{
  parseFields(fieldData(data));
}

PodcastFrame::~PodcastFrame() = default;

String PodcastFrame::toString() const
{
  return String();
}

PropertyMap PodcastFrame::asProperties() const
{
  PropertyMap map;
  FrameRules::addPodcastProperty(map);
  return map;
}

// Defined apart from asProperties() so that the property can be added to an existing map without a
// frame object. The empty list makes the key itself the whole message.
void FrameRules::addPodcastProperty(PropertyMap &target)
{
  static const String key("PODCAST", String::Latin1);
  insertProperty(target, key, StringList());
}

void PodcastFrame::parseFields(const ByteVector &data)
{
  d->fieldData = data;
}

ByteVector PodcastFrame::renderFields() const
{
  return d->fieldData;
}

} // namespace ID3v2
} // namespace Mireth

/*
 * Carries the field data of a frame as one opaque block: parsing stores the bytes and rendering
 * returns the same ones, so the content survives a rewrite.
 */
#include "mireth/id3/v2/frames/unknownframe.h"
#include "mireth/toolkit/smallblocks.h"

namespace Mireth {
namespace ID3v2 {

class UnknownFrame::UnknownFramePrivate
{
public:
  MIRETH_SMALL_BLOCKS

  ByteVector fieldData;
};

UnknownFrame::UnknownFrame(const ByteVector &data) :
  Frame(data),
  d(std::make_unique<UnknownFramePrivate>())
{
  setData(data);
}

UnknownFrame::UnknownFrame(const ByteVector &data, Header *h) :
  Frame(h),
  d(std::make_unique<UnknownFramePrivate>())
{
  parseFields(fieldData(data));
}

UnknownFrame::~UnknownFrame() = default;

String UnknownFrame::toString() const
{
  return String();
}

ByteVector UnknownFrame::data() const
{
  return d->fieldData;
}

void UnknownFrame::parseFields(const ByteVector &data)
{
  // Replaces the whole block, so empty data leaves an empty frame.
  d->fieldData = data;
}

ByteVector UnknownFrame::renderFields() const
{
  return d->fieldData;
}

} // namespace ID3v2
} // namespace Mireth

/*
 * Holds the owner and the opaque data of a PRIV frame and converts them from and to bytes. The
 * first zero byte separates the two, and everything after it is data. The class has its own
 * setData() for the data field, which hides the one in Frame that takes a raw frame.
 */
#include "mireth/id3/v2/frames/privateframe.h"

#include "mireth/id3/v2/frames/frametext_p.h"
#include "mireth/toolkit/smallblocks.h"

namespace Mireth {
namespace ID3v2 {

class PrivateFrame::PrivateFramePrivate
{
public:
  MIRETH_SMALL_BLOCKS

  ByteVector data;
  String owner;
};

PrivateFrame::PrivateFrame() :
  Frame(ByteVector("PRIV")),
  d(std::make_unique<PrivateFramePrivate>())
{
}

PrivateFrame::PrivateFrame(const ByteVector &data) :
  Frame(data),
  d(std::make_unique<PrivateFramePrivate>())
{
  // The qualifier is needed: a plain setData() would pick this class's method and store the whole
  // raw frame as the data field without parsing it.
  Frame::setData(data);
}

PrivateFrame::PrivateFrame(const ByteVector &data, Header *h) :
  Frame(h),
  d(std::make_unique<PrivateFramePrivate>())
{
  parseFields(fieldData(data));
}

PrivateFrame::~PrivateFrame() = default;

String PrivateFrame::toString() const
{
  return d->owner;
}

String PrivateFrame::owner() const
{
  return d->owner;
}

void PrivateFrame::setOwner(const String &s)
{
  d->owner = s;
}

ByteVector PrivateFrame::data() const
{
  return d->data;
}

void PrivateFrame::setData(const ByteVector &data)
{
  d->data = data;
}

void PrivateFrame::parseFields(const ByteVector &data)
{
  if(data.size() < 2)
    return;

  // Only the first zero byte matters, so the data may contain more of them: "ab" 00 01 00 gives
  // the owner "ab" and the data 01 00.
  const int end = data.find('\0');
  if(end < 0) {
    d->owner = String(data, String::Latin1);
    d->data = data;
    return;
  }
  d->owner = String(data.mid(0, static_cast<unsigned>(end)), String::Latin1);
  d->data = data.mid(static_cast<unsigned>(end) + 1);
}

ByteVector PrivateFrame::renderFields() const
{
  ByteVector data = FrameText::latin1Field(d->owner);
  data.append(d->data);
  return data;
}

} // namespace ID3v2
} // namespace Mireth

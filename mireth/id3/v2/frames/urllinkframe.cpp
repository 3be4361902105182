/*
 * Holds the single URL of a link frame and turns it into field bytes and properties. Text access
 * and the property form go through the virtual url() and setUrl(), so a subclass that overrides
 * those changes them too, while parsing and rendering use the stored string directly.
 */
#include "mireth/id3/v2/frames/urllinkframe.h"

#include "mireth/id3/v2/id3v2frame_p.h"
#include "mireth/toolkit/propertymap.h"
#include "mireth/toolkit/stringlist.h"
#include "mireth/toolkit/smallblocks.h"

namespace Mireth {
namespace ID3v2 {

class UrlLinkFrame::UrlLinkFramePrivate
{
public:
  MIRETH_SMALL_BLOCKS

  String url;
};

UrlLinkFrame::UrlLinkFrame(const ByteVector &data) :
  Frame(data),
  d(std::make_unique<UrlLinkFramePrivate>())
{
  setData(data);
}

UrlLinkFrame::UrlLinkFrame(const ByteVector &data, Header *h) :
  Frame(h),
  d(std::make_unique<UrlLinkFramePrivate>())
{
  parseFields(fieldData(data));
}

// Leaves the URL empty: a virtual call made here would stop at this class, so the subclass has to
// start its own parsing.
UrlLinkFrame::UrlLinkFrame(Header *h) :
  Frame(h),
  d(std::make_unique<UrlLinkFramePrivate>())
{
}

UrlLinkFrame::~UrlLinkFrame() = default;

String UrlLinkFrame::url() const
{
  return d->url;
}

void UrlLinkFrame::setUrl(const String &s)
{
  d->url = s;
}

void UrlLinkFrame::setText(const String &s)
{
  setUrl(s);
}

String UrlLinkFrame::toString() const
{
  return url();
}

PropertyMap UrlLinkFrame::asProperties() const
{
  PropertyMap map;
  FrameRules::addUrlProperty(frameID(), url(), map);
  return map;
}

void FrameRules::addUrlProperty(const ByteVector &frameID, const String &url, PropertyMap &target)
{
  const String *key = frameKey(idCode(frameID));
  // A null key means the frame ID has no property; the target then records the ID alone, without
  // the URL.
  if(!key)
    target.unsupportedData().append(String(frameID, String::Latin1));
  else
    insertProperty(target, *key, StringList(url));
}

void UrlLinkFrame::parseFields(const ByteVector &data)
{
  // The URL ends at the first zero byte, if any.
  d->url = String(data, String::Latin1);
}

ByteVector UrlLinkFrame::renderFields() const
{
  // No terminator is added, as the URL runs to the end of the frame.
  return d->url.data(String::Latin1);
}

} // namespace ID3v2
} // namespace Mireth

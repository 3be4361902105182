/*
 * Keeps a description and its text encoding beside the URL that the base class holds, and turns
 * all three into field bytes and back. Frame::setData() reaches parseFields() through
 * Frame::parse(), and Frame::render() calls renderFields(). The setters check nothing; the
 * encoding is settled only when the fields are rendered.
 */
#include "mireth/id3/v2/frames/userurllinkframe.h"

#include "mireth/id3/v2/frames/framesearch_p.h"
#include "mireth/id3/v2/frames/frametext_p.h"
#include "mireth/toolkit/stringlist.h"
#include "mireth/toolkit/smallblocks.h"

namespace Mireth {
namespace ID3v2 {

class UserUrlLinkFrame::UserUrlLinkFramePrivate
{
public:
  MIRETH_SMALL_BLOCKS

  String::Type textEncoding = String::Latin1;
  String description;
};

UserUrlLinkFrame::UserUrlLinkFrame(String::Type encoding) :
  UrlLinkFrame(ByteVector("WXXX")),
  d(std::make_unique<UserUrlLinkFramePrivate>())
{
  d->textEncoding = encoding;
}

UserUrlLinkFrame::UserUrlLinkFrame(const ByteVector &data) :
  UrlLinkFrame(new Header(data, 4u)),
  d(std::make_unique<UserUrlLinkFramePrivate>())
{
  // Parsed here rather than by the base, whose constructor cannot reach this class's
  // parseFields().
  setData(data);
}

UserUrlLinkFrame::UserUrlLinkFrame(const ByteVector &data, Header *h) :
  UrlLinkFrame(h),
  d(std::make_unique<UserUrlLinkFramePrivate>())
{
  // The base already holds h, so fieldData() follows its version and flags; setData() would read
  // the header again as 2.4.
  parseFields(fieldData(data));
}

UserUrlLinkFrame::~UserUrlLinkFrame() = default;

String UserUrlLinkFrame::toString() const
{
  return "[" + description() + "] " + url();
}

String::Type UserUrlLinkFrame::textEncoding() const
{
  return d->textEncoding;
}

void UserUrlLinkFrame::setTextEncoding(String::Type encoding)
{
  d->textEncoding = encoding;
}

String UserUrlLinkFrame::description() const
{
  return d->description;
}

void UserUrlLinkFrame::setDescription(const String &s)
{
  d->description = s;
}

PropertyMap UserUrlLinkFrame::asProperties() const
{
  PropertyMap map;
  // FrameRules::addProperties() makes this same call itself for this class, so the two must change
  // together.
  FrameText::addDescribedProperty(FrameText::urlKey(), urlPrefix, d->description, url(), map);
  return map;
}

void UserUrlLinkFrame::parseFields(const ByteVector &data)
{
  if(data.size() < 2)
    return;

  const auto encoding = static_cast<String::Type>(static_cast<unsigned char>(data[0]));
  d->textEncoding = encoding;

  // Only Latin-1 and UTF-8 end the description with a single zero byte.
  const bool singleByte = encoding == String::Latin1 || encoding == String::UTF8;
  const ByteVector delimiter(singleByte ? 1u : 2u, 0);
  const int end = data.find(delimiter, 1, static_cast<int>(delimiter.size()));
  // The new encoding is already stored at this point, even when the rest is left alone.
  if(end < 1)
    return;

  // With Latin-1 bytes 00 61 62 00 68, end is 3: the description is the 2 bytes from 1, the URL
  // starts at 4.
  d->description = String(data.mid(1, static_cast<unsigned>(end) - 1), encoding);
  setUrl(String(data.mid(static_cast<unsigned>(end) + delimiter.size()), String::Latin1));
}

ByteVector UserUrlLinkFrame::renderFields() const
{
  // A Latin-1 setting gives way to UTF-8 in 2.4, or UTF-16 in 2.3, when the description does not
  // fit. The encoding byte and the description must both use this result; the stored setting stays
  // unchanged.
  const String::Type encoding = checkTextEncoding(StringList(d->description), d->textEncoding);

  ByteVector data(1, static_cast<char>(encoding));
  data.append(FrameText::terminatedField(d->description, encoding));
  data.append(url().data(String::Latin1));
  return data;
}

UserUrlLinkFrame *UserUrlLinkFrame::find(Tag *tag, const String &description)
{
  return FrameSearch::first<UserUrlLinkFrame>(tag, "WXXX", [&](const UserUrlLinkFrame &f) { return f.description() == description; });
}

} // namespace ID3v2
} // namespace Mireth

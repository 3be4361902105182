/*
 * Implements the USLT lyrics frame on top of FrameText::LanguageText, which holds encoding,
 * language, description and text and does the parsing and rendering of their layout. This class
 * adds the accessors, the choice of an encoding that fits the strings at render time, and the
 * property key derived from the description.
 */
#include "mireth/id3/v2/frames/unsynchronizedlyricsframe.h"

#include "mireth/id3/v2/frames/framesearch_p.h"
#include "mireth/id3/v2/frames/frametext_p.h"
#include "mireth/toolkit/stringlist.h"
#include "mireth/toolkit/smallblocks.h"

namespace Mireth {
namespace ID3v2 {

class UnsynchronizedLyricsFrame::UnsynchronizedLyricsFramePrivate
{
public:
  MIRETH_SMALL_BLOCKS

  FrameText::LanguageText fields;
};

UnsynchronizedLyricsFrame::UnsynchronizedLyricsFrame(String::Type encoding) :
  Frame(ByteVector("USLT")),
  d(std::make_unique<UnsynchronizedLyricsFramePrivate>())
{
  d->fields.encoding = encoding;
}

UnsynchronizedLyricsFrame::UnsynchronizedLyricsFrame(const ByteVector &data) :
  Frame(data),
  d(std::make_unique<UnsynchronizedLyricsFramePrivate>())
{
  // Must run after d is created, because parsing writes into d->fields.
  setData(data);
}

UnsynchronizedLyricsFrame::UnsynchronizedLyricsFrame(const ByteVector &data, Header *h) :
  Frame(h),
  d(std::make_unique<UnsynchronizedLyricsFramePrivate>())
{
  parseFields(fieldData(data));
}

UnsynchronizedLyricsFrame::~UnsynchronizedLyricsFrame() = default;

String UnsynchronizedLyricsFrame::toString() const
{
  return d->fields.text;
}

ByteVector UnsynchronizedLyricsFrame::language() const
{
  return d->fields.language;
}

String UnsynchronizedLyricsFrame::description() const
{
  return d->fields.description;
}

String UnsynchronizedLyricsFrame::text() const
{
  return d->fields.text;
}

void UnsynchronizedLyricsFrame::setLanguage(const ByteVector &languageCode)
{
  // Only the upper length is enforced here: "engl" becomes "eng", while "en" is stored as it is
  // and replaced by "XXX" only on writing.
  d->fields.language = languageCode.mid(0, 3);
}

void UnsynchronizedLyricsFrame::setDescription(const String &s)
{
  d->fields.description = s;
}

void UnsynchronizedLyricsFrame::setText(const String &s)
{
  d->fields.text = s;
}

String::Type UnsynchronizedLyricsFrame::textEncoding() const
{
  return d->fields.encoding;
}

void UnsynchronizedLyricsFrame::setTextEncoding(String::Type encoding)
{
  d->fields.encoding = encoding;
}

PropertyMap UnsynchronizedLyricsFrame::asProperties() const
{
  PropertyMap map;
  // An empty description gives the key "LYRICS", and "Live" gives "LYRICS:LIVE". The language is
  // not passed on, so frames that differ only in language end up under the same key.
  FrameText::addDescribedProperty(FrameText::lyricsKey(), lyricsPrefix, d->fields.description,
                                  d->fields.text, map);
  return map;
}

void UnsynchronizedLyricsFrame::parseFields(const ByteVector &data)
{
  d->fields.parse(data);
}

ByteVector UnsynchronizedLyricsFrame::renderFields() const
{
  // One encoding byte covers both strings, so they are checked together: a text that Latin-1
  // cannot hold also changes how a plain description is written. The checked encoding goes to
  // render() and is not assigned to the stored one.
  const StringList texts = { d->fields.description, d->fields.text };
  return d->fields.render(checkTextEncoding(texts, d->fields.encoding));
}

UnsynchronizedLyricsFrame *UnsynchronizedLyricsFrame::findByDescription(const Tag *tag, const String &d)
{
  // The parameter d hides the member of that name. Language is not compared, so of several frames
  // with the same description the first is returned.
  return FrameSearch::first<UnsynchronizedLyricsFrame>(tag, "USLT", [&](const UnsynchronizedLyricsFrame &f) { return f.description() == d; });
}

} // namespace ID3v2
} // namespace Mireth

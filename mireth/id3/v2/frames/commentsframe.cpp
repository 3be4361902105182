/*
 * Wraps a FrameText::LanguageText as a COMM frame: encoding, language, description and text live
 * in that one object, which also does the parsing and the rendering. The setters change just the
 * stored values; whether the chosen encoding can hold the texts is settled when the frame is
 * rendered.
 */
#include "mireth/id3/v2/frames/commentsframe.h"

#include "mireth/id3/v2/frames/framesearch_p.h"
#include "mireth/id3/v2/frames/frametext_p.h"
#include "mireth/toolkit/stringlist.h"
#include "mireth/toolkit/smallblocks.h"

namespace Mireth {
namespace ID3v2 {

class CommentsFrame::CommentsFramePrivate
{
public:
  MIRETH_SMALL_BLOCKS

  FrameText::LanguageText fields;
};

CommentsFrame::CommentsFrame(String::Type encoding) :
  Frame(ByteVector("COMM")),
  d(std::make_unique<CommentsFramePrivate>())
{
  d->fields.encoding = encoding;
}

CommentsFrame::CommentsFrame(const ByteVector &data) :
  Frame(data),
  d(std::make_unique<CommentsFramePrivate>())
{
  setData(data);
}

CommentsFrame::CommentsFrame(const ByteVector &data, Header *h) :
  Frame(h),
  d(std::make_unique<CommentsFramePrivate>())
{
  parseFields(fieldData(data));
}

CommentsFrame::~CommentsFrame() = default;

String CommentsFrame::toString() const
{
  // The text alone; language and description are left out.
  return d->fields.text;
}

ByteVector CommentsFrame::language() const
{
  return d->fields.language;
}

String CommentsFrame::description() const
{
  return d->fields.description;
}

String CommentsFrame::text() const
{
  return d->fields.text;
}

void CommentsFrame::setLanguage(const ByteVector &languageCode)
{
  // Keeps at most three bytes: "english" becomes "eng", while a shorter code is stored as it is.
  d->fields.language = languageCode.mid(0, 3);
}

void CommentsFrame::setDescription(const String &s)
{
  d->fields.description = s;
}

void CommentsFrame::setText(const String &s)
{
  d->fields.text = s;
}

String::Type CommentsFrame::textEncoding() const
{
  return d->fields.encoding;
}

void CommentsFrame::setTextEncoding(String::Type encoding)
{
  d->fields.encoding = encoding;
}

PropertyMap CommentsFrame::asProperties() const
{
  PropertyMap map;
  // The language is not passed on, so comments that differ only in language look alike in the map.
  FrameText::addDescribedProperty(FrameText::commentKey(), commentPrefix, d->fields.description,
                                  d->fields.text, map);
  return map;
}

void CommentsFrame::parseFields(const ByteVector &data)
{
  d->fields.parse(data);
}

ByteVector CommentsFrame::renderFields() const
{
  // Checked together because one encoding serves both: if the text does not fit it, the
  // description has to be written in the replacement too. The stored encoding is not changed.
  const StringList texts = { d->fields.description, d->fields.text };
  return d->fields.render(checkTextEncoding(texts, d->fields.encoding));
}

CommentsFrame *CommentsFrame::findByDescription(const Tag *tag, const String &d)
{
  // Here d is the description searched for and hides the member of that name. The match is exact
  // and ignores the language; an empty d matches a comment without a description.
  return FrameSearch::first<CommentsFrame>(tag, "COMM", [&](const CommentsFrame &f) { return f.description() == d; });
}

} // namespace ID3v2
} // namespace Mireth

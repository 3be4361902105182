/*
 * Holds the fields of an INFO list in a map from identifier to text, which parse() fills from the
 * list's bytes and render() turns back into bytes. The named getters and setters pass a fixed
 * identifier to fieldText(), setFieldText() or removeField(). Text is converted in both directions
 * by one handler shared by the whole process, so a handler installed later also renders the tags
 * that were parsed before.
 */
#include "mireth/riff/info/infotag.h"

#include "mireth/riff/riffutils_p.h"
#include "mireth/toolkit/propertymap.h"

#include <string>

namespace Mireth {
namespace RIFF {
namespace Info {

namespace {

const StringHandler defaultStringHandler;
const StringHandler *stringHandler = &defaultStringHandler;

String numberText(unsigned n)
{
  return String(std::to_string(n));
}

} // namespace

class Tag::TagPrivate
{
public:
  FieldListMap fields;
};

Tag::Tag() : d(new TagPrivate)
{
}

Tag::Tag(const ByteVector &data) : d(new TagPrivate)
{
  parse(data);
}

Tag::~Tag() = default;

String Tag::title() const
{
  return fieldText("INAM");
}

String Tag::artist() const
{
  return fieldText("IART");
}

String Tag::album() const
{
  return fieldText("IPRD");
}

String Tag::comment() const
{
  return fieldText("ICMT");
}

String Tag::genre() const
{
  return fieldText("IGNR");
}

unsigned Tag::year() const
{
  return static_cast<unsigned>(fieldText("ICRD").substr(0, 4).toInt());
}

unsigned Tag::track() const
{
  return static_cast<unsigned>(fieldText("IPRT").toInt());
}

void Tag::setTitle(const String &s)
{
  setFieldText("INAM", s);
}

void Tag::setArtist(const String &s)
{
  setFieldText("IART", s);
}

void Tag::setAlbum(const String &s)
{
  setFieldText("IPRD", s);
}

void Tag::setComment(const String &s)
{
  setFieldText("ICMT", s);
}

void Tag::setGenre(const String &s)
{
  setFieldText("IGNR", s);
}

void Tag::setYear(unsigned year)
{
  // Zero means no year, so it must not reach numberText(), which would store the text "0".
  if(year == 0)
    removeField("ICRD");
  else
    setFieldText("ICRD", numberText(year));
}

void Tag::setTrack(unsigned track)
{
  if(track == 0)
    removeField("IPRT");
  else
    setFieldText("IPRT", numberText(track));
}

bool Tag::isEmpty() const
{
  return d->fields.isEmpty();
}

FieldListMap Tag::fieldListMap() const
{
  return d->fields;
}

String Tag::fieldText(const ByteVector &id) const
{
  return d->fields.value(id);
}

void Tag::setFieldText(const ByteVector &id, const String &text)
{
  // render() writes identifiers without a check; this test and the one in parse() keep the map to
  // four-byte names.
  if(!isValidChunkName(id))
    return;
  if(text.isEmpty())
    d->fields.erase(id);
  else
    d->fields.insert(id, text);
}

void Tag::removeField(const ByteVector &id)
{
  d->fields.erase(id);
}

ByteVector Tag::render() const
{
  ByteVector data("INFO");
  for(const auto &field : d->fields) {
    const ByteVector text = stringHandler->render(field.second);
    if(text.isEmpty())
      continue;
    // The size counts the terminating zero; a pad byte keeps the next field even.
    data.append(field.first);
    data.append(ByteVector::fromUInt(text.size() + 1, false));
    data.append(text);
    data.append('\0');
    // "INFO" and each finished field have even lengths, so the parity here is that of the current
    // field: two text bytes take 8 + 3 and get a pad byte, three take 8 + 4 and get none.
    if(data.size() & 1)
      data.append('\0');
  }
  return data.size() > 4 ? data : ByteVector();
}

void Tag::setStringHandler(const StringHandler *handler)
{
  stringHandler = handler ? handler : &defaultStringHandler;
}

bool Tag::unionProperties(PropertyMap &properties) const
{
  properties = Mireth::Tag::properties();
  return true;
}

void Tag::parse(const ByteVector &data)
{
  if(data.size() < 5)
    return;

  // Each field needs its 8-byte header inside the data and its text within what
  // remains behind that; positions grow by at least 8 each step.
  const unsigned long dataSize = data.size();
  for(unsigned long pos = 4; pos + 8 <= dataSize;) {
    const unsigned long size = data.toUInt(static_cast<unsigned>(pos) + 4, false);
    // The loop condition keeps this subtraction from going below zero, and comparing this way
    // avoids a sum that could overflow.
    if(size > dataSize - pos - 8)
      break;

    const ByteVector id = data.mid(static_cast<unsigned>(pos), 4);
    // A field with an invalid identifier is dropped, but its size still leads to the next one.
    if(isValidChunkName(id)) {
      const ByteVector text = data.mid(static_cast<unsigned>(pos) + 8, static_cast<unsigned>(size));
      d->fields.insert(id, stringHandler->parse(text));
    }
    // Adds the header and rounds up to even: sizes 3 and 4 both advance by 12.
    pos += (size + 9) & ~1UL;
  }
}

} // namespace Info
} // namespace RIFF
} // namespace Mireth

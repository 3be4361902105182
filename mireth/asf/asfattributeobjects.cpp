/*
 * Moves tag data between header object payloads and the tag. The five fixed texts are copied
 * straight from and to the tag, while attribute records are either queued as whole payloads or
 * decoded one by one into it. For writing, addAttribute() must have collected the records before
 * render() puts the count in front of them. Both render() methods rebuild data from scratch and
 * leave the framing to BaseObject.
 */
#include "mireth/asf/asfattributeobjects_p.h"

#include "mireth/asf/asfattribute.h"
#include "mireth/asf/asfattributerecord_p.h"
#include "mireth/asf/asftag.h"
#include "mireth/asf/asfutils_p.h"

#include <algorithm>

using namespace Mireth;

namespace {

// The longest text whose rendering (with its terminator) fits a 16-bit byte length;
// a surrogate pair is never split.
String fitToWordLength(const String &text)
{
  // Two bytes go to the terminator and two to each unit. With a limit of 65535 bytes that gives
  // 32766 units, or 65534 bytes rendered.
  const unsigned maxUnits = (ASF::maxWordLength - 2) / 2;
  if(text.size() <= maxUnits)
    return text;
  unsigned units = maxUnits;
  const unsigned last = static_cast<unsigned>(text[units - 1]);
  // A high surrogate in last place has its partner just past the cut, so it is dropped as well.
  if(last >= 0xD800 && last <= 0xDBFF)
    --units;
  return text.substr(0, units);
}

} // namespace

ByteVector ASF::ContentDescriptionObject::guid() const
{
  return Guid::contentDescriptionObject;
}

bool ASF::ContentDescriptionObject::parse(const ByteVector &payload, const ObjectContext &context)
{
  // Lengths that reach past the payload give the bytes that are there.
  String fields[5];
  // The texts start after the five lengths. Lengths of 6 and 4 put the first text at 10, the
  // second at 16 and the third at 20.
  unsigned position = 10;
  for(int i = 0; i < 5; ++i) {
    const unsigned length = payload.toUShort(static_cast<unsigned>(2 * i), false);
    fields[i] = parseString(payload, position, length);
    position += length;
  }
  Tag *tag = context.tag;
  tag->setTitle(fields[0]);
  tag->setArtist(fields[1]);
  tag->setCopyright(fields[2]);
  tag->setComment(fields[3]);
  tag->setRating(fields[4]);
  return true;
}

ByteVector ASF::ContentDescriptionObject::render(const ObjectContext &context)
{
  const Tag *tag = context.tag;
  const String fields[5] = { tag->title(), tag->artist(), tag->copyright(), tag->comment(),
                             tag->rating() };
  ByteVector lengths;
  ByteVector texts;
  for(const String &field : fields) {
    const ByteVector text = renderString(fitToWordLength(field));
    lengths.append(ByteVector::fromShort(static_cast<short>(text.size()), false));
    texts.append(text);
  }
  data = lengths;
  data.append(texts);
  return BaseObject::render(context);
}

ASF::AttributeObject::AttributeObject(int kind) : kind(kind)
{
}

bool ASF::AttributeObject::parse(const ByteVector &payload, const ObjectContext &context)
{
  // With a collector in the context the payload is only stored under its form, undecoded. The
  // range check guards the index into byKind; any other kind is decoded below.
  if(context.attributes && kind >= 0 && kind < 3) {
    context.attributes->byKind[kind].push_back(payload);
    return true;
  }
  forEachAttributeRecord(payload, kind, [&](const AttributeRecord &record) {
    unsigned offset = record.start;
    // Each record needs an Attribute of its own: parse() overwrites the shared record in place, so
    // a reused one would change copies made earlier.
    Attribute attribute;
    const String name = attribute.parse(payload, offset, kind);
    context.tag->addAttribute(name, attribute);
  });
  return true;
}

ByteVector ASF::AttributeObject::render(const ObjectContext &context)
{
  // The cast keeps the 16 bits of the count, so 40000 is written as 0x9C40. This relies on
  // addAttribute() stopping at maxRecords.
  data = ByteVector::fromShort(static_cast<short>(attributeData.size()), false);
  data.append(attributeData.toByteVector(ByteVector()));
  return BaseObject::render(context);
}

bool ASF::AttributeObject::addAttribute(const String &name, const Attribute &attribute)
{
  if(attributeData.size() >= maxRecords)
    return false;
  const ByteVector record = attribute.render(name, kind);
  if(record.isEmpty())
    return false;
  attributeData.append(record);
  return true;
}

ASF::ExtendedContentDescriptionObject::ExtendedContentDescriptionObject() :
  AttributeObject(Attribute::ExtendedContentDescription)
{
}

ByteVector ASF::ExtendedContentDescriptionObject::guid() const
{
  return Guid::extendedContentDescriptionObject;
}

ASF::MetadataObject::MetadataObject() : AttributeObject(Attribute::Metadata)
{
}

ByteVector ASF::MetadataObject::guid() const
{
  return Guid::metadataObject;
}

ASF::MetadataLibraryObject::MetadataLibraryObject() : AttributeObject(Attribute::MetadataLibrary)
{
}

ByteVector ASF::MetadataLibraryObject::guid() const
{
  return Guid::metadataLibraryObject;
}

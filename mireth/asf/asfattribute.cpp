/*
 * Holds one typed value in a reference-counted record and converts it from and to the three
 * attribute record forms. The type code chooses which value field counts. Reading ends in the
 * parse() that takes bytes; the one that takes a file first collects the bytes of one record and
 * hands them over. render() goes the other way and branches on the same type code. Copies point at
 * one record, so parse() changes the value under all of them.
 */
#include "mireth/asf/asfattribute.h"

#include "mireth/asf/asfattributerecord_p.h"
#include "mireth/asf/asffile.h"
#include "mireth/asf/asfutils_p.h"
#include "mireth/toolkit/refcounter.h"

#include <memory>
#include <utility>

using namespace Mireth;

class ASF::Attribute::AttributePrivate : public RefCounter
{
public:
  // An int rather than the enum, so that a code outside AttributeTypes survives reading and
  // writing.
  int type = UnicodeType;
  String stringValue;
  ByteVector byteVectorValue;
  // The picture of a "WM/Picture" value; null when none is held (most attributes).
  std::unique_ptr<Picture> pictureValue;
  unsigned long long numericValue = 0;
  int stream = 0;
  int language = 0;
};

ASF::Attribute::Attribute() : d(new AttributePrivate())
{
}

ASF::Attribute::Attribute(const String &value) : d(new AttributePrivate())
{
  d->stringValue = value;
}

ASF::Attribute::Attribute(const ByteVector &value) : d(new AttributePrivate())
{
  d->type = BytesType;
  d->byteVectorValue = value;
}

// An invalid picture is still held and handed out by toPicture(), but since byteVectorValue stays
// empty it counts and renders as a value of no bytes.
ASF::Attribute::Attribute(const Picture &value) : d(new AttributePrivate())
{
  d->type = BytesType;
  d->pictureValue = std::make_unique<Picture>(value);
}

ASF::Attribute::Attribute(unsigned int value) : d(new AttributePrivate())
{
  d->type = DWordType;
  d->numericValue = value;
}

ASF::Attribute::Attribute(unsigned long long value) : d(new AttributePrivate())
{
  d->type = QWordType;
  d->numericValue = value;
}

ASF::Attribute::Attribute(unsigned short value) : d(new AttributePrivate())
{
  d->type = WordType;
  d->numericValue = value;
}

ASF::Attribute::Attribute(bool value) : d(new AttributePrivate())
{
  d->type = BoolType;
  d->numericValue = value ? 1 : 0;
}

ASF::Attribute::Attribute(const Attribute &other) : d(other.d)
{
  d->ref();
}

ASF::Attribute &ASF::Attribute::operator=(const Attribute &other)
{
  // The temporary raises the count of the new record before its destructor lowers that of the old
  // one, so assigning an attribute to itself keeps the record alive.
  Attribute(other).swap(*this);
  return *this;
}

ASF::Attribute::~Attribute()
{
  if(d->deref())
    delete d;
}

void ASF::Attribute::swap(Attribute &other)
{
  std::swap(d, other.d);
}

int ASF::Attribute::type() const
{
  return d->type;
}

String ASF::Attribute::toString() const
{
  return d->stringValue;
}

ByteVector ASF::Attribute::toByteVector() const
{
  if(d->pictureValue && d->pictureValue->isValid())
    return d->pictureValue->render();
  return d->byteVectorValue;
}

bool ASF::Attribute::toBool() const
{
  return d->numericValue != 0;
}

unsigned short ASF::Attribute::toUShort() const
{
  // Keeps the low 16 bits: 0x12345 gives 0x2345.
  return static_cast<unsigned short>(d->numericValue & 0xFFFF);
}

unsigned int ASF::Attribute::toUInt() const
{
  return static_cast<unsigned int>(d->numericValue & 0xFFFFFFFF);
}

unsigned long long ASF::Attribute::toULongLong() const
{
  return d->numericValue;
}

ASF::Picture ASF::Attribute::toPicture() const
{
  return d->pictureValue ? *d->pictureValue : Picture::fromInvalid();
}

int ASF::Attribute::language() const
{
  return d->language;
}

void ASF::Attribute::setLanguage(int value)
{
  d->language = value;
}

int ASF::Attribute::stream() const
{
  return d->stream;
}

void ASF::Attribute::setStream(int value)
{
  d->stream = value;
}

unsigned long long ASF::Attribute::dataSize() const
{
  switch(d->type) {
  case UnicodeType:
    return renderedStringSize(d->stringValue);
  case BytesType:
    if(d->pictureValue && d->pictureValue->isValid())
      return d->pictureValue->dataSize();
    return d->byteVectorValue.size();
  case BoolType:
  case DWordType:
    return 4;
  case QWordType:
    return 8;
  case WordType:
    return 2;
  default:
    // GUIDs, and the raw value of a record with an unknown type code.
    return d->byteVectorValue.size();
  }
}

String ASF::Attribute::parse(const ByteVector &data, unsigned &offset, int kind, bool *ok)
{
  if(ok)
    *ok = false;

  AttributeRecord record;
  // A failed read returns before d is touched, so the attribute keeps its former value.
  if(!record.read(data, offset, kind))
    return String();

  const String name = record.name(data);

  d->type = record.type;
  d->stream = record.stream;
  d->language = record.language;
  // Clear what an earlier value left behind; a stale valid picture would otherwise win over the
  // new bytes in toByteVector().
  d->stringValue = String();
  d->byteVectorValue = ByteVector();
  d->pictureValue.reset();
  d->numericValue = 0;

  if(record.type == UnicodeType) {
    d->stringValue = record.text(data);
  }
  else if(AttributeRecord::isNumberType(record.type)) {
    d->numericValue = record.number(data, kind);
  }
  else {
    // Byte arrays, GUIDs, and values of unknown types, which are kept as read so that
    // saving writes them back unchanged.
    d->byteVectorValue = data.mid(record.valueStart, record.valueLength);
  }

  // Only a picture that parses as valid replaces the bytes, so the image is not held twice. A
  // malformed one stays as raw bytes, which render() writes back as they were read.
  if(record.type == BytesType && name == "WM/Picture") {
    auto picture = std::make_unique<Picture>();
    picture->parse(d->byteVectorValue);
    if(picture->isValid()) {
      d->pictureValue = std::move(picture);
      d->byteVectorValue = ByteVector();
    }
  }

  if(ok)
    *ok = true;
  return name;
}

String ASF::Attribute::parse(ASF::File &file, int kind)
{
  // The fixed fields give the lengths of the name and the value that follow; the
  // record is then parsed from its own bytes.
  ByteVector record;
  unsigned long long rest = 0;
  if(kind == ExtendedContentDescription) {
    record = file.readBlock(2);
    if(record.size() == 2) {
      // The name length comes first in this form, and four bytes follow the name: the type and the
      // value length. A name of 10 bytes gives fields = 14, a record of 16 bytes so far, and the
      // value length in its last two.
      const unsigned long fields = record.toUShort(0, false) + 4UL;
      record.append(file.readBlock(fields));
      if(record.size() == 2 + fields)
        rest = record.toUShort(record.size() - 2, false);
    }
  }
  else {
    // In these forms twelve fixed bytes precede the name, with the name length at offset 4 and the
    // value length at 8. A 10-byte name and a 4-byte value leave rest = 14.
    record = file.readBlock(12);
    if(record.size() == 12)
      rest = static_cast<unsigned long long>(record.toUShort(4, false)) + record.toUInt(8, false);
  }
  if(rest > 0)
    record.append(file.readBlock(static_cast<unsigned long>(rest)));
  unsigned offset = 0;
  return parse(record, offset, kind);
}

ByteVector ASF::Attribute::render(const String &name, int kind) const
{
  ByteVector value;
  switch(d->type) {
  case UnicodeType:
    value = renderString(d->stringValue);
    break;
  case BoolType:
    // A boolean takes four bytes in the Extended Content Description form and two in the others.
    if(kind == ExtendedContentDescription)
      value = ByteVector::fromUInt(d->numericValue != 0 ? 1 : 0, false);
    else
      value = ByteVector::fromShort(d->numericValue != 0 ? 1 : 0, false);
    break;
  case DWordType:
    value = ByteVector::fromUInt(toUInt(), false);
    break;
  case QWordType:
    value = ByteVector::fromLongLong(static_cast<long long>(d->numericValue), false);
    break;
  case WordType:
    value = ByteVector::fromShort(static_cast<short>(toUShort()), false);
    break;
  default:
    value = toByteVector();
    break;
  }

  // A record whose name or value is longer than its length field could hold cannot
  // be written: a truncated length would make every later record unreadable.
  const unsigned long long nameSize = renderedStringSize(name);
  const unsigned long long valueLimit =
    kind == ExtendedContentDescription ? maxWordLength : 0xFFFFFFFFULL;
  if(nameSize > maxWordLength || value.size() > valueLimit)
    return ByteVector();

  ByteVector data;
  // The order of the fields differs by form. A name rendered to 4 bytes with a DWordType value
  // takes 2 + 4 + 2 + 2 + 4 = 14 bytes here and 12 + 4 + 4 = 20 in the other branch.
  if(kind == ExtendedContentDescription) {
    data.append(ByteVector::fromShort(static_cast<short>(nameSize), false));
    data.append(renderString(name));
    data.append(ByteVector::fromShort(static_cast<short>(d->type), false));
    data.append(ByteVector::fromShort(static_cast<short>(value.size()), false));
  }
  else {
    // Only the Metadata Library form carries the language in its first word; the Metadata form
    // gets 0 there, so the language is not written.
    const int first = kind == MetadataLibrary ? d->language : 0;
    data.append(ByteVector::fromShort(static_cast<short>(first), false));
    data.append(ByteVector::fromShort(static_cast<short>(d->stream), false));
    data.append(ByteVector::fromShort(static_cast<short>(nameSize), false));
    data.append(ByteVector::fromShort(static_cast<short>(d->type), false));
    data.append(ByteVector::fromUInt(value.size(), false));
    data.append(renderString(name));
  }
  data.append(value);
  return data;
}

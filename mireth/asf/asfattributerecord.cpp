/*
 * Locates the fields of one attribute record inside an object's payload and decodes them only on
 * request. read() stores positions and lengths rather than bytes, so number(), name() and text()
 * must be given the same payload that read() was given, and only after it returned true.
 */
#include "mireth/asf/asfattributerecord_p.h"

#include "mireth/asf/asfattribute.h"
#include "mireth/asf/asfutils_p.h"

#include <string>

using namespace Mireth;

bool ASF::AttributeRecord::read(const ByteVector &data, unsigned &offset, int kind)
{
  // Every length is checked against the bytes left before it is used, in 64-bit
  // arithmetic; the record is taken only when it lies completely inside data.
  const unsigned long long end = data.size();
  const unsigned long long first = offset;
  unsigned long long nameAt = 0;
  unsigned long long nameSize = 0;
  unsigned long long valueAt = 0;
  unsigned long long valueSize = 0;

  bool fits = false;
  if(kind == Attribute::ExtendedContentDescription) {
    // name length (16), name, data type (16), value length (16), value
    if(first <= end && end - first >= 2) {
      nameSize = data.toUShort(static_cast<unsigned>(first), false);
      nameAt = first + 2;
      // nameAt cannot exceed end here, so the subtraction cannot wrap. The 4 covers the type and
      // value length that follow the name. With a record at 2 and a 10-byte name, nameAt is 4, the
      // type is at 14, the value length at 16 and the value at 18; a 4-byte value moves offset to
      // 22.
      if(end - nameAt >= nameSize + 4) {
        const unsigned typeOffset = static_cast<unsigned>(nameAt + nameSize);
        type = data.toUShort(typeOffset, false);
        valueSize = data.toUShort(typeOffset + 2, false);
        valueAt = nameAt + nameSize + 4;
        fits = end - valueAt >= valueSize;
      }
    }
  }
  else {
    // language index or reserved (16), stream (16), name length (16), data type (16),
    // value length (32), name, value
    if(first <= end && end - first >= 12) {
      const unsigned at = static_cast<unsigned>(first);
      // In the other form this field is reserved, so language keeps its default of 0.
      if(kind == Attribute::MetadataLibrary)
        language = data.toUShort(at, false);
      stream = data.toUShort(at + 2, false);
      nameSize = data.toUShort(at + 4, false);
      type = data.toUShort(at + 6, false);
      valueSize = data.toUInt(at + 8, false);
      nameAt = first + 12;
      valueAt = nameAt + nameSize;
      // The first test has to come first: with valueAt beyond end, the unsigned subtraction would
      // wrap to a huge number and accept the record.
      fits = valueAt <= end && end - valueAt >= valueSize;
    }
  }

  // type, stream and language may already be overwritten at this point, so a record that failed to
  // read must not be used.
  if(!fits) {
    offset = data.size();
    return false;
  }
  start = static_cast<unsigned>(first);
  nameStart = static_cast<unsigned>(nameAt);
  nameLength = static_cast<unsigned>(nameSize);
  valueStart = static_cast<unsigned>(valueAt);
  valueLength = static_cast<unsigned>(valueSize);
  offset = static_cast<unsigned>(valueAt + valueSize);
  return true;
}

bool ASF::AttributeRecord::isNumberType(int type)
{
  return type == Attribute::BoolType || type == Attribute::DWordType ||
         type == Attribute::QWordType || type == Attribute::WordType;
}

unsigned long long ASF::AttributeRecord::number(const ByteVector &data, int kind) const
{
  const ByteVector value = data.mid(valueStart, valueLength);
  switch(type) {
  case Attribute::BoolType:
    // A Bool takes 32 bits in the Extended Content Description and 16 bits in the other two forms.
    if(kind == Attribute::ExtendedContentDescription)
      return value.toUInt(0, false) != 0 ? 1 : 0;
    return value.toUShort(0, false) != 0 ? 1 : 0;
  case Attribute::DWordType:
    return value.toUInt(0, false);
  case Attribute::QWordType:
    return static_cast<unsigned long long>(value.toLongLong(0, false));
  case Attribute::WordType:
    return value.toUShort(0, false);
  // Types that isNumberType() rejects end here; a number type added there needs a case here too.
  default:
    return 0;
  }
}

String ASF::AttributeRecord::numberText(unsigned long long value)
{
  return String(std::to_string(value));
}

String ASF::AttributeRecord::name(const ByteVector &data, const String **key) const
{
  return parseName(data, nameStart, nameLength, key);
}

String ASF::AttributeRecord::text(const ByteVector &data) const
{
  return parseString(data, valueStart, valueLength);
}

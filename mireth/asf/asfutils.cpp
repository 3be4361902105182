/*
 * Defines the object identifiers and converts text fields between file bytes and String. Both
 * readers first clip and trim the field with trimField(), then decode it; parseName() tries the
 * table of known names on the raw bytes before decoding. renderString() goes the other way and
 * adds the terminator that reading drops.
 */
#include "mireth/asf/asfutils_p.h"

#include "mireth/asf/asfnames_p.h"

using namespace Mireth;

namespace {

// The array type admits only literals of 16 bytes plus the closing zero, checked at compile time.
// The length is passed explicitly because identifiers can contain zero bytes.
ByteVector guid(const char (&bytes)[17])
{
  return ByteVector(bytes, 16);
}

} // namespace

const ByteVector ASF::Guid::header =
  guid("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C");
const ByteVector ASF::Guid::filePropertiesObject =
  guid("\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11\x8E\xE4\x00\xC0\x0C\x20\x53\x65");
const ByteVector ASF::Guid::streamPropertiesObject =
  guid("\x91\x07\xDC\xB7\xB7\xA9\xCF\x11\x8E\xE6\x00\xC0\x0C\x20\x53\x65");
const ByteVector ASF::Guid::contentDescriptionObject =
  guid("\x33\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C");
const ByteVector ASF::Guid::extendedContentDescriptionObject =
  guid("\x40\xA4\xD0\xD2\x07\xE3\xD2\x11\x97\xF0\x00\xA0\xC9\x5E\xA8\x50");
const ByteVector ASF::Guid::headerExtensionObject =
  guid("\xB5\x03\xBF\x5F\x2E\xA9\xCF\x11\x8E\xE3\x00\xC0\x0C\x20\x53\x65");
const ByteVector ASF::Guid::metadataObject =
  guid("\xEA\xCB\xF8\xC5\xAF\x5B\x77\x48\x84\x67\xAA\x8C\x44\xFA\x4C\xCA");
const ByteVector ASF::Guid::metadataLibraryObject =
  guid("\x94\x1C\x23\x44\x98\x94\xD1\x49\xA1\x41\x1D\x13\x4E\x45\x70\x54");
const ByteVector ASF::Guid::codecListObject =
  guid("\x40\x52\xD1\x86\x1D\x31\xD0\x11\xA3\xA4\x00\xA0\xC9\x03\x48\xF6");
const ByteVector ASF::Guid::contentEncryptionObject =
  guid("\xFB\xB3\x11\x22\x23\xBD\xD2\x11\xB4\xB7\x00\xA0\xC9\x55\xFC\x6E");
const ByteVector ASF::Guid::extendedContentEncryptionObject =
  guid("\x14\xE6\x8A\x29\x22\x26\x17\x4C\xB9\x35\xDA\xE0\x7E\xE9\x28\x9C");
const ByteVector ASF::Guid::advancedContentEncryptionObject =
  guid("\xB6\x9B\x07\x7A\xA4\xDA\x12\x4E\xA5\xCA\x91\xD3\x8D\xC1\x1A\x8D");
const ByteVector ASF::Guid::headerExtensionReserved =
  guid("\x11\xD2\xD3\xAB\xBA\xA9\xCF\x11\x8E\xE6\x00\xC0\x0C\x20\x53\x65");

String ASF::parseString(const ByteVector &bytes)
{
  return parseString(bytes, 0, bytes.size());
}

namespace {

// Clips the field of length bytes at offset to data and drops its trailing zero code
// units (while more than one byte is left).
void trimField(const ByteVector &data, unsigned &offset, unsigned &length)
{
  // Offset is clipped first so that the subtraction below cannot wrap: with 10 bytes of data,
  // offset 12 becomes 10 and the length 0.
  if(offset > data.size())
    offset = data.size();
  if(length > data.size() - offset)
    length = data.size() - offset;
  const char *bytes = data.data() + offset;
  // Bytes 41 00 00 00 shrink from length 4 to 2 and stop there, as 41 is not zero. The length test
  // keeps the index from going below the field's start.
  while(length > 1 && bytes[length - 1] == 0 && bytes[length - 2] == 0)
    length -= 2;
}

} // namespace

String ASF::parseString(const ByteVector &data, unsigned offset, unsigned length)
{
  trimField(data, offset, length);
  return String(data.mid(offset, length), String::UTF16LE);
}

String ASF::parseName(const ByteVector &data, unsigned offset, unsigned length,
                      const String **key)
{
  trimField(data, offset, length);
  // The lookup needs the trimmed length, since a terminator left on the field would be compared as
  // part of the name.
  if(const String *known = knownName(data.data() + offset, length, key))
    return *known;
  // Bytes that are no known name can still decode to one (a zero unit inside them ends
  // the text).
  String name(data.mid(offset, length), String::UTF16LE);
  if(key)
    *key = propertyKeyOf(name);
  return name;
}

// "AB" gives 41 00 42 00 00 00, six bytes, and empty text gives two; renderedStringSize() relies
// on this layout.
ByteVector ASF::renderString(const String &text)
{
  ByteVector data = text.data(String::UTF16LE);
  data.append(ByteVector(2, '\0'));
  return data;
}

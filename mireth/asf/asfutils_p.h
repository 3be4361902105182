#ifndef MIRETH_ASF_ASFUTILS_P_H
#define MIRETH_ASF_ASFUTILS_P_H

// Pieces shared by the ASF classes: the object identifiers and the UTF-16LE text
// fields of header objects and attribute records.

#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/string.h"

#include <cstring>

namespace Mireth {
namespace ASF {

// The 16-byte object identifiers as they are stored in the file.
namespace Guid {
extern const ByteVector header;
extern const ByteVector filePropertiesObject;
extern const ByteVector streamPropertiesObject;
extern const ByteVector contentDescriptionObject;
extern const ByteVector extendedContentDescriptionObject;
extern const ByteVector headerExtensionObject;
extern const ByteVector metadataObject;
extern const ByteVector metadataLibraryObject;
extern const ByteVector codecListObject;
extern const ByteVector contentEncryptionObject;
extern const ByteVector extendedContentEncryptionObject;
extern const ByteVector advancedContentEncryptionObject;
extern const ByteVector headerExtensionReserved;
} // namespace Guid

// Whether the 16 bytes of guid are those of known.
inline bool isGuid(const ByteVector &guid, const ByteVector &known)
{
  return guid.size() == 16 && std::memcmp(guid.data(), known.data(), 16) == 0;
}

// The largest byte count of a field whose length is stored in 16 bits.
constexpr unsigned maxWordLength = 0xFFFF;

// A text field: trailing zero code units are dropped (while more than one byte is
// left), the rest is decoded as UTF-16LE.
String parseString(const ByteVector &bytes);

// The same for the field of length bytes at offset in data; a field that reaches past
// the end of data gives the bytes that are there.
String parseString(const ByteVector &data, unsigned offset, unsigned length);

// The same for an attribute name; a known name (see asfnames_p.h) shares its string.
// key (when given) is set to the name's property key, or to null when it has none.
String parseName(const ByteVector &data, unsigned offset, unsigned length,
                 const String **key = nullptr);

// A text field as written: UTF-16LE followed by a zero code unit.
ByteVector renderString(const String &text);

// Byte count of renderString(text), computed without rendering.
inline unsigned long long renderedStringSize(const String &text)
{
  return 2ULL * text.size() + 2;
}

} // namespace ASF
} // namespace Mireth

#endif

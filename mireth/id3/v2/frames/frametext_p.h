#ifndef MIRETH_ID3_V2_FRAMES_FRAMETEXT_P_H
#define MIRETH_ID3_V2_FRAMES_FRAMETEXT_P_H

// Pieces of frame data that several ID3v2 frame classes read and write the same way:
// text in a frame's encoding, the three-byte language code, zero-terminated Latin-1
// strings, and the encoding/language/description/text fields that the comment and the
// unsynchronised lyrics frames share.

#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/propertymap.h"
#include "mireth/toolkit/string.h"

namespace Mireth {
namespace ID3v2 {
namespace FrameText {

// Text bytes of a frame decoded in the encoding; Latin-1 goes through the process-wide
// Latin-1 handler.
String decode(const ByteVector &bytes, String::Type encoding);

// The number of bytes of one character unit of the encoding: 2 for the UTF-16 forms,
// 1 otherwise. Delimiters are looked for only at whole units.
int unitWidth(String::Type encoding);

// The index of the encoding's delimiter in data at or after offset, at whole units
// counted from offset; -1 when there is none.
int findDelimiter(const ByteVector &data, String::Type encoding, unsigned offset);

// The language as written: exactly three bytes, "XXX" when the stored code is not.
ByteVector languageField(const ByteVector &language);

// The Latin-1 bytes of s followed by one zero byte.
ByteVector latin1Field(const String &s);

// The text of s in the encoding followed by the encoding's delimiter.
ByteVector terminatedField(const String &s, String::Type encoding);

// The property of a frame whose description qualifies its key (COMM, USLT, WXXX),
// added to target as PropertyMap::merge() would: {plainKey: [value]} when the
// upper-cased description is empty or plainKey itself, else {prefix + upper-cased
// description: [value]}. plainKey and prefix are upper-case.
void addDescribedProperty(const String &plainKey, const String &prefix,
                          const String &description, const String &value, PropertyMap &target);

// The plain keys of the described properties: "COMMENT", "LYRICS", "URL".
const String &commentKey();
const String &lyricsKey();
const String &urlKey();

// The fields of the comment (COMM) and unsynchronised lyrics (USLT) frames:
//   encoding (1) · language (3) · description, delimiter · text (to the end)
struct LanguageText
{
  String::Type encoding = String::Latin1;
  ByteVector language;
  String description;
  String text;

  // Reads the fields. Data of fewer than 5 bytes changes nothing; without a delimiter
  // after the language only encoding and language are taken. With the delimiter the
  // description is what comes before it and the text what follows (empty when nothing
  // follows).
  void parse(const ByteVector &data);

  // The fields in the given encoding (the caller has chosen one that holds the text).
  ByteVector render(String::Type renderEncoding) const;
};

} // namespace FrameText
} // namespace ID3v2
} // namespace Mireth

#endif

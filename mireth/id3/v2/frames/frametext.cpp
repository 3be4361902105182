/*
 * Splits frame data into text fields and joins them again, and files described texts as
 * properties. LanguageText::parse() locates the end of the description with findDelimiter(), steps
 * over the delimiter by unitWidth() and passes both parts to decode(). render() goes the other way
 * and builds the same layout from the field helpers, so a change to one side needs the matching
 * change to the other.
 */
#include "mireth/id3/v2/frames/frametext_p.h"

#include "mireth/id3/v2/id3v2frame.h"
#include "mireth/id3/v2/id3v2frame_p.h"
#include "mireth/id3/v2/id3v2latin1stringhandler.h"
#include "mireth/id3/v2/id3v2latin1stringhandler_p.h"

namespace Mireth {
namespace ID3v2 {
namespace FrameText {

String decode(const ByteVector &bytes, String::Type encoding)
{
  if(encoding == String::Latin1)
    return activeLatin1StringHandler()->parse(bytes);
  return String(bytes, encoding);
}

int unitWidth(String::Type encoding)
{
  return encoding == String::UTF16 || encoding == String::UTF16BE || encoding == String::UTF16LE
           ? 2
           : 1;
}

int findDelimiter(const ByteVector &data, String::Type encoding, unsigned offset)
{
  if(unitWidth(encoding) == 1)
    return data.find('\0', offset);
  // A zero pair counts only at a whole unit. In the UTF-16LE bytes 41 00 00 01 the zeros at 1 and
  // 2 belong to two different characters, and the step of 2 passes over them.
  static const ByteVector wideDelimiter(2, 0);
  return data.find(wideDelimiter, offset, 2);
}

ByteVector languageField(const ByteVector &language)
{
  return language.size() == 3 ? language : ByteVector("XXX");
}

ByteVector latin1Field(const String &s)
{
  ByteVector field = s.data(String::Latin1);
  field.append('\0');
  return field;
}

ByteVector terminatedField(const String &s, String::Type encoding)
{
  ByteVector field = s.data(encoding);
  field.append(Frame::textDelimiter(encoding));
  return field;
}

void addDescribedProperty(const String &plainKey, const String &prefix,
                          const String &description, const String &value, PropertyMap &target)
{
  // The description "Mood" with the prefix "COMMENT:" gives the key "COMMENT:MOOD", while
  // "comment" equals the plain key once upper-cased and gets no prefix.
  const String qualifier = description.upper();
  if(qualifier.isEmpty() || qualifier == plainKey)
    FrameRules::insertProperty(target, plainKey, StringList(value));
  else
    FrameRules::insertProperty(target, prefix + qualifier, StringList(value));
}

// Made once: every tag's properties use them.
const String &commentKey()
{
  static const String key("COMMENT", String::Latin1);
  return key;
}

const String &lyricsKey()
{
  static const String key("LYRICS", String::Latin1);
  return key;
}

const String &urlKey()
{
  static const String key("URL", String::Latin1);
  return key;
}

void LanguageText::parse(const ByteVector &data)
{
  if(data.size() < 5)
    return;

  const String::Type dataEncoding = static_cast<String::Type>(static_cast<unsigned char>(data[0]));
  encoding = dataEncoding;
  language = data.mid(1, 3);

  // The search starts at 4, after the encoding byte and the language. For 00 "eng" "a" 00 "hi" it
  // returns 5, so the description is the one byte at 4 and the text starts at 6.
  const int delimiter = findDelimiter(data, dataEncoding, 4);
  if(delimiter < 4)
    return;

  const unsigned end = static_cast<unsigned>(delimiter);
  description = decode(data.mid(4, end - 4), dataEncoding);
  text = decode(data.mid(end + static_cast<unsigned>(unitWidth(dataEncoding))), dataEncoding);
}

ByteVector LanguageText::render(String::Type renderEncoding) const
{
  // The byte written is renderEncoding, not the encoding member, so that it agrees with the two
  // texts below it.
  ByteVector data(1, static_cast<char>(renderEncoding));
  data.append(languageField(language));
  data.append(terminatedField(description, renderEncoding));
  data.append(text.data(renderEncoding));
  return data;
}

} // namespace FrameText
} // namespace ID3v2
} // namespace Mireth

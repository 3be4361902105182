#include "mireth/id3/v2/frames/textidentificationframe.h"

#include "mireth/id3/v1/id3v1genres.h"
#include "mireth/id3/v2/frames/frametext_p.h"
#include "mireth/id3/v2/frames/textidentificationframe_p.h"
#include "mireth/id3/v2/id3v2frame_p.h"
#include "mireth/toolkit/smallblocks.h"

#include <algorithm>
#include <cstring>

namespace Mireth {
namespace ID3v2 {

namespace {

constexpr unsigned short bigEndianMark = 0xFEFF;
constexpr unsigned short littleEndianMark = 0xFFFE;

// The first two bytes of a UTF-16 value read big-endian: a byte order mark when the
// value has one.
unsigned short leadingUnit(const ByteVector &piece)
{
  return piece.size() >= 2 ? piece.toUShort(0, true) : 0;
}

bool isByteOrderMark(unsigned short unit)
{
  return unit == bigEndianMark || unit == littleEndianMark;
}

// The encoding of a UTF-16 value after the first: its own mark when it has one, else
// the byte order of the first value's mark.
String::Type followingUTF16Encoding(const ByteVector &piece, unsigned short firstMark)
{
  if(isByteOrderMark(leadingUnit(piece)))
    return String::UTF16;
  if(firstMark == bigEndianMark)
    return String::UTF16BE;
  if(firstMark == littleEndianMark)
    return String::UTF16LE;
  return String::UTF16;
}

PropertyMap unsupported(const ByteVector &frameID)
{
  PropertyMap map;
  map.unsupportedData().append(String(frameID, String::Latin1));
  return map;
}

// The property key of a TIPL role; empty when the role is not in the table.
String involvedPeopleKey(const String &role)
{
  for(const auto &entry : TextIdentificationFrame::involvedPeopleMap()) {
    if(entry.second == role)
      return entry.first;
  }
  return String();
}

} // namespace

class TextIdentificationFrame::TextIdentificationFramePrivate
{
public:
  MIRETH_SMALL_BLOCKS

  String::Type textEncoding = String::Latin1;
  StringList fieldList;
};

TextIdentificationFrame::TextIdentificationFrame(const ByteVector &type, String::Type encoding) :
  Frame(type),
  d(std::make_unique<TextIdentificationFramePrivate>())
{
  header()->setFrameID(type);
  d->textEncoding = encoding;
}

TextIdentificationFrame::TextIdentificationFrame(const ByteVector &data) :
  Frame(data),
  d(std::make_unique<TextIdentificationFramePrivate>())
{
  setData(data);
}

TextIdentificationFrame::TextIdentificationFrame(const ByteVector &data, Header *h) :
  Frame(h),
  d(std::make_unique<TextIdentificationFramePrivate>())
{
  parseFields(fieldData(data));
}

TextIdentificationFrame::TextIdentificationFrame(Header *h) :
  Frame(h),
  d(std::make_unique<TextIdentificationFramePrivate>())
{
}

TextIdentificationFrame::~TextIdentificationFrame() = default;

void TextIdentificationFrame::setText(const StringList &l)
{
  d->fieldList = l;
}

void TextIdentificationFrame::setText(const String &s)
{
  d->fieldList = StringList(s);
}

String TextIdentificationFrame::toString() const
{
  return d->fieldList.toString(" ");
}

StringList TextIdentificationFrame::fieldList() const
{
  return d->fieldList;
}

const StringList &TextIdentificationFrameAccess::fieldList(const TextIdentificationFrame &frame)
{
  return frame.d->fieldList;
}

String::Type TextIdentificationFrame::textEncoding() const
{
  return d->textEncoding;
}

void TextIdentificationFrame::setTextEncoding(String::Type encoding)
{
  d->textEncoding = encoding;
}

const Map<String, String> &TextIdentificationFrame::involvedPeopleMap()
{
  static const Map<String, String> roles = {
    { "ARRANGER", "ARRANGER" },
    { "ENGINEER", "ENGINEER" },
    { "PRODUCER", "PRODUCER" },
    { "DJMIXER", "DJ-MIX" },
    { "MIXER", "MIX" },
  };
  return roles;
}

PropertyMap TextIdentificationFrame::asProperties() const
{
  PropertyMap map;
  TextFrameProperties::add(frameID(), d->fieldList, map);
  return map;
}

namespace TextFrameProperties {

namespace {

// The people frames (TIPL, TMCL) as properties: pairs of (role or instrument, names
// separated by ","). One pair without a key makes the whole frame unsupported.
PropertyMap peopleProperties(const ByteVector &id, const StringList &fields, bool involvedPeople)
{
  if(fields.size() % 2 != 0)
    return unsupported(id);

  PropertyMap map;
  for(auto it = fields.begin(); it != fields.end(); std::advance(it, 2)) {
    const String &name = *it;
    const String &people = *std::next(it);
    String key;
    if(involvedPeople) {
      key = involvedPeopleKey(name);
    }
    else if(!name.isEmpty()) {
      key = Frame::instrumentPrefix + name.upper();
    }
    if(key.isEmpty())
      return unsupported(id);
    FrameRules::insertProperty(map, key, people.split(","));
  }
  return map;
}

} // namespace

void add(const ByteVector &id, const StringList &fields, PropertyMap &target)
{
  const unsigned long long code = FrameRules::idCode(id);
  if(code == FrameRules::idCode("TIPL") || code == FrameRules::idCode("TMCL")) {
    target.merge(peopleProperties(id, fields, code == FrameRules::idCode("TIPL")));
    return;
  }

  const String *frameKey = FrameRules::frameKey(code);
  if(!frameKey) {
    target.unsupportedData().append(String(id, String::Latin1));
    return;
  }
  const String &key = *frameKey;

  // Only TCON has the key GENRE: numbers stand for the genres of ID3v1. The values
  // are copied only when one of them changes.
  if(code == FrameRules::idCode("TCON")) {
    const auto isNumber = [](const String &value) {
      bool number = false;
      value.toInt(&number);
      return number;
    };
    if(std::none_of(fields.begin(), fields.end(), isNumber)) {
      FrameRules::insertProperty(target, key, fields);
      return;
    }
    StringList values;
    for(const String &value : fields) {
      bool number = false;
      const int genre = value.toInt(&number);
      values.append(number ? ID3v1::genre(genre) : value);
    }
    FrameRules::insertProperty(target, key, values);
  }
  else if(FrameRules::keyCode(code) == FrameRules::idCode("TDRC")) {
    // The key DATE. A 2.4 time stamp separates date and time with "T": 2004-12-03T15:45.
    static const String separator("T");
    const auto hasSeparator = [](const String &value) { return value.find(separator) >= 0; };
    if(std::none_of(fields.begin(), fields.end(), hasSeparator)) {
      FrameRules::insertProperty(target, key, fields);
      return;
    }
    StringList values = fields;
    for(auto &value : values) {
      const int position = value.find(separator);
      if(position >= 0)
        value[position] = L' ';
    }
    FrameRules::insertProperty(target, key, values);
  }
  else {
    FrameRules::insertProperty(target, key, fields);
  }
}

void addUserText(const StringList &fields, PropertyMap &target)
{
  if(fields.size() < 2)
    return;
  StringList values;
  for(auto it = std::next(fields.begin()); it != fields.end(); ++it)
    values.append(*it);
  // The key is upper-case: a key of the table or the upper-cased description.
  FrameRules::insertProperty(target, Frame::txxxToKey(fields.front()), values);
}

} // namespace TextFrameProperties

TextIdentificationFrame *TextIdentificationFrame::createTIPLFrame(const PropertyMap &properties)
{
  auto *frame = new TextIdentificationFrame(ByteVector("TIPL"), String::Latin1);
  const Map<String, String> &roles = involvedPeopleMap();
  StringList fields;
  for(const auto &entry : properties) {
    const auto role = roles.find(entry.first);
    if(role == roles.end())
      continue;
    fields.append(role->second);
    fields.append(entry.second.toString(","));
  }
  frame->setText(fields);
  return frame;
}

TextIdentificationFrame *TextIdentificationFrame::createTMCLFrame(const PropertyMap &properties)
{
  auto *frame = new TextIdentificationFrame(ByteVector("TMCL"), String::Latin1);
  StringList fields;
  for(const auto &entry : properties) {
    if(!entry.first.startsWith(instrumentPrefix))
      continue;
    fields.append(entry.first.substr(instrumentPrefix.size()));
    fields.append(entry.second.toString(","));
  }
  frame->setText(fields);
  return frame;
}

void TextIdentificationFrame::parseFields(const ByteVector &data)
{
  parseTextFields(data, false);
}

void TextIdentificationFrame::parseTextFields(const ByteVector &data, bool keepFirstField)
{
  if(data.size() < 2)
    return;

  const auto encoding = static_cast<String::Type>(static_cast<unsigned char>(data[0]));
  d->textEncoding = encoding;

  // Values are separated at whole character units: one byte for Latin-1 and UTF-8, two
  // for everything else.
  const unsigned width = encoding == String::Latin1 || encoding == String::UTF8 ? 1 : 2;

  // Trailing zero bytes are no value. What is left is rounded up to whole units, so the
  // zero high byte of a last little-endian character stays with it.
  unsigned length = data.size() - 1;
  while(length > 0 && data[length] == 0)
    --length;
  length = (length + width - 1) / width * width;

  // The values, separated by the encoding's delimiter, which is looked for at whole
  // units from the start of each value (an encoding byte the library does not know
  // has a one-byte delimiter and two-byte units); an empty value between two
  // delimiters counts, a delimiter at the end starts no further value.
  const unsigned delimiterSize = static_cast<unsigned>(FrameText::unitWidth(encoding));
  const unsigned end = std::min(data.size(), length + 1);
  const char *bytes = data.data();

  d->fieldList.clear();
  unsigned short firstMark = 0;
  bool first = true;
  const auto addValue = [&](unsigned begin, unsigned valueEnd) {
    const bool isFirst = first;
    first = false;

    if(begin == valueEnd) {
      if(isFirst && keepFirstField)
        d->fieldList.append(String());
      return;
    }

    const ByteVector piece = data.mid(begin, valueEnd - begin);
    if(encoding != String::UTF16) {
      d->fieldList.append(FrameText::decode(piece, encoding));
    }
    else if(isFirst) {
      // Values after the first may leave out their mark; they take the first's order.
      firstMark = leadingUnit(piece);
      d->fieldList.append(String(piece, String::UTF16));
    }
    else {
      d->fieldList.append(String(piece, followingUTF16Encoding(piece, firstMark)));
    }
  };

  unsigned valueStart = 1;
  if(width == 1) {
    // Every byte is a unit and every zero byte a delimiter: the zeros are searched for.
    while(valueStart < end) {
      const void *zero = std::memchr(bytes + valueStart, 0, end - valueStart);
      if(!zero)
        break;
      const unsigned position = static_cast<unsigned>(static_cast<const char *>(zero) - bytes);
      addValue(valueStart, position);
      valueStart = position + 1;
    }
  }
  else {
    for(unsigned position = 1; static_cast<unsigned long long>(position) + delimiterSize <= end;) {
      if(bytes[position] == 0 && (delimiterSize == 1 || bytes[position + 1] == 0)) {
        addValue(valueStart, position);
        valueStart = position + delimiterSize;
        position = valueStart;
      }
      else {
        position += width;
      }
    }
  }
  if(valueStart < end)
    addValue(valueStart, end);
}

ByteVector TextIdentificationFrame::renderFields() const
{
  const String::Type encoding = checkTextEncoding(d->fieldList, d->textEncoding);
  const ByteVector delimiter = textDelimiter(encoding);

  ByteVector data(1, static_cast<char>(encoding));
  bool first = true;
  for(const String &value : d->fieldList) {
    if(!first)
      data.append(delimiter);
    first = false;
    data.append(value.data(encoding));
  }
  return data;
}

} // namespace ID3v2
} // namespace Mireth

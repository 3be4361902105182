/*
 * Holds timed texts for the SYLT frame and converts them to and from its byte layout. Both parsing
 * constructors lead to parseFields(), which fills the private data object that the getters and
 * setters also work on. One encoding byte covers the description and the entry texts, so
 * renderFields() settles the encoding before it writes any text. On reading, a UTF-16 entry
 * without a byte order mark borrows the byte order of the description.
 */
#include "mireth/id3/v2/frames/synchronizedlyricsframe.h"

#include "mireth/id3/v2/frames/frametext_p.h"
#include "mireth/toolkit/stringlist.h"
#include "mireth/toolkit/smallblocks.h"

namespace Mireth {
namespace ID3v2 {

namespace {

constexpr unsigned short bigEndianMark = 0xFEFF;
constexpr unsigned short littleEndianMark = 0xFFFE;

// The byte order that UTF-16 entry texts without their own mark take from the mark of
// the description.
String::Type unmarkedEntryEncoding(unsigned short descriptionMark)
{
  // The mark was read big-endian, so the bytes FF FE arrive here as 0xFFFE and mean little-endian.
  if(descriptionMark == littleEndianMark)
    return String::UTF16LE;
  if(descriptionMark == bigEndianMark)
    return String::UTF16BE;
  // Reached when the description has no mark either: an empty one starts with its delimiter 00 00,
  // which reads as 0.
  return String::UTF16;
}

} // namespace

class SynchronizedLyricsFrame::SynchronizedLyricsFramePrivate
{
public:
  MIRETH_SMALL_BLOCKS

  String::Type textEncoding = String::Latin1;
  ByteVector language;
  TimestampFormat timestampFormat = Milliseconds;
  Type type = Lyrics;
  String description;
  SynchedTextList synchedText;
};

SynchronizedLyricsFrame::SynchronizedLyricsFrame(String::Type encoding) :
  Frame(ByteVector("SYLT")),
  d(std::make_unique<SynchronizedLyricsFramePrivate>())
{
  d->textEncoding = encoding;
}

SynchronizedLyricsFrame::SynchronizedLyricsFrame(const ByteVector &data) :
  Frame(data),
  d(std::make_unique<SynchronizedLyricsFramePrivate>())
{
  // Parsing waits for the constructor body: while Frame is being built, a virtual call cannot
  // reach this class's parseFields(), and d does not exist yet.
  setData(data);
}

SynchronizedLyricsFrame::SynchronizedLyricsFrame(const ByteVector &data, Header *h) :
  Frame(h),
  d(std::make_unique<SynchronizedLyricsFramePrivate>())
{
  parseFields(fieldData(data));
}

SynchronizedLyricsFrame::~SynchronizedLyricsFrame() = default;

String SynchronizedLyricsFrame::toString() const
{
  return d->description;
}

String::Type SynchronizedLyricsFrame::textEncoding() const
{
  return d->textEncoding;
}

ByteVector SynchronizedLyricsFrame::language() const
{
  return d->language;
}

SynchronizedLyricsFrame::TimestampFormat SynchronizedLyricsFrame::timestampFormat() const
{
  return d->timestampFormat;
}

SynchronizedLyricsFrame::Type SynchronizedLyricsFrame::type() const
{
  return d->type;
}

String SynchronizedLyricsFrame::description() const
{
  return d->description;
}

SynchronizedLyricsFrame::SynchedTextList SynchronizedLyricsFrame::synchedText() const
{
  return d->synchedText;
}

void SynchronizedLyricsFrame::setTextEncoding(String::Type encoding)
{
  d->textEncoding = encoding;
}

void SynchronizedLyricsFrame::setLanguage(const ByteVector &languageCode)
{
  d->language = languageCode.mid(0, 3);
}

void SynchronizedLyricsFrame::setTimestampFormat(TimestampFormat f)
{
  d->timestampFormat = f;
}

void SynchronizedLyricsFrame::setType(Type t)
{
  d->type = t;
}

void SynchronizedLyricsFrame::setDescription(const String &s)
{
  d->description = s;
}

void SynchronizedLyricsFrame::setSynchedText(const SynchedTextList &t)
{
  d->synchedText = t;
}

void SynchronizedLyricsFrame::parseFields(const ByteVector &data)
{
  // Six fixed bytes and at least one byte for the description.
  if(data.size() < 7)
    return;

  const unsigned size = data.size();
  const auto encoding = static_cast<String::Type>(static_cast<unsigned char>(data[0]));
  d->textEncoding = encoding;
  d->language = data.mid(1, 3);
  d->timestampFormat = static_cast<TimestampFormat>(static_cast<unsigned char>(data[4]));
  d->type = static_cast<Type>(static_cast<unsigned char>(data[5]));

  int position = 6;
  const String description = readStringField(data, encoding, &position);
  // An unmoved position means that the description has no delimiter. The encoding, language,
  // format and type are already replaced at this point; the description and the entries keep their
  // old values.
  if(position == 6)
    return;
  d->description = description;

  const String::Type unmarkedEncoding =
    encoding == String::UTF16 ? unmarkedEntryEncoding(data.toUShort(6, true)) : encoding;

  // Cleared only once the description has been read, so that parsing again replaces the entries
  // instead of adding to them.
  d->synchedText.clear();
  while(static_cast<unsigned>(position) < size) {
    String::Type entryEncoding = encoding;
    // The size check keeps this two-byte look-ahead inside the data. It does not move position, so
    // an entry's own mark is still there for readStringField().
    if(encoding == String::UTF16 && size - static_cast<unsigned>(position) >= 2) {
      const unsigned short mark = data.toUShort(static_cast<unsigned>(position), true);
      if(mark != bigEndianMark && mark != littleEndianMark)
        entryEncoding = unmarkedEncoding;
    }

    // A text without its delimiter, or without the time behind it, ends the entries:
    // what follows is no entry.
    const int start = position;
    const String text = readStringField(data, entryEncoding, &position);
    if(position == start || size - static_cast<unsigned>(position) < 4)
      break;

    // With Latin-1, the bytes "Hi", 00, 00 00 03 E8 give the text "Hi" at time 1000, and position
    // moves on by 3 + 4 bytes.
    d->synchedText.append(SynchedText(data.toUInt(static_cast<unsigned>(position), true), text));
    position += 4;
  }
}

ByteVector SynchronizedLyricsFrame::renderFields() const
{
  // The description and the entry texts are checked together, because a single text that does not
  // fit the chosen encoding affects the one encoding byte they share.
  StringList texts(d->description);
  for(const SynchedText &entry : d->synchedText)
    texts.append(entry.text);
  const String::Type encoding = checkTextEncoding(texts, d->textEncoding);

  ByteVector data(1, static_cast<char>(encoding));
  data.append(FrameText::languageField(d->language));
  data.append(static_cast<char>(d->timestampFormat));
  data.append(static_cast<char>(d->type));
  data.append(FrameText::terminatedField(d->description, encoding));
  for(const SynchedText &entry : d->synchedText) {
    data.append(FrameText::terminatedField(entry.text, encoding));
    data.append(ByteVector::fromUInt(entry.time));
  }
  return data;
}

} // namespace ID3v2
} // namespace Mireth

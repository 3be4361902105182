#include "mireth/it/itfile.h"

#include "mireth/mod/modutils_p.h"
#include "mireth/toolkit/stringlist.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace Mireth;

namespace {

// IT layout (little-endian): "IMPM", song title (26), two bytes, then at 32 the order,
// instrument, sample and pattern counts, version, compatible version, flags and
// special (16 bits each), global volume, mix volume, initial speed, initial tempo,
// panning separation, pitch wheel depth (a byte each), message length (16 bits) and
// message position (32 bits); channel panning at 64, channel volume at 128, the
// order list at 192, then a 32-bit position per instrument and per sample.
constexpr unsigned long titleSize = 26;
constexpr long specialOffset = 46;
constexpr long messageFieldsOffset = 54;
constexpr long channelPanningOffset = 64;
constexpr long orderListOffset = 192;
constexpr unsigned short songMessageFlag = 1;
// The song message as written: at most this many bytes, then a zero byte.
constexpr unsigned maxMessageSize = 7999;

// An instrument header: "IMPI", DOS file name (13), 15 further bytes, then the name.
// A sample header: "IMPS", DOS file name (13), global volume, flags, volume, then the
// name. Both names take 26 bytes.
constexpr unsigned long instrumentFieldsSize = 32;
constexpr unsigned long sampleFieldsSize = 20;
constexpr unsigned long nameSize = 26;

} // namespace

class IT::File::FilePrivate
{
public:
  explicit FilePrivate(AudioProperties::ReadStyle style) : properties(style) {}

  Mod::Tag tag;
  IT::Properties properties;
  std::vector<Mod::NameField> names;
  // End of the position tables: nothing before it is written over by a name or the
  // song message.
  long headerEnd = 0;
};

IT::File::File(const char *fileName, bool, AudioProperties::ReadStyle style) :
  Mod::FileBase(fileName),
  d(new FilePrivate(style))
{
  if(isOpen())
    read();
}

IT::File::File(IOStream *stream, bool, AudioProperties::ReadStyle style) :
  Mod::FileBase(stream),
  d(new FilePrivate(style))
{
  if(isOpen())
    read();
}

IT::File::~File()
{
  delete d;
}

Mod::Tag *IT::File::tag() const
{
  return &d->tag;
}

IT::Properties *IT::File::audioProperties() const
{
  return &d->properties;
}

PropertyMap IT::File::properties() const
{
  return d->tag.properties();
}

PropertyMap IT::File::setProperties(const PropertyMap &properties)
{
  return d->tag.setProperties(properties);
}

void IT::File::read()
{
  // The header, the order list and the position tables come one after another from
  // the start of the file.
  BlockReader tables = Mod::headerReader(*this);
  const unsigned char *header;
  const unsigned headerSize = tables.read(0, orderListOffset, header);
  if(headerSize < 4 + titleSize || std::memcmp(header, "IMPM", 4) != 0) {
    setValid(false);
    return;
  }
  d->tag.setTitle(Mod::textField(header + 4, titleSize));

  if(headerSize < messageFieldsOffset) {
    setValid(false);
    return;
  }
  const auto u16 = [header](unsigned offset) {
    return static_cast<unsigned short>(Mod::littleEndian(header + offset, 2));
  };
  const unsigned orderCount = u16(32);
  const unsigned instrumentCount = u16(34);
  const unsigned sampleCount = u16(36);
  const unsigned short special = u16(specialOffset);
  IT::Properties &p = d->properties;
  p.setInstrumentCount(static_cast<unsigned short>(instrumentCount));
  p.setSampleCount(static_cast<unsigned short>(sampleCount));
  p.setPatternCount(u16(38));
  p.setVersion(u16(40));
  p.setCompatibleVersion(u16(42));
  p.setFlags(u16(44));
  p.setSpecial(special);
  p.setGlobalVolume(header[48]);
  p.setMixVolume(header[49]);
  p.setBpmSpeed(header[50]);
  p.setTempo(header[51]);
  p.setPanningSeparation(header[52]);
  p.setPitchWheelDepth(header[53]);

  // The song message and the instrument and sample headers are read through a second
  // reader, which starts with the block of the header, so that the tables stay at hand.
  BlockReader headers = tables;

  std::string message;
  if(special & songMessageFlag) {
    if(headerSize < messageFieldsOffset + 6) {
      setValid(false);
      return;
    }
    const unsigned messageLength = u16(messageFieldsOffset);
    const long messageOffset = static_cast<long>(Mod::littleEndian(header + messageFieldsOffset + 2, 4));
    const unsigned char *text;
    if(headers.read(messageOffset, messageLength, text) != messageLength) {
      setValid(false);
      return;
    }
    const void *zero = messageLength > 0 ? std::memchr(text, 0, messageLength) : nullptr;
    const size_t length = zero ? static_cast<size_t>(static_cast<const unsigned char *>(zero) - text) : messageLength;
    if(length > 0)
      message.assign(reinterpret_cast<const char *>(text), length);
    // The tracker ends the message's lines with carriage returns.
    std::replace(message.begin(), message.end(), '\r', '\n');
  }

  if(headerSize < orderListOffset) {
    setValid(false);
    return;
  }
  int channels = 0;
  for(unsigned i = 0; i < 64; ++i) {
    // Bit 7 of the panning marks a disabled channel.
    if(!(header[channelPanningOffset + i] & 0x80) && header[channelPanningOffset + 64 + i] != 0)
      ++channels;
  }
  p.setChannels(channels);

  // The order list, then a 32-bit position per instrument and per sample.
  const unsigned headerCount = instrumentCount + sampleCount;
  const unsigned char *table;
  const unsigned tableSize = tables.read(orderListOffset, orderCount + 4 * headerCount, table);
  unsigned lengthInPatterns = 0;
  const bool ordersRead =
    Mod::readOrderList(table, std::min(tableSize, orderCount), orderCount, lengthInPatterns);
  p.setLengthInPatterns(static_cast<unsigned short>(lengthInPatterns));
  if(!ordersRead) {
    setValid(false);
    return;
  }

  const long positionsOffset = orderListOffset + orderCount;
  d->headerEnd = positionsOffset + 4L * headerCount;

  // The instruments' positions come first, then the samples'; the names are read in
  // that order.
  // Room for the headers whose positions the file holds.
  const unsigned positionCount = std::min(headerCount, (tableSize - std::min(tableSize, orderCount)) / 4);
  d->names.reserve(positionCount);
  Mod::TextLines names;
  names.reserve(positionCount, nameSize);
  for(unsigned i = 0; i < headerCount; ++i) {
    if(tableSize < orderCount + 4 * (i + 1)) {
      setValid(false);
      return;
    }
    const unsigned long position = Mod::littleEndian(table + orderCount + 4 * i, 4);
    const bool isInstrument = i < instrumentCount;
    const unsigned long fieldsSize = isInstrument ? instrumentFieldsSize : sampleFieldsSize;
    const unsigned char *fields;
    if(headers.read(static_cast<long>(position), fieldsSize + nameSize, fields) != fieldsSize + nameSize ||
       std::memcmp(fields, isInstrument ? "IMPI" : "IMPS", 4) != 0) {
      setValid(false);
      return;
    }
    names.addField(fields + fieldsSize, nameSize);
    const long nameOffset = static_cast<long>(position + fieldsSize);
    if(nameOffset >= d->headerEnd)
      d->names.push_back({ nameOffset, i, nameSize, nameSize - 1 });
  }

  if(!message.empty())
    names.addLine(message);
  d->tag.setComment(names.toString());
  // The same for every file: made once and shared.
  static const String trackerName("Impulse Tracker", String::Latin1);
  d->tag.setTrackerName(trackerName);
}

bool IT::File::save()
{
  if(readOnly() || !isValid())
    return false;

  clearError();
  seek(4);
  writeString(d->tag.title(), titleSize - 1, 0);
  writeByte(0);
  Mod::writeNames(*this, d->names, d->tag.comment());

  // The lines after the names are the song message.
  const unsigned nameCount = d->properties.instrumentCount() + d->properties.sampleCount();
  StringList messageLines;
  unsigned index = 0;
  for(const String &line : d->tag.comment().split("\n")) {
    if(index++ >= nameCount)
      messageLines.append(line);
  }
  ByteVector message = messageLines.toString("\r").data(String::Latin1);
  if(message.size() > maxMessageSize)
    message.resize(maxMessageSize);
  message.append('\0');

  seek(specialOffset);
  unsigned short special;
  if(!readU16L(special))
    return false;

  const long fileLength = length();
  long messageOffset = fileLength;
  long messageLength = 0;
  if(special & songMessageFlag) {
    seek(messageFieldsOffset);
    unsigned short storedLength;
    unsigned long storedOffset;
    if(!readU16L(storedLength) || !readU32L(storedOffset))
      return false;
    // An empty message area, or one inside the header, is replaced by a message at
    // the end of the file.
    if(storedLength > 0 && static_cast<long>(storedOffset) >= d->headerEnd) {
      messageOffset = static_cast<long>(storedOffset);
      messageLength = storedLength;
    }
  }
  else {
    seek(specialOffset);
    writeU16L(special | songMessageFlag);
  }

  if(messageOffset + messageLength < fileLength) {
    // A message area followed by other data keeps its size.
    message.resize(static_cast<unsigned>(messageLength), 0);
    seek(messageOffset);
    writeBlock(message);
  }
  else {
    seek(messageFieldsOffset);
    writeU16L(static_cast<unsigned short>(message.size()));
    writeU32L(static_cast<unsigned long>(messageOffset));
    seek(messageOffset);
    writeBlock(message);
    truncate(messageOffset + message.size());
  }
  return !hasError();
}

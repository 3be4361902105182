#include "mireth/it/itfile.h"

#include "mireth/mod/modutils_p.h"
#include "mireth/toolkit/stringlist.h"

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
  seek(0);
  String title;
  if(readBlock(4) != "IMPM" || !readString(title, titleSize)) {
    setValid(false);
    return;
  }
  d->tag.setTitle(title);

  seek(32);
  unsigned short orderCount, instrumentCount, sampleCount, patternCount, version,
    compatibleVersion, flags, special;
  unsigned char globalVolume, mixVolume, speed, tempo, panningSeparation, pitchWheelDepth;
  if(!readU16L(orderCount) || !readU16L(instrumentCount) || !readU16L(sampleCount) ||
     !readU16L(patternCount) || !readU16L(version) || !readU16L(compatibleVersion) ||
     !readU16L(flags) || !readU16L(special) || !readByte(globalVolume) ||
     !readByte(mixVolume) || !readByte(speed) || !readByte(tempo) ||
     !readByte(panningSeparation) || !readByte(pitchWheelDepth)) {
    setValid(false);
    return;
  }
  IT::Properties &p = d->properties;
  p.setInstrumentCount(instrumentCount);
  p.setSampleCount(sampleCount);
  p.setPatternCount(patternCount);
  p.setVersion(version);
  p.setCompatibleVersion(compatibleVersion);
  p.setFlags(flags);
  p.setSpecial(special);
  p.setGlobalVolume(globalVolume);
  p.setMixVolume(mixVolume);
  p.setBpmSpeed(speed);
  p.setTempo(tempo);
  p.setPanningSeparation(panningSeparation);
  p.setPitchWheelDepth(pitchWheelDepth);

  String message;
  if(special & songMessageFlag) {
    unsigned short messageLength;
    unsigned long messageOffset;
    if(!readU16L(messageLength) || !readU32L(messageOffset)) {
      setValid(false);
      return;
    }
    seek(static_cast<long>(messageOffset));
    ByteVector text = readBlock(messageLength);
    if(text.size() != messageLength) {
      setValid(false);
      return;
    }
    const int zero = text.find('\0');
    if(zero >= 0)
      text = text.mid(0, static_cast<unsigned>(zero));
    // The tracker ends the message's lines with carriage returns.
    text.replace('\r', '\n');
    message = String(text, String::Latin1);
  }

  seek(channelPanningOffset);
  const ByteVector panning = readBlock(64);
  const ByteVector volume = readBlock(64);
  if(panning.size() != 64 || volume.size() != 64) {
    setValid(false);
    return;
  }
  int channels = 0;
  for(unsigned i = 0; i < 64; ++i) {
    // Bit 7 of the panning marks a disabled channel.
    if(!(panning.at(i) & 0x80) && volume.at(i) != 0)
      ++channels;
  }
  p.setChannels(channels);

  unsigned lengthInPatterns = 0;
  const bool ordersRead = Mod::readOrderList(*this, orderCount, lengthInPatterns);
  p.setLengthInPatterns(static_cast<unsigned short>(lengthInPatterns));
  if(!ordersRead) {
    setValid(false);
    return;
  }

  const long positionsOffset = orderListOffset + orderCount;
  d->headerEnd = positionsOffset + 4L * (instrumentCount + sampleCount);

  // The instruments' positions come first, then the samples'; the names are read in
  // that order.
  StringList names;
  const unsigned headerCount = instrumentCount + sampleCount;
  for(unsigned i = 0; i < headerCount; ++i) {
    const bool isInstrument = i < instrumentCount;
    seek(positionsOffset + 4L * i);
    unsigned long position;
    if(!readU32L(position)) {
      setValid(false);
      return;
    }
    seek(static_cast<long>(position));
    const unsigned long fieldsSize = isInstrument ? instrumentFieldsSize : sampleFieldsSize;
    const ByteVector fields = readBlock(fieldsSize);
    String name;
    if(fields.size() != fieldsSize || !fields.startsWith(isInstrument ? "IMPI" : "IMPS") ||
       !readString(name, nameSize)) {
      setValid(false);
      return;
    }
    names.append(name);
    const long nameOffset = static_cast<long>(position + fieldsSize);
    if(nameOffset >= d->headerEnd)
      d->names.push_back({ nameOffset, i, nameSize, nameSize - 1 });
  }

  if(!message.isEmpty())
    names.append(message);
  d->tag.setComment(names.toString("\n"));
  d->tag.setTrackerName("Impulse Tracker");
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

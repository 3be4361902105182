#include "mireth/s3m/s3mfile.h"

#include "mireth/mod/modutils_p.h"
#include "mireth/toolkit/stringlist.h"

#include <vector>

using namespace Mireth;

namespace {

// S3M layout (little-endian): song title (28), 0x1A, file type 16, two unused bytes,
// order count, sample count, pattern count, flags, tracker version, file format
// version (16 bits each), "SCRM", global volume, initial speed, initial tempo, master
// volume with the stereo flag in bit 7, unused bytes up to the 32 channel settings at
// 64, the order list at 96, then one 16-bit position per sample, in units of 16 bytes.
constexpr long titleSize = 28;
constexpr long channelSettingsOffset = 64;
constexpr long orderListOffset = 96;

// A sample header: type, DOS file name (13), data position, length, loop start, loop
// end, volume, one unused byte, packing, flags, base frequency, 12 unused bytes; then
// the sample name.
constexpr long sampleFieldsSize = 48;
constexpr long sampleNameSize = 28;

} // namespace

class S3M::File::FilePrivate
{
public:
  explicit FilePrivate(AudioProperties::ReadStyle style) : properties(style) {}

  Mod::Tag tag;
  S3M::Properties properties;
  std::vector<Mod::NameField> names;
};

S3M::File::File(const char *fileName, bool, AudioProperties::ReadStyle style) :
  Mod::FileBase(fileName),
  d(new FilePrivate(style))
{
  if(isOpen())
    read();
}

S3M::File::File(IOStream *stream, bool, AudioProperties::ReadStyle style) :
  Mod::FileBase(stream),
  d(new FilePrivate(style))
{
  if(isOpen())
    read();
}

S3M::File::~File()
{
  delete d;
}

Mod::Tag *S3M::File::tag() const
{
  return &d->tag;
}

S3M::Properties *S3M::File::audioProperties() const
{
  return &d->properties;
}

PropertyMap S3M::File::properties() const
{
  return d->tag.properties();
}

PropertyMap S3M::File::setProperties(const PropertyMap &properties)
{
  return d->tag.setProperties(properties);
}

void S3M::File::read()
{
  String title;
  if(!readString(title, titleSize)) {
    setValid(false);
    return;
  }
  d->tag.setTitle(title);

  unsigned char mark, fileType;
  if(!readByte(mark) || mark != 0x1A || !readByte(fileType) || fileType != 16) {
    setValid(false);
    return;
  }

  seek(32);
  unsigned short orderCount, sampleCount, patternCount, flags, trackerVersion, fileFormatVersion;
  if(!readU16L(orderCount) || !readU16L(sampleCount) || !readU16L(patternCount) ||
     !readU16L(flags) || !readU16L(trackerVersion) || !readU16L(fileFormatVersion)) {
    setValid(false);
    return;
  }
  S3M::Properties &p = d->properties;
  p.setSampleCount(sampleCount);
  p.setPatternCount(patternCount);
  p.setFlags(flags);
  p.setTrackerVersion(trackerVersion);
  p.setFileFormatVersion(fileFormatVersion);

  unsigned char globalVolume, speed, tempo, master;
  if(readBlock(4) != "SCRM" || !readByte(globalVolume) || !readByte(speed) ||
     !readByte(tempo) || !readByte(master)) {
    setValid(false);
    return;
  }
  p.setGlobalVolume(globalVolume);
  p.setBpmSpeed(speed);
  p.setTempo(tempo);
  p.setMasterVolume(master & 0x7F);
  p.setStereo((master & 0x80) != 0);

  seek(channelSettingsOffset);
  const ByteVector channelSettings = readBlock(32);
  if(channelSettings.size() != 32) {
    setValid(false);
    return;
  }
  int channels = 0;
  for(const char setting : channelSettings) {
    if(static_cast<unsigned char>(setting) != 255)
      ++channels;
  }
  p.setChannels(channels);

  seek(orderListOffset);
  unsigned lengthInPatterns = 0;
  const bool ordersRead = Mod::readOrderList(*this, orderCount, lengthInPatterns);
  p.setLengthInPatterns(static_cast<unsigned short>(lengthInPatterns));
  if(!ordersRead) {
    setValid(false);
    return;
  }

  // A name field inside the header, the order list or the position table (a
  // position of 0, say) is never written.
  const long positionsOffset = orderListOffset + orderCount;
  const long headerEnd = positionsOffset + 2L * sampleCount;

  StringList names;
  for(unsigned i = 0; i < sampleCount; ++i) {
    seek(positionsOffset + 2L * i);
    unsigned short position;
    if(!readU16L(position)) {
      setValid(false);
      return;
    }
    const long headerOffset = 16L * position;
    seek(headerOffset);
    String name;
    if(readBlock(sampleFieldsSize).size() != sampleFieldsSize || !readString(name, sampleNameSize)) {
      setValid(false);
      return;
    }
    names.append(name);
    const long nameOffset = headerOffset + sampleFieldsSize;
    if(nameOffset >= headerEnd)
      d->names.push_back({ nameOffset, i, sampleNameSize, sampleNameSize - 1 });
  }

  d->tag.setComment(names.toString("\n"));
  d->tag.setTrackerName("ScreamTracker III");
}

bool S3M::File::save()
{
  if(readOnly() || !isValid())
    return false;

  clearError();
  seek(0);
  writeString(d->tag.title(), titleSize - 1, 0);
  writeByte(0);
  Mod::writeNames(*this, d->names, d->tag.comment());
  return !hasError();
}

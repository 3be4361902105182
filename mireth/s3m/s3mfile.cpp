#include "mireth/s3m/s3mfile.h"

#include "mireth/mod/modutils_p.h"

#include <algorithm>
#include <cstring>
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
  // The header, the order list and the position table come one after another from the
  // start of the file.
  BlockReader tables = Mod::headerReader(*this);

  const unsigned char *header;
  const unsigned headerSize = tables.read(0, orderListOffset, header);
  if(headerSize < titleSize) {
    setValid(false);
    return;
  }
  d->tag.setTitle(Mod::textField(header, titleSize));

  if(headerSize < 30 || header[28] != 0x1A || header[29] != 16 || headerSize < 44) {
    setValid(false);
    return;
  }
  const auto u16 = [header](unsigned offset) {
    return static_cast<unsigned short>(Mod::littleEndian(header + offset, 2));
  };
  const unsigned orderCount = u16(32);
  const unsigned sampleCount = u16(34);
  S3M::Properties &p = d->properties;
  p.setSampleCount(static_cast<unsigned short>(sampleCount));
  p.setPatternCount(u16(36));
  p.setFlags(u16(38));
  p.setTrackerVersion(u16(40));
  p.setFileFormatVersion(u16(42));

  if(headerSize < 52 || std::memcmp(header + 44, "SCRM", 4) != 0) {
    setValid(false);
    return;
  }
  const unsigned char master = header[51];
  p.setGlobalVolume(header[48]);
  p.setBpmSpeed(header[49]);
  p.setTempo(header[50]);
  p.setMasterVolume(master & 0x7F);
  p.setStereo((master & 0x80) != 0);

  if(headerSize < orderListOffset) {
    setValid(false);
    return;
  }
  int channels = 0;
  for(long i = channelSettingsOffset; i < orderListOffset; ++i) {
    if(header[i] != 255)
      ++channels;
  }
  p.setChannels(channels);

  // The order list, then one 16-bit position per sample.
  const unsigned char *table;
  const unsigned tableSize = tables.read(orderListOffset, orderCount + 2 * sampleCount, table);
  unsigned lengthInPatterns = 0;
  const bool ordersRead =
    Mod::readOrderList(table, std::min(tableSize, orderCount), orderCount, lengthInPatterns);
  p.setLengthInPatterns(static_cast<unsigned short>(lengthInPatterns));
  if(!ordersRead) {
    setValid(false);
    return;
  }

  // A name field inside the header, the order list or the position table (a
  // position of 0, say) is never written.
  const long positionsOffset = orderListOffset + orderCount;
  const long headerEnd = positionsOffset + 2L * sampleCount;

  // The sample headers are read through a second reader, which starts with the block
  // of the tables, so that the position table stays at hand.
  BlockReader samples = tables;
  // Room for the samples whose positions the file holds.
  const unsigned positionCount = std::min(sampleCount, (tableSize - std::min(tableSize, orderCount)) / 2);
  d->names.reserve(positionCount);
  Mod::TextLines names;
  names.reserve(positionCount, sampleNameSize);
  for(unsigned i = 0; i < sampleCount; ++i) {
    if(tableSize < orderCount + 2 * (i + 1)) {
      setValid(false);
      return;
    }
    const long headerOffset = 16L * Mod::littleEndian(table + orderCount + 2 * i, 2);
    const unsigned char *sample;
    if(samples.read(headerOffset, sampleFieldsSize + sampleNameSize, sample) !=
       sampleFieldsSize + sampleNameSize) {
      setValid(false);
      return;
    }
    names.addField(sample + sampleFieldsSize, sampleNameSize);
    const long nameOffset = headerOffset + sampleFieldsSize;
    if(nameOffset >= headerEnd)
      d->names.push_back({ nameOffset, i, sampleNameSize, sampleNameSize - 1 });
  }

  d->tag.setComment(names.toString());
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

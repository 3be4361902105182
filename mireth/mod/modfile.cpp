#include "mireth/mod/modfile.h"

#include "mireth/mod/modutils_p.h"
#include "mireth/toolkit/stringlist.h"

#include <vector>

using namespace Mireth;

namespace {

// MOD layout: song title (20 bytes), n sample headers of 30 bytes each (name 22,
// length 2, finetune 1, volume 1, loop start 2, loop length 2), the song length (1),
// and at 1080 the format tag of the 31-sample formats.
constexpr long titleSize = 20;
constexpr long sampleHeaderSize = 30;
constexpr long sampleNameSize = 22;
constexpr long formatTagOffset = 1080;

// A channel count written as decimal digits; false when a byte is not a digit.
bool channelDigits(const ByteVector &digits, int &channels)
{
  int value = 0;
  for(const char c : digits) {
    const auto digit = static_cast<unsigned char>(c - '0');
    if(digit > 9)
      return false;
    value = value * 10 + digit;
  }
  channels = value;
  return true;
}

struct Format
{
  const char *trackerName;
  int channels;
  unsigned samples;
};

// The tracker, channel count and number of samples a format tag stands for; false
// when the tag names a channel count that is not made of digits.
bool formatOf(const ByteVector &tag, Format &format)
{
  if(tag == "M.K." || tag == "M!K!" || tag == "M&K!" || tag == "N.T.") {
    format = { "ProTracker", 4, 31 };
    return true;
  }
  format = { "StarTrekker", 0, 31 };
  if(tag.startsWith("FLT") || tag.startsWith("TDZ"))
    return channelDigits(tag.mid(3, 1), format.channels);
  if(tag.endsWith("CHN"))
    return channelDigits(tag.mid(0, 1), format.channels);
  if(tag == "CD81" || tag == "OKTA") {
    format = { "Atari Oktalyzer", 8, 31 };
    return true;
  }
  if(tag.endsWith("CH") || tag.endsWith("CN")) {
    format.trackerName = "TakeTracker";
    return channelDigits(tag.mid(0, 2), format.channels);
  }
  format = { "NoiseTracker", 4, 15 };
  return true;
}

} // namespace

class Mod::File::FilePrivate
{
public:
  explicit FilePrivate(AudioProperties::ReadStyle style) : properties(style) {}

  Mod::Tag tag;
  Mod::Properties properties;
  std::vector<NameField> names;
};

Mod::File::File(const char *fileName, bool, AudioProperties::ReadStyle style) :
  Mod::FileBase(fileName),
  d(new FilePrivate(style))
{
  if(isOpen())
    read();
}

Mod::File::File(IOStream *stream, bool, AudioProperties::ReadStyle style) :
  Mod::FileBase(stream),
  d(new FilePrivate(style))
{
  if(isOpen())
    read();
}

Mod::File::~File()
{
  delete d;
}

Mod::Tag *Mod::File::tag() const
{
  return &d->tag;
}

Mod::Properties *Mod::File::audioProperties() const
{
  return &d->properties;
}

PropertyMap Mod::File::properties() const
{
  return d->tag.properties();
}

PropertyMap Mod::File::setProperties(const PropertyMap &properties)
{
  return d->tag.setProperties(properties);
}

void Mod::File::read()
{
  seek(formatTagOffset);
  const ByteVector formatTag = readBlock(4);
  Format format;
  if(formatTag.size() != 4 || !formatOf(formatTag, format)) {
    setValid(false);
    return;
  }
  d->tag.setTrackerName(format.trackerName);
  d->properties.setChannels(format.channels);
  d->properties.setInstrumentCount(format.samples);

  seek(0);
  String title;
  if(!readString(title, titleSize)) {
    setValid(false);
    return;
  }
  d->tag.setTitle(title);

  StringList names;
  for(unsigned i = 0; i < format.samples; ++i) {
    String name;
    unsigned short length, loopStart, loopLength;
    unsigned char fineTune, volume;
    if(!readString(name, sampleNameSize) || !readU16B(length) || !readByte(fineTune) ||
       !readByte(volume) || !readU16B(loopStart) || !readU16B(loopLength)) {
      setValid(false);
      return;
    }
    names.append(name);
    d->names.push_back({ titleSize + i * sampleHeaderSize, i, sampleNameSize, sampleNameSize });
  }

  unsigned char songLength;
  if(!readByte(songLength)) {
    setValid(false);
    return;
  }
  d->properties.setLengthInPatterns(songLength);
  d->tag.setComment(names.toString("\n"));
}

bool Mod::File::save()
{
  if(readOnly() || !isValid())
    return false;

  clearError();
  seek(0);
  writeString(d->tag.title(), titleSize, 0);
  writeNames(*this, d->names, d->tag.comment());
  return !hasError();
}

#include "mireth/mod/modfile.h"

#include "mireth/mod/modutils_p.h"

#include <cstring>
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
constexpr unsigned headerSize = formatTagOffset + 4;

// A channel count written as decimal digits; false when a byte is not a digit.
bool channelDigits(const char *digits, unsigned count, int &channels)
{
  int value = 0;
  for(unsigned i = 0; i < count; ++i) {
    const auto digit = static_cast<unsigned char>(digits[i] - '0');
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

bool bytesAre(const char *bytes, const char *text)
{
  return std::memcmp(bytes, text, std::strlen(text)) == 0;
}

// The tracker, channel count and number of samples the 4 bytes of a format tag stand
// for; false when the tag names a channel count that is not made of digits.
bool formatOf(const char *tag, Format &format)
{
  if(bytesAre(tag, "M.K.") || bytesAre(tag, "M!K!") || bytesAre(tag, "M&K!") || bytesAre(tag, "N.T.")) {
    format = { "ProTracker", 4, 31 };
    return true;
  }
  format = { "StarTrekker", 0, 31 };
  if(bytesAre(tag, "FLT") || bytesAre(tag, "TDZ"))
    return channelDigits(tag + 3, 1, format.channels);
  if(bytesAre(tag + 1, "CHN"))
    return channelDigits(tag, 1, format.channels);
  if(bytesAre(tag, "CD81") || bytesAre(tag, "OKTA")) {
    format = { "Atari Oktalyzer", 8, 31 };
    return true;
  }
  if(bytesAre(tag + 2, "CH") || bytesAre(tag + 2, "CN")) {
    format.trackerName = "TakeTracker";
    return channelDigits(tag, 2, format.channels);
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
  // Everything read lies before the end of the format tag: the sample headers and the
  // song length of both layouts end before offset 1080.
  seek(0);
  const ByteVector header = readBlock(headerSize);
  Format format;
  if(header.size() != headerSize || !formatOf(header.data() + formatTagOffset, format)) {
    setValid(false);
    return;
  }
  d->tag.setTrackerName(format.trackerName);
  d->properties.setChannels(format.channels);
  d->properties.setInstrumentCount(format.samples);

  const auto *bytes = reinterpret_cast<const unsigned char *>(header.data());
  d->tag.setTitle(textField(bytes, titleSize));

  TextLines names;
  names.reserve(format.samples, sampleNameSize);
  d->names.reserve(format.samples);
  for(unsigned i = 0; i < format.samples; ++i) {
    const long offset = titleSize + i * sampleHeaderSize;
    names.addField(bytes + offset, sampleNameSize);
    d->names.push_back({ offset, i, sampleNameSize, sampleNameSize });
  }

  d->properties.setLengthInPatterns(bytes[titleSize + format.samples * sampleHeaderSize]);
  d->tag.setComment(names.toString());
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

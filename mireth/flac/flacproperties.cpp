/*
 * Decodes a STREAMINFO body once, in the constructor that receives it; the getters then return the
 * stored values. Length is kept in milliseconds and the seconds are derived from it.
 */
#include "mireth/flac/flacproperties.h"

#include "mireth/toolkit/numericutils_p.h"

namespace Mireth {
namespace FLAC {

namespace {

// Offsets within the STREAMINFO body.
const unsigned PackedWordOffset = 10;
const unsigned SampleCountOffset = 14;
const unsigned SignatureOffset = 18;
const unsigned SignatureSize = 16;

} // namespace

class Properties::PropertiesPrivate
{
public:
  int length = 0;
  int bitrate = 0;
  int sampleRate = 0;
  int bitsPerSample = 0;
  int channels = 0;
  unsigned long long sampleFrames = 0;
  ByteVector signature;
};

Properties::Properties(const ByteVector &streamInfo, long streamLength, ReadStyle style) :
  AudioProperties(style),
  d(new PropertiesPrivate)
{
  read(streamInfo, streamLength);
}

Properties::Properties(File *, ReadStyle style) :
  AudioProperties(style),
  d(new PropertiesPrivate)
{
}

Properties::~Properties()
{
  delete d;
}

int Properties::length() const
{
  return lengthInSeconds();
}

int Properties::lengthInSeconds() const
{
  // Integer division drops the fraction: 59,999 ms gives 59 seconds.
  return d->length / 1000;
}

int Properties::lengthInMilliseconds() const
{
  return d->length;
}

int Properties::bitrate() const
{
  return d->bitrate;
}

int Properties::sampleRate() const
{
  return d->sampleRate;
}

int Properties::channels() const
{
  return d->channels;
}

int Properties::bitsPerSample() const
{
  return d->bitsPerSample;
}

int Properties::sampleWidth() const
{
  return bitsPerSample();
}

unsigned long long Properties::sampleFrames() const
{
  return d->sampleFrames;
}

ByteVector Properties::signature() const
{
  return d->signature;
}

void Properties::read(const ByteVector &streamInfo, long streamLength)
{
  // The sample count ends at byte 18, so both 32-bit reads below stay inside the body.
  if(streamInfo.size() < SignatureOffset)
    return;

  // For example, 0x0AC442F0 gives 44100 Hz, 2 channels, 16 bits and zero high bits of the sample
  // count.
  const unsigned packed = streamInfo.toUInt(PackedWordOffset, true);
  d->sampleRate = static_cast<int>(packed >> 12);
  d->channels = static_cast<int>((packed >> 9) & 7) + 1;
  d->bitsPerSample = static_cast<int>((packed >> 4) & 0x1F) + 1;
  // Widened before the shift, since shifting a 32-bit value by 32 is undefined.
  d->sampleFrames = (static_cast<unsigned long long>(packed & 0xF) << 32) |
                    streamInfo.toUInt(SampleCountOffset, true);

  // Both are divisors, directly or through the length, so zero must be kept out.
  if(d->sampleFrames > 0 && d->sampleRate > 0) {
    const double lengthDouble =
      static_cast<double>(d->sampleFrames) * 1000.0 / static_cast<double>(d->sampleRate);
    d->length = Numeric::roundToInt(lengthDouble);
    // Bits per millisecond equal kbit/s: 441,000 samples at 44100 Hz last 10,000 ms, and 1,000,000
    // bytes over that time give 800.
    d->bitrate = Numeric::roundToInt(static_cast<double>(streamLength) * 8.0 / lengthDouble);
  }

  if(streamInfo.size() >= SignatureOffset + SignatureSize)
    d->signature = streamInfo.mid(SignatureOffset, SignatureSize);
}

} // namespace FLAC
} // namespace Mireth

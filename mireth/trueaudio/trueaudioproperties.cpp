/*
 * Decodes the fixed TrueAudio header once, in the constructor, into values that the getters hand
 * out unchanged or converted. read() returns early on short or foreign input, and whatever it did
 * not reach keeps the zero set in PropertiesPrivate.
 */
#include "mireth/trueaudio/trueaudioproperties.h"

#include "mireth/framework/samplemeasures_p.h"

#include <climits>

namespace Mireth {
namespace TrueAudio {

namespace {

// Header (little-endian):
//   0  3  "TTA"
//   3  1  format version, as a digit
//   4  2  audio format
//   6  2  channels
//   8  2  bits per sample
//  10  4  sample rate
//  14  4  samples per channel
constexpr unsigned headerSize = 18;

} // namespace

class Properties::PropertiesPrivate
{
public:
  int version = 0;
  // In milliseconds; lengthInSeconds() truncates, so 2999 gives 2.
  int length = 0;
  int bitrate = 0;
  int sampleRate = 0;
  int channels = 0;
  int bitsPerSample = 0;
  unsigned sampleFrames = 0;
};

Properties::Properties(const ByteVector &header, long streamLength, ReadStyle style) :
  AudioProperties(style),
  d(std::make_unique<PropertiesPrivate>())
{
  read(header, streamLength);
}

Properties::~Properties() = default;

int Properties::length() const
{
  return lengthInSeconds();
}

int Properties::lengthInSeconds() const
{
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

unsigned Properties::sampleFrames() const
{
  return d->sampleFrames;
}

int Properties::ttaVersion() const
{
  return d->version;
}

void Properties::read(const ByteVector &header, long streamLength)
{
  // Four bytes are the minimum because the version digit at index 3 is read next.
  if(header.size() < 4 || !header.startsWith("TTA"))
    return;

  // The version is kept even when decoding stops below: '2' gives 2 with all other values 0.
  d->version = header[3] - '0';
  if(header[3] != '1' || header.size() < headerSize)
    return;

  d->channels = header.toShort(6, false);
  d->bitsPerSample = header.toShort(8, false);
  const unsigned sampleRate = header.toUInt(10, false);
  // Caps the reported rate so that a large value cannot turn negative; the measurement below gets
  // the uncapped one.
  d->sampleRate = sampleRate > static_cast<unsigned>(INT_MAX) ? INT_MAX : static_cast<int>(sampleRate);
  d->sampleFrames = header.toUInt(14, false);

  // For example, 441000 samples at 44100 Hz last 10000 ms, and 1000000 bytes of audio over that
  // time make 800 kb/s.
  const SampleMeasures measures = measureSamples(d->sampleFrames, sampleRate, streamLength);
  d->length = measures.lengthInMilliseconds;
  d->bitrate = measures.bitrate;
}

} // namespace TrueAudio
} // namespace Mireth

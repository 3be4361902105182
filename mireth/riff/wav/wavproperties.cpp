/*
 * Turns the chunks of a WAV file into sample rate, channel count, length and bit rate. The
 * constructor that takes a file runs read(), which walks the chunks once, checks the format and
 * then fills the private record that the getters return; the other two constructors leave that
 * record at zero. An early return in read() keeps what was stored up to that point, so a rejected
 * format tag can stay visible while length and bit rate are 0.
 */
#include "mireth/riff/wav/wavproperties.h"

#include "mireth/riff/wav/wavfile.h"
#include "mireth/toolkit/numericutils_p.h"

#include <climits>

namespace Mireth {
namespace RIFF {
namespace WAV {

namespace {

// Format tags of "fmt ".
const int pcmFormat = 1;
const int floatFormat = 3;
const int extensibleFormat = -2;  // 0xFFFE, read as a signed number

// The extensible "fmt " is 40 bytes; its sub-format GUID starts at 24 with the real
// format tag.
const unsigned extensibleFormatSize = 40;

} // namespace

class Properties::PropertiesPrivate
{
public:
  int format = 0;
  int length = 0;       // milliseconds
  int bitrate = 0;
  int sampleRate = 0;
  int channels = 0;
  int bitsPerSample = 0;
  unsigned sampleFrames = 0;
};

Properties::Properties(File *file, ReadStyle style) :
  AudioProperties(style),
  d(new PropertiesPrivate)
{
  read(file);
}

Properties::Properties(const ByteVector &, ReadStyle style) :
  AudioProperties(style),
  d(new PropertiesPrivate)
{
}

Properties::Properties(const ByteVector &, unsigned, ReadStyle style) :
  AudioProperties(style),
  d(new PropertiesPrivate)
{
}

Properties::~Properties() = default;

int Properties::length() const
{
  return lengthInSeconds();
}

int Properties::lengthInSeconds() const
{
  // Cuts the fraction off: 1999 ms give 1 s.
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

unsigned Properties::sampleFrames() const
{
  return d->sampleFrames;
}

int Properties::format() const
{
  return d->format;
}

void Properties::read(File *file)
{
  ByteVector formatData;
  unsigned formatSize = 0;
  unsigned long streamLength = 0;  // with the pad byte
  unsigned long sampleDataSize = 0;
  unsigned totalSamples = 0;
  bool formatFound = false;
  bool dataFound = false;
  bool factFound = false;

  // Only the first chunk of each name counts; the found flags make later duplicates pass unread.
  for(unsigned i = 0; i < file->chunkCount(); ++i) {
    const ByteVector name = file->chunkName(i);
    if(name == "fmt " && !formatFound) {
      formatFound = true;
      formatSize = file->chunkDataSize(i);
      formatData = file->chunkData(i, extensibleFormatSize);
    }
    else if(name == "data" && !dataFound) {
      dataFound = true;
      sampleDataSize = file->chunkDataSize(i);
      streamLength = sampleDataSize + file->chunkPadding(i);
    }
    else if(name == "fact" && !factFound) {
      factFound = true;
      totalSamples = file->chunkData(i, 4).toUInt(0, false);
    }
  }

  // 16 bytes reach to the end of the bits-per-sample field at offset 14, so the fixed fields read
  // below are present.
  if(formatData.size() < 16 || streamLength == 0)
    return;

  d->format = formatData.toShort(0, false);
  if(d->format == extensibleFormat) {
    if(formatSize != extensibleFormatSize)
      return;
    // The sub-format's tag replaces the extensible one, so the branches below treat extensible PCM
    // like plain PCM.
    d->format = formatData.toShort(24, false);
  }

  // Compressed formats give their length only through the frame count of "fact".
  if(d->format != pcmFormat && d->format != floatFormat && totalSamples == 0)
    return;

  const unsigned channels = formatData.toUShort(2, false);
  const unsigned sampleRate = formatData.toUInt(4, false);
  const unsigned bitsPerSample = formatData.toUShort(14, false);
  d->channels = static_cast<int>(channels);
  d->sampleRate = sampleRate > INT_MAX ? INT_MAX : static_cast<int>(sampleRate);
  d->bitsPerSample = static_cast<int>(bitsPerSample);

  if(d->format == pcmFormat || (d->format == floatFormat && totalSamples == 0)) {
    // Samples are stored in whole bytes. Up to 65535 channels of up to 8192 bytes: the
    // frame size fits 32 bits. The pad byte behind odd-sized data is no sample.
    const unsigned sampleBytes = (bitsPerSample + 7) / 8;
    // Stereo with 12 bits: (12 + 7) / 8 = 2 bytes per sample, 4 per frame, so 176400 data bytes
    // make 44100 frames.
    const unsigned long frameSize = static_cast<unsigned long>(channels) * sampleBytes;
    // Zero channels or zero bits leave the frame count at 0, which leads to the byte-rate branch
    // below.
    if(frameSize > 0)
      d->sampleFrames = static_cast<unsigned>(sampleDataSize / frameSize);
  }
  else {
    d->sampleFrames = totalSamples;
  }

  if(d->sampleFrames > 0 && d->sampleRate > 0) {
    const double length = d->sampleFrames * 1000.0 / d->sampleRate;
    d->length = Numeric::roundToInt(length);
    // Bits per millisecond equal kilobits per second: 176400 bytes in 1000 ms give 1411.2, stored
    // as 1411.
    d->bitrate = Numeric::roundToInt(streamLength * 8.0 / length);
  }
  else {
    // Without frames or a sample rate the byte rate at offset 8 has to give the length; when it is
    // 0 too, length and bit rate stay 0.
    const unsigned byteRate = formatData.toUInt(8, false);
    if(byteRate == 0)
      return;
    d->length = Numeric::roundToInt(streamLength * 1000.0 / byteRate);
    d->bitrate = Numeric::roundToInt(byteRate * 8.0 / 1000.0);
  }
}

} // namespace WAV
} // namespace RIFF
} // namespace Mireth

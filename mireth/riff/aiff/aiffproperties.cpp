/*
 * Works out the audio properties of an AIFF file from its "COMM" and "SSND" chunks. read() runs
 * once, in the constructor that takes a File, and the getters return what it stored. It first
 * gathers both chunks and only then computes, so their order in the file does not matter. Length
 * and bit rate are derived from the frame count, the sample rate and the size of the sound chunk.
 */
#include "mireth/riff/aiff/aiffproperties.h"

#include "mireth/riff/aiff/aifffile.h"
#include "mireth/toolkit/numericutils_p.h"

namespace Mireth {
namespace RIFF {
namespace AIFF {

namespace {

// "COMM": channels (2), sample frames (4), sample size (2), sample rate (10); AIFF-C
// adds the compression type (4) and its name as a Pascal string (length byte, text).
const unsigned commonSize = 18;
// The name text follows the 18 fixed bytes, the 4-byte compression type and the length byte: 18 +
// 4 + 1 = 23.
const unsigned compressionNameOffset = 23;
// A length byte can state at most 255, so nothing past 278 bytes is needed.
const unsigned longestCommon = compressionNameOffset + 255;

} // namespace

class Properties::PropertiesPrivate
{
public:
  int length = 0;       // milliseconds
  int bitrate = 0;
  int sampleRate = 0;
  int channels = 0;
  int bitsPerSample = 0;
  ByteVector compressionType;
  String compressionName;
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

Properties::~Properties() = default;

int Properties::length() const
{
  return lengthInSeconds();
}

// Whole seconds, cut off and not rounded: 1999 ms gives 1.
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

int Properties::sampleWidth() const
{
  return bitsPerSample();
}

unsigned Properties::sampleFrames() const
{
  return d->sampleFrames;
}

// Goes by the compression type found in "COMM", not by the form type of the file.
bool Properties::isAiffC() const
{
  return !d->compressionType.isEmpty();
}

ByteVector Properties::compressionType() const
{
  return d->compressionType;
}

String Properties::compressionName() const
{
  return d->compressionName;
}

void Properties::read(File *file)
{
  ByteVector common;
  unsigned long streamLength = 0;
  bool commonFound = false;
  bool soundFound = false;

  for(unsigned i = 0; i < file->chunkCount(); ++i) {
    const ByteVector name = file->chunkName(i);
    // The first chunk of each name counts; repeated ones are ignored.
    if(name == "COMM" && !commonFound) {
      commonFound = true;
      common = file->chunkData(i, longestCommon);
    }
    else if(name == "SSND" && !soundFound) {
      soundFound = true;
      streamLength = static_cast<unsigned long>(file->chunkDataSize(i)) + file->chunkPadding(i);
    }
  }

  // Without a full set of common fields or any sound data, every value stays 0 or empty, including
  // the channels and sample rate.
  if(common.size() < commonSize || streamLength == 0)
    return;

  d->channels = common.toShort(0, true);
  d->sampleFrames = common.toUInt(2, true);
  d->bitsPerSample = common.toShort(6, true);

  const double sampleRate = common.toFloat80BE(8);
  // A rate below 1 leaves sampleRate at 0, which also skips the division by the rate below.
  if(sampleRate >= 1.0)
    d->sampleRate = Numeric::roundToInt(sampleRate);

  if(d->sampleFrames > 0 && d->sampleRate > 0) {
    // The length is taken from the exact rate, not the rounded one.
    const double length = d->sampleFrames * 1000.0 / sampleRate;
    d->length = Numeric::roundToInt(length);
    // Bits divided by milliseconds give kbit/s. With 441000 frames at 44100 Hz the length is 10000
    // ms, and 1764000 bytes of sound give 1411.2, stored as 1411.
    if(length > 0.0)
      d->bitrate = Numeric::roundToInt(streamLength * 8.0 / length);
  }

  // At least 23 bytes are needed so that the length byte at 22 exists. It is read as unsigned, so
  // 0xC8 means 200 characters and not a negative number.
  if(common.size() >= compressionNameOffset) {
    d->compressionType = common.mid(18, 4);
    d->compressionName = String(common.mid(compressionNameOffset, static_cast<unsigned char>(common[22])),
                                String::Latin1);
  }
}

} // namespace AIFF
} // namespace RIFF
} // namespace Mireth

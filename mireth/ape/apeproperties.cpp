#include "mireth/ape/apeproperties.h"

#include "mireth/ape/apefile.h"
#include "mireth/framework/blockreader_p.h"
#include "mireth/framework/samplemeasures_p.h"
#include "mireth/toolkit/bytevector.h"

#include <climits>

namespace Mireth {
namespace APE {

namespace {

const char magic[] = "MAC ";

// The first version with the descriptor in front of the header.
constexpr int firstDescriptorVersion = 3980;
// The descriptor as written: magic, version, padding, its own length and 40 bytes more.
constexpr unsigned descriptorSize = 52;
// The header behind the descriptor, up to the sample rate.
constexpr unsigned headerSize = 24;
// The old header, behind magic and version, up to the final frame blocks.
constexpr unsigned oldHeaderSize = 26;
// The WAV header block that follows the old header after 16 more bytes.
constexpr unsigned oldWavHeaderSize = 28;

// What the first read takes of the stream: the magic, the version and the headers behind
// them, of the current layout (descriptor and header) and of the old one alike.
constexpr unsigned long firstReadSize = 76;

int toInt(unsigned value)
{
  return value > static_cast<unsigned>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

// The samples per channel of totalFrames frames whose last one holds finalFrameBlocks;
// 0 when there are no frames.
unsigned long long sampleCount(unsigned long long blocksPerFrame, unsigned long long finalFrameBlocks,
                               unsigned long long totalFrames)
{
  if(totalFrames == 0)
    return 0;
  return finalFrameBlocks + blocksPerFrame * (totalFrames - 1);
}

} // namespace

class Properties::PropertiesPrivate
{
public:
  int length = 0;
  int bitrate = 0;
  int sampleRate = 0;
  int channels = 0;
  int version = 0;
  int bitsPerSample = 0;
  unsigned long long sampleFrames = 0;
};

Properties::Properties(File *file, long streamLength, ReadStyle style) :
  AudioProperties(style),
  d(std::make_unique<PropertiesPrivate>())
{
  if(file && file->isOpen())
    read(file, streamLength);
}

Properties::Properties(File *, ReadStyle style) :
  AudioProperties(style),
  d(std::make_unique<PropertiesPrivate>())
{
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

int Properties::version() const
{
  return d->version;
}

int Properties::bitsPerSample() const
{
  return d->bitsPerSample;
}

unsigned Properties::sampleFrames() const
{
  return d->sampleFrames > UINT_MAX ? UINT_MAX : static_cast<unsigned>(d->sampleFrames);
}

void Properties::read(File *file, long streamLength)
{
  const long position = file->tell();
  long start = position;
  ByteVector block = file->readBlock(firstReadSize);
  if(block.size() < 6 || !block.startsWith(magic)) {
    const long found = file->find(magic, position);
    if(found < 0)
      return;
    file->seek(found);
    block = file->readBlock(firstReadSize);
    if(block.size() < 6)
      return;
    start = found;
  }

  d->version = block.toUShort(4, false);
  if(d->version < firstDescriptorVersion)
    readOld(file, block, start);
  else
    readCurrent(file, block, start);

  const SampleMeasures measures =
    measureSamples(d->sampleFrames, d->sampleRate > 0 ? d->sampleRate : 0, streamLength);
  d->length = measures.lengthInMilliseconds;
  d->bitrate = measures.bitrate;
}

void Properties::readCurrent(File *file, const ByteVector &block, long start)
{
  // The headers mostly lie in the first block; what lies behind it is read as asked.
  BlockReader reader(*file, block, start, 0, 0);
  // Behind the version: two bytes of padding, then the rest of the descriptor, which
  // begins with its own length.
  const ByteVector descriptor = reader.bytesAt(start + 8, descriptorSize - 8);
  if(descriptor.size() < descriptorSize - 8)
    return;

  // A descriptor shorter than the fields it holds is damaged: the header cannot be
  // found behind it.
  const unsigned descriptorLength = descriptor.toUInt(0, false);
  if(descriptorLength < descriptorSize)
    return;

  const ByteVector header = reader.bytesAt(start + static_cast<long>(descriptorLength), headerSize);
  if(header.size() < headerSize)
    return;

  d->bitsPerSample = header.toShort(16, false);
  d->channels = header.toShort(18, false);
  d->sampleRate = toInt(header.toUInt(20, false));
  d->sampleFrames = sampleCount(header.toUInt(4, false), header.toUInt(8, false),
                                header.toUInt(12, false));
}

void Properties::readOld(File *file, const ByteVector &block, long start)
{
  BlockReader reader(*file, block, start, 0, 0);
  const ByteVector header = reader.bytesAt(start + 6, oldHeaderSize);
  if(header.size() < oldHeaderSize)
    return;

  // Offsets within the header count from the compression level, 6 bytes into the
  // stream.
  const unsigned totalFrames = header.toUInt(18, false);
  if(totalFrames == 0)
    return;

  const short compressionLevel = header.toShort(0, false);
  d->channels = header.toShort(4, false);
  d->sampleRate = toInt(header.toUInt(6, false));

  unsigned blocksPerFrame = 9216;
  if(d->version >= 3950)
    blocksPerFrame = 73728 * 4;
  else if(d->version >= 3900 || (d->version >= 3800 && compressionLevel == 4000))
    blocksPerFrame = 73728;
  d->sampleFrames = sampleCount(blocksPerFrame, header.toUInt(22, false), totalFrames);

  const ByteVector wavHeader = reader.bytesAt(start + 6 + oldHeaderSize + 16, oldWavHeaderSize);
  if(wavHeader.startsWith("WAVEfmt "))
    d->bitsPerSample = wavHeader.toShort(26, false);
}

} // namespace APE
} // namespace Mireth

#include "mireth/wavpack/wavpackproperties.h"

#include "mireth/framework/samplemeasures_p.h"
#include "mireth/wavpack/wavpackfile.h"

#include <climits>

namespace Mireth {
namespace WavPack {

namespace {

// Block header (little-endian):
//   0  4  "wvpk"
//   4  4  block size: the bytes behind these first 8
//   8  2  version
//  12  4  total samples of the stream (0xFFFFFFFF: unknown)
//  16  4  index of the block's first sample
//  20  4  samples in this block (0: a block without audio)
//  24  4  flags
//  28  4  CRC
constexpr unsigned blockHeaderSize = 32;
// The block size counts the header from byte 8 on.
constexpr unsigned blockSizeOffset = 8;
constexpr unsigned minBlockSize = blockHeaderSize - blockSizeOffset;
constexpr unsigned maxBlockSize = 0x100000;
constexpr unsigned maxBlockSamples = 0x20000;

constexpr unsigned minVersion = 0x402;
constexpr unsigned maxVersion = 0x410;

// Flags.
constexpr unsigned bytesPerSampleMask = 0x03;
constexpr unsigned monoFlag = 0x04;
constexpr unsigned hybridFlag = 0x08;
constexpr unsigned initialBlockFlag = 0x800;
constexpr unsigned finalBlockFlag = 0x1000;
constexpr unsigned shiftLow = 13;
constexpr unsigned shiftMask = 0x1F << shiftLow;
constexpr unsigned rateLow = 23;
constexpr unsigned rateMask = 0x0F << rateLow;
constexpr unsigned dsdFlag = 0x80000000U;

// Sample-rate index 15: the rate is stored in a metadata sub-block.
constexpr unsigned customRateIndex = 15;
const unsigned sampleRates[15] = { 6000,  8000,  9600,  11025, 12000, 16000, 22050, 24000,
                                   32000, 44100, 48000, 64000, 88200, 96000, 192000 };

// Metadata sub-blocks: an id byte (bits 5-0 the id, bit 6 the data holds one byte less
// than its words, bit 7 a 3-byte size follows), the size in 16-bit words (1 or 3
// bytes), then the data.
constexpr unsigned idMask = 0x3F;
constexpr unsigned oddSizeFlag = 0x40;
constexpr unsigned largeFlag = 0x80;
constexpr unsigned sampleRateId = 0x27;
constexpr unsigned dsdBlockId = 0x0E;

bool isBlockHeader(const ByteVector &header)
{
  return header.size() >= blockHeaderSize && header.startsWith("wvpk");
}

// The first sub-block with the id, within data: its data and whether its size is odd.
// Empty when there is none, or when a sub-block before it runs past the end of data.
ByteVector findSubBlock(const ByteVector &data, unsigned id, bool &oddSize)
{
  const unsigned long size = data.size();
  unsigned long position = 0;
  while(size - position >= 2) {
    const unsigned char blockId = static_cast<unsigned char>(data[position]);
    unsigned long headerSize = 2;
    unsigned long words = static_cast<unsigned char>(data[position + 1]);
    if(blockId & largeFlag) {
      headerSize = 4;
      if(size - position < headerSize)
        break;
      words = data.toUInt(static_cast<unsigned>(position + 1), 3, false);
    }
    const unsigned long dataSize = words * 2;
    if(dataSize > size - position - headerSize)
      break;
    if((blockId & idMask) == id) {
      oddSize = (blockId & oddSizeFlag) != 0;
      return data.mid(static_cast<unsigned>(position + headerSize), static_cast<unsigned>(dataSize));
    }
    position += headerSize + dataSize;
  }
  return ByteVector();
}

// The rate of the sample-rate sub-block (4 data bytes; of them 3 when the size is
// odd), or 0.
unsigned long long customSampleRate(const ByteVector &subBlocks)
{
  bool oddSize = false;
  const ByteVector data = findSubBlock(subBlocks, sampleRateId, oddSize);
  if(data.size() != 4)
    return 0;
  return oddSize ? data.toUInt(0, 3, false) : data.toUInt(0, false) & 0x7FFFFFFF;
}

// The rate shift of the DSD sub-block, or 0.
unsigned dsdRateShift(const ByteVector &subBlocks)
{
  bool oddSize = false;
  const ByteVector data = findSubBlock(subBlocks, dsdBlockId, oddSize);
  if(data.isEmpty())
    return 0;
  const unsigned shift = static_cast<unsigned char>(data[0]);
  return shift < 32 ? shift : 0;
}

int toInt(unsigned long long value)
{
  return value > static_cast<unsigned long long>(INT_MAX) ? INT_MAX : static_cast<int>(value);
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
  bool lossless = false;
  unsigned long long sampleFrames = 0;
};

Properties::Properties(File *file, long streamLength, ReadStyle style) :
  AudioProperties(style),
  d(std::make_unique<PropertiesPrivate>())
{
  if(file && file->isOpen())
    read(file, streamLength);
}

Properties::Properties(const ByteVector &, long, ReadStyle style) :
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

bool Properties::isLossless() const
{
  return d->lossless;
}

unsigned Properties::sampleFrames() const
{
  return d->sampleFrames > UINT_MAX ? UINT_MAX : static_cast<unsigned>(d->sampleFrames);
}

void Properties::read(File *file, long streamLength)
{
  const long fileLength = file->length();
  unsigned long long sampleRate = 0;
  long offset = 0;

  for(;;) {
    file->seek(offset);
    const ByteVector header = file->readBlock(blockHeaderSize);
    if(!isBlockHeader(header))
      break;

    const unsigned blockSize = header.toUInt(4, false);
    const unsigned flags = header.toUInt(24, false);
    // The next block; the walk ends where it would not lie in the file.
    const long next = offset + blockSizeOffset + static_cast<long>(blockSize);

    if(header.toUInt(20, false) == 0) {
      // A block without audio (metadata only) of any size is stepped over.
      if(next <= offset || next >= fileLength)
        break;
      offset = next;
      continue;
    }

    if(blockSize < minBlockSize || blockSize > maxBlockSize)
      break;

    const unsigned rateIndex = (flags & rateMask) >> rateLow;
    unsigned long long rate = rateIndex < customRateIndex ? sampleRates[rateIndex] : 0;

    if((flags & dsdFlag) || rateIndex == customRateIndex) {
      const unsigned long subBlocksSize = blockSize - minBlockSize;
      const ByteVector subBlocks = file->readBlock(subBlocksSize);
      if(subBlocks.size() < subBlocksSize)
        break;
      if(rateIndex == customRateIndex)
        rate = customSampleRate(subBlocks);
      // DSD audio: the rate of the table or sub-block counts bytes of 8 one-bit
      // samples, shifted further by the DSD sub-block.
      if((flags & dsdFlag) && rate != 0)
        rate <<= dsdRateShift(subBlocks);
    }

    if(flags & initialBlockFlag) {
      d->version = header.toUShort(8, false);
      if(d->version < static_cast<int>(minVersion) || d->version > static_cast<int>(maxVersion))
        break;
      d->lossless = !(flags & hybridFlag);
      d->sampleFrames = header.toUInt(12, false);
      sampleRate = rate;
      d->sampleRate = toInt(rate);
      const int bytesPerSample = static_cast<int>(flags & bytesPerSampleMask) + 1;
      d->bitsPerSample = bytesPerSample * 8 - static_cast<int>((flags & shiftMask) >> shiftLow);
    }

    d->channels += (flags & monoFlag) ? 1 : 2;

    if(flags & finalBlockFlag)
      break;
    if(next <= offset || next >= fileLength)
      break;
    offset = next;
  }

  if(d->sampleFrames == 0xFFFFFFFFULL)
    d->sampleFrames = seekFinalIndex(file, streamLength);

  const SampleMeasures measures = measureSamples(d->sampleFrames, sampleRate, streamLength);
  d->length = measures.lengthInMilliseconds;
  d->bitrate = measures.bitrate;
}

unsigned long long Properties::seekFinalIndex(File *file, long streamLength)
{
  if(streamLength < static_cast<long>(blockHeaderSize))
    return 0;

  long position = streamLength;
  for(;;) {
    position = file->rfind("wvpk", position - 4);
    if(position < 0)
      return 0;

    file->seek(position);
    const ByteVector header = file->readBlock(blockHeaderSize);
    if(header.size() < blockHeaderSize)
      return 0;

    const unsigned version = header.toUShort(8, false);
    const unsigned blockSize = header.toUInt(4, false);
    const unsigned samples = header.toUInt(20, false);
    const unsigned flags = header.toUInt(24, false);
    if(version >= minVersion && version <= maxVersion && blockSize >= minBlockSize &&
       blockSize < maxBlockSize && blockSize % 2 == 0 && samples >= 1 &&
       samples <= maxBlockSamples && (flags & finalBlockFlag))
      return static_cast<unsigned long long>(header.toUInt(16, false)) + samples;

    if(position < static_cast<long>(blockHeaderSize))
      return 0;
  }
}

} // namespace WavPack
} // namespace Mireth

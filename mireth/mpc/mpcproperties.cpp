#include "mireth/mpc/mpcproperties.h"

#include "mireth/framework/samplemeasures_p.h"
#include "mireth/mpc/mpcfile.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace Mireth {
namespace MPC {

namespace {

constexpr unsigned sv7HeaderSize = 56;
constexpr unsigned long long samplesPerFrame = 1152;

const unsigned sampleRates[8] = { 44100, 48000, 37800, 32000, 0, 0, 0, 0 };

// A variable-length number of SV8: groups of 7 bits, the most significant first, bit 7
// set on every byte but the last. Nine bytes give 63 bits; a longer one is damaged.
constexpr unsigned maxSizeBytes = 9;

// The most that is read of the data of an "SH" or "RG" packet: their fields take fewer
// bytes, and a damaged size must not make a large read.
constexpr unsigned long maxHeaderPacketData = 64;

// Each SV8 packet is read with one read of its key, its size and as much of its data as
// is looked at.
constexpr unsigned long packetReadSize = 2 + maxSizeBytes + maxHeaderPacketData;

// Reads a variable-length number from data at position, stopping at a byte without bit
// 7, at the end of the data, or after maxSizeBytes bytes; position moves behind it.
unsigned long long readSize(const ByteVector &data, unsigned &position)
{
  unsigned long long value = 0;
  for(unsigned n = 0; n < maxSizeBytes && position < data.size(); ++n) {
    const unsigned char c = static_cast<unsigned char>(data[position++]);
    value = (value << 7) | (c & 0x7F);
    if(!(c & 0x80))
      break;
  }
  return value;
}

// The bytes of the SV8 packet at offset that are looked at.
ByteVector readPacket(File *file, long offset)
{
  file->seek(offset);
  return file->readBlock(packetReadSize);
}

// An SV7 gain (hundredths of a dB, signed) in the units of the replay-gain tags.
int sv7Gain(short gain)
{
  if(gain == 0)
    return 0;
  const int value = static_cast<int>(0.5 + (gain / -100.0 + 64.82) * 256);
  return value < 0 || value >= 65536 ? 0 : value;
}

int sv7Peak(unsigned short peak)
{
  if(peak == 0)
    return 0;
  return static_cast<int>(0.5 + std::log10(static_cast<double>(peak)) * 20 * 256);
}

} // namespace

class Properties::PropertiesPrivate
{
public:
  int version = 0;
  int length = 0;
  int bitrate = 0;
  int sampleRate = 0;
  int channels = 0;
  unsigned totalFrames = 0;
  unsigned long long sampleFrames = 0;
  int trackGain = 0;
  int trackPeak = 0;
  int albumGain = 0;
  int albumPeak = 0;

  bool streamHeaderRead = false;
  bool replayGainRead = false;

  // The bytes of the first SV8 packet, read with the stream's magic, and where they
  // begin in the file.
  ByteVector firstPacket;
  long firstPacketOffset = -1;

  ByteVector takeFirstPacket()
  {
    ByteVector packet;
    packet.swap(firstPacket);
    firstPacketOffset = -1;
    return packet;
  }

  void measure(unsigned long long samples, long streamLength)
  {
    const SampleMeasures measures = measureSamples(samples, static_cast<unsigned>(sampleRate),
                                                   streamLength);
    length = measures.lengthInMilliseconds;
    if(bitrate == 0)
      bitrate = measures.bitrate;
  }
};

Properties::Properties(File *file, long streamLength, ReadStyle style) :
  AudioProperties(style),
  d(std::make_unique<PropertiesPrivate>())
{
  if(!file || !file->isOpen())
    return;
  // One read for the SV7 header, or for the SV8 magic and the first packet.
  const long start = file->tell();
  const ByteVector header = file->readBlock(4 + packetReadSize);
  if(header.size() >= 4 && std::memcmp(header.data(), "MPCK", 4) == 0) {
    d->firstPacket = header.mid(4);
    d->firstPacketOffset = start + 4;
    readSV8(file, streamLength);
  }
  else
    readSV7(header.mid(0, sv7HeaderSize), streamLength);
}

Properties::Properties(const ByteVector &data, long streamLength, ReadStyle style) :
  AudioProperties(style),
  d(std::make_unique<PropertiesPrivate>())
{
  readSV7(data, streamLength);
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

int Properties::mpcVersion() const
{
  return d->version;
}

unsigned Properties::totalFrames() const
{
  return d->totalFrames;
}

unsigned Properties::sampleFrames() const
{
  return d->sampleFrames > UINT_MAX ? UINT_MAX : static_cast<unsigned>(d->sampleFrames);
}

int Properties::trackGain() const
{
  return d->trackGain;
}

int Properties::trackPeak() const
{
  return d->trackPeak;
}

int Properties::albumGain() const
{
  return d->albumGain;
}

int Properties::albumPeak() const
{
  return d->albumPeak;
}

void Properties::readSV7(const ByteVector &data, long streamLength)
{
  unsigned long long frameSamples = 0;
  unsigned long long lastFrameShortfall = 576;

  if(data.startsWith("MP+")) {
    // Stream version 7 (little-endian words): "MP+" and the version in the low 4 bits
    // of byte 3; the frame count; the sample-rate index in bits 17-16 of the word at 8;
    // peak and gain of the track at 12 and 14, of the album at 16 and 18; the gapless
    // word at 20.
    if(data.size() < 4)
      return;
    d->version = data[3] & 0x0F;
    if(d->version < 7 || data.size() < 24)
      return;

    d->totalFrames = data.toUInt(4, false);
    d->sampleRate = static_cast<int>(sampleRates[(data.toUInt(8, false) >> 16) & 0x03]);
    d->channels = 2;
    d->trackPeak = sv7Peak(data.toUShort(12, false));
    d->trackGain = sv7Gain(data.toShort(14, false));
    d->albumPeak = sv7Peak(data.toUShort(16, false));
    d->albumGain = sv7Gain(data.toShort(18, false));

    // The word at byte 20: bit 31 the true-gapless flag, bits 30-20 the samples of the
    // last frame. (It follows the album gain; the word at byte 5 would mix the frame
    // count with the peak level.)
    const unsigned gapless = data.toUInt(20, false);
    if(gapless & 0x80000000U)
      lastFrameShortfall = (gapless >> 20) & 0x7FF;
  }
  else {
    // Stream versions 4 to 6: the bit rate in bits 31-23 and the version in bits 20-11
    // of the first word.
    if(data.size() < 8)
      return;
    const unsigned header = data.toUInt(0, false);
    const int version = static_cast<int>((header >> 11) & 0x3FF);
    if(version < 4 || version > 6)
      return;
    d->version = version;
    d->bitrate = static_cast<int>(header >> 23);
    d->sampleRate = 44100;
    d->channels = 2;
    d->totalFrames = d->version < 5 ? data.toUShort(6, false) : data.toUInt(4, false);
  }

  // The frame count times the samples of a frame, less what the last frame lacks; in 64
  // bits, and no length when the frames do not hold more than that.
  frameSamples = d->totalFrames * samplesPerFrame;
  if(frameSamples <= lastFrameShortfall)
    return;
  d->sampleFrames = frameSamples - lastFrameShortfall;
  d->measure(d->sampleFrames, streamLength);
}

void Properties::readSV8(File *file, long streamLength)
{
  const long fileLength = file->length();
  long offset = d->firstPacketOffset >= 0 ? d->firstPacketOffset : file->tell();

  while(!d->streamHeaderRead || !d->replayGainRead) {
    // Const: the packet is a view of the stream's bytes, which a non-const access would
    // copy.
    const ByteVector packet = offset == d->firstPacketOffset ? d->takeFirstPacket()
                                                             : readPacket(file, offset);
    if(packet.size() < 2)
      return;
    const char *bytes = packet.data();

    // The packet size counts the key, its own bytes and the data.
    unsigned long long size = 0;
    unsigned sizeBytes = 0;
    for(;;) {
      if(2 + sizeBytes >= packet.size() || sizeBytes + 1 > maxSizeBytes)
        return;
      const unsigned char byte = static_cast<unsigned char>(bytes[2 + sizeBytes]);
      ++sizeBytes;
      size = (size << 7) | (byte & 0x7F);
      if(!(byte & 0x80))
        break;
    }

    const unsigned long long headerSize = 2 + sizeBytes;
    if(size < headerSize || size > static_cast<unsigned long long>(fileLength - offset))
      return;
    const unsigned long long dataSize = size - headerSize;

    // Audio follows the headers: nothing of interest comes behind it.
    const char k0 = bytes[0];
    const char k1 = bytes[1];
    if((k0 == 'A' && k1 == 'P') || (k0 == 'S' && k1 == 'E'))
      return;
    if((k0 == 'S' && k1 == 'H') || (k0 == 'R' && k1 == 'G')) {
      const unsigned long wanted =
        static_cast<unsigned long>(dataSize < maxHeaderPacketData ? dataSize : maxHeaderPacketData);
      if(packet.size() - headerSize < wanted ||
         !readSV8Packet(packet.mid(0, 2),
                        packet.mid(static_cast<unsigned>(headerSize), static_cast<unsigned>(wanted)),
                        streamLength))
        return;
    }
    offset += static_cast<long>(size);
  }
}

bool Properties::readSV8Packet(const ByteVector &key, const ByteVector &data, long streamLength)
{
  const unsigned dataSize = data.size();

  if(key == "SH") {
    // CRC (4 bytes), stream version, sample count, beginning silence, then the
    // sample-rate index in bits 15-13 and the channels - 1 in bits 7-4 of a 16-bit word.
    if(dataSize < 6)
      return false;
    d->version = static_cast<unsigned char>(data[4]);
    unsigned position = 5;
    d->sampleFrames = readSize(data, position);
    d->streamHeaderRead = true;
    if(position + 3 > dataSize)
      return true;
    const unsigned long long beginningSilence = readSize(data, position);
    if(position + 2 > dataSize)
      return true;
    const unsigned flags = data.toUShort(position, true);
    d->sampleRate = static_cast<int>(sampleRates[(flags >> 13) & 0x07]);
    d->channels = static_cast<int>(((flags >> 4) & 0x0F) + 1);
    if(d->sampleFrames > beginningSilence)
      d->measure(d->sampleFrames - beginningSilence, streamLength);
    return true;
  }

  // "RG": version 1, then track gain, track peak, album gain and album peak as signed
  // 16-bit numbers.
  if(dataSize < 9)
    return false;
  if(data[0] == 1) {
    d->trackGain = data.toShort(1, true);
    d->trackPeak = data.toShort(3, true);
    d->albumGain = data.toShort(5, true);
    d->albumPeak = data.toShort(7, true);
  }
  d->replayGainRead = true;
  return true;
}

} // namespace MPC
} // namespace Mireth

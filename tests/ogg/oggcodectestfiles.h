#ifndef MIRETH_TESTS_OGG_OGGCODECTESTFILES_H
#define MIRETH_TESTS_OGG_OGGCODECTESTFILES_H

// Small synthetic codec streams for the Vorbis and Opus tests: given header packets,
// audio pages of about streamBytes bytes in all, and a chosen last granule position.

#include "ogg/oggtestpages.h"

namespace OggTest {

inline ByteVector codecStream(const std::vector<ByteVector> &headerPackets, long long lastGranule,
                              unsigned streamBytes)
{
  const unsigned serial = 0xC0DEC;
  ByteVector bytes = packetPage(serial, 0, FirstPage, 0, {headerPackets[0]});
  std::vector<ByteVector> rest(headerPackets.begin() + 1, headerPackets.end());
  bytes.append(packetPage(serial, 1, 0, 0, rest));

  // The stream size counts every byte of the file except the header packets.
  unsigned headerBytes = 0;
  for(const ByteVector &p : headerPackets)
    headerBytes += p.size();
  unsigned sequence = 2;
  while(bytes.size() - headerBytes + 10100 < streamBytes) {
    bytes.append(packetPage(serial, sequence, 0, 1000 * sequence, {makePacket(10000, 'a')}));
    ++sequence;
  }
  const unsigned left = streamBytes - (bytes.size() - headerBytes);
  bytes.append(packetPage(serial, sequence, LastPage, lastGranule,
                          {makePacket(left > 100 ? left - 28 - left / 255 : 10, 'z')}));
  return bytes;
}

inline ByteVector vorbisIdentification(unsigned channels, unsigned sampleRate, int nominal)
{
  ByteVector p("\x01vorbis", 7);
  p.append(ByteVector::fromUInt(0, false));
  p.append(static_cast<char>(channels));
  p.append(ByteVector::fromUInt(sampleRate, false));
  p.append(ByteVector::fromUInt(0, false));
  p.append(ByteVector::fromUInt(static_cast<unsigned>(nominal), false));
  p.append(ByteVector::fromUInt(0, false));
  p.append(static_cast<char>(0xB8));
  p.append(char(1));
  return p;
}

inline ByteVector opusIdentification(unsigned channels, unsigned preSkip, unsigned inputRate)
{
  ByteVector p("OpusHead");
  p.append(char(1));
  p.append(static_cast<char>(channels));
  p.append(ByteVector::fromShort(static_cast<short>(preSkip), false));
  p.append(ByteVector::fromUInt(inputRate, false));
  p.append(ByteVector(3, 0));
  return p;
}

} // namespace OggTest

#endif

/*
 * Feeds hand-built TTA headers straight to TrueAudio::Properties, without a File, and checks the
 * decoded fields. Each case pairs header bytes with a stream length, from which the bitrate
 * follows: 1000000 bytes over 10000 ms are 800 kbit/s. A header that cannot be decoded leaves the
 * fields at 0, except for a version that could be read.
 */
#include "mireth/trueaudio/trueaudioproperties.h"
#include "ape/apebytes.h"
#include "ape/apefiletests.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace Mireth;
using APEFileTest::le16;
using MirethTest::bytes;
using MirethTest::le32;

namespace {

std::string header(char version, unsigned channels, unsigned bits, unsigned rate, unsigned samples)
{
  // This makes 18 bytes: 4 of magic and version, three 16-bit and two 32-bit fields. Cutting to 17
  // damages the sample count.
  return std::string("TTA") + version + le16(1) + le16(channels) + le16(bits) + le32(rate) +
         le32(samples);
}

} // namespace

TEST(TrueAudioProperties, DecodesTheHeader)
{
  // Values beyond int are clamped: 0xFFFFFFFF frames at 1 Hz give INT_MAX ms. One frame at the
  // largest rate rounds to 0 ms, yet its bitrate is INT_MAX, so the bitrate cannot come from the
  // rounded length.
  struct Case
  {
    const char *name;
    std::string header;
    long streamLength;
    int version, channels, bitsPerSample, sampleRate;
    unsigned sampleFrames;
    int lengthMs, bitrate;
  } cases[] = {
    {"10 seconds", header('1', 2, 16, 44100, 441000), 1000000, 1, 2, 16, 44100, 441000, 10000, 800},
    {"version 2", header('2', 2, 16, 44100, 441000), 1000000, 2, 0, 0, 0, 0, 0, 0},
    {"sample rate 0", header('1', 2, 16, 0, 441000), 1000000, 1, 2, 16, 0, 441000, 0, 0},
    {"no samples", header('1', 1, 24, 48000, 0), 1000000, 1, 1, 24, 48000, 0, 0, 0},
    {"largest counts", header('1', 2, 16, 1, 0xFFFFFFFF), 1000, 1, 2, 16, 1, 0xFFFFFFFF, INT_MAX, 0},
    {"largest rate", header('1', 2, 16, 0xFFFFFFFF, 1), 1000, 1, 2, 16, INT_MAX, 1, 0, INT_MAX},
    {"cut short", header('1', 2, 16, 44100, 441000).substr(0, 17), 1000, 1, 0, 0, 0, 0, 0, 0},
    {"only the magic", "TTA", 1000, 0, 0, 0, 0, 0, 0, 0},
    {"no magic", "TTB1" + std::string(14, '\x01'), 1000, 0, 0, 0, 0, 0, 0, 0},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const TrueAudio::Properties p(bytes(c.header), c.streamLength);
    EXPECT_EQ(c.version, p.ttaVersion());
    EXPECT_EQ(c.channels, p.channels());
    EXPECT_EQ(c.bitsPerSample, p.bitsPerSample());
    EXPECT_EQ(c.sampleRate, p.sampleRate());
    EXPECT_EQ(c.sampleFrames, p.sampleFrames());
    EXPECT_EQ(c.lengthMs, p.lengthInMilliseconds());
    EXPECT_EQ(c.lengthMs / 1000, p.length());
    EXPECT_EQ(c.bitrate, p.bitrate());
  }
}

/*
 * Computes the audio properties of AIFF and AIFF-C files and compares them with values worked out
 * by hand. Small builders put together a COMM chunk and a sound chunk of chosen size, which lets a
 * case change the rate, the compression fields or the chunk length alone. The file object parses
 * the stream and hands its properties to expectProperties(), which checks the getters against one
 * Expected row. A second test repeats this with fixtures from other programs.
 */
#include "mireth/riff/aiff/aiffproperties.h"

#include "mireth/framework/bytevectorstream.h"
#include "mireth/riff/aiff/aifffile.h"

#include "riff/riffbuilder.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace Mireth;
using namespace MirethTest;

namespace {

struct Expected
{
  int channels;
  int sampleRate;
  int bitsPerSample;
  unsigned sampleFrames;
  int lengthMs;
  int bitrate;
  const char *compressionType;
  const char *compressionName;
};

// The ASSERT leaves only this helper, so a null pointer fails one case and the caller's loop goes
// on.
void expectProperties(const RIFF::AIFF::Properties *p, const Expected &e)
{
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->channels(), e.channels);
  EXPECT_EQ(p->sampleRate(), e.sampleRate);
  EXPECT_EQ(p->bitsPerSample(), e.bitsPerSample);
  EXPECT_EQ(p->sampleWidth(), e.bitsPerSample);
  EXPECT_EQ(p->sampleFrames(), e.sampleFrames);
  EXPECT_EQ(p->lengthInMilliseconds(), e.lengthMs);
  // Whole seconds are cut off, not rounded: 500 ms gives 0.
  EXPECT_EQ(p->lengthInSeconds(), e.lengthMs / 1000);
  EXPECT_EQ(p->length(), e.lengthMs / 1000);
  EXPECT_EQ(p->bitrate(), e.bitrate);
  EXPECT_EQ(str(p->compressionType()), e.compressionType);
  EXPECT_EQ(p->compressionName(), e.compressionName);
  // Plain AIFF has no compression type, so a non-empty expected type doubles as the mark of
  // AIFF-C.
  EXPECT_EQ(p->isAiffC(), *e.compressionType != 0);
}

// Sample rates as 80-bit extended floats.
const std::string rate44100("\x40\x0E\xAC\x44\x00\x00\x00\x00\x00\x00", 10);
// Two bytes of sign and exponent, biased by 0x3FFF, then a mantissa with an explicit leading bit:
// 0x400B - 0x3FFF = 12, and 0xFA00 / 0x8000 = 1.953125, so 1.953125 * 4096 = 8000.
const std::string rate8000("\x40\x0B\xFA\x00\x00\x00\x00\x00\x00\x00", 10);
const std::string rateHalf("\x3F\xFE\x80\x00\x00\x00\x00\x00\x00\x00", 10);
const std::string rateInfinite("\x7F\xFF\x80\x00\x00\x00\x00\x00\x00\x00", 10);
const std::string rateHuge("\x43\xE6\x80\x00\x00\x00\x00\x00\x00\x00", 10);  // 2^1000

// The 18 bytes of a plain "COMM" chunk.
std::string comm(unsigned channels, unsigned frames, unsigned bits, const std::string &rate)
{
  return uint16Bytes(channels, true) + uint32Bytes(frames, true) + uint16Bytes(bits, true) + rate;
}

std::string form(const std::string &type, const std::string &body)
{
  return container("FORM", type, body, true);
}

// The size includes the 8 bytes of offset and block size that precede the samples: 44100 frames of
// 4 bytes make 176400, hence 176408 in the first case.
std::string ssnd(unsigned size)
{
  return chunk("SSND", std::string(size, '\x22'), true);
}

} // namespace

// A rate of 0.5 is reported as 0, as is an infinite one, and both give zero length and bitrate. A
// huge rate stops at INT_MAX, because a plain conversion to int would be undefined. A name length
// beyond the chunk is cut to the characters present. A COMM shorter than 18 bytes, or a missing
// SSND, leaves the values at zero.
TEST(AIFFProperties, ComputesFromTheCommonChunk)
{
  const std::string plain = comm(2, 44100, 16, rate44100);
  const struct Case
  {
    const char *what;
    std::string bytes;
    Expected expected;
  } cases[] = {
    {"16-bit stereo, one second", form("AIFF", chunk("COMM", plain, true) + ssnd(176408)),
     {2, 44100, 16, 44100, 1000, 1411, "", ""}},
    {"AIFF-C with a type and an empty name",
     form("AIFC", chunk("COMM", comm(1, 4000, 16, rate8000) + "sowt" + std::string(1, '\0'), true) + ssnd(8008)),
     {1, 8000, 16, 4000, 500, 128, "sowt", ""}},
    {"AIFF-C with a name", form("AIFC", chunk("COMM", comm(1, 4000, 16, rate8000) + "NONE\x04none", true) + ssnd(8008)),
     {1, 8000, 16, 4000, 500, 128, "NONE", "none"}},
    {"a name longer than the chunk", form("AIFC", chunk("COMM", comm(1, 4000, 16, rate8000) + "NONE\x09none", true) + ssnd(8008)),
     {1, 8000, 16, 4000, 500, 128, "NONE", "none"}},
    {"a rate below 1", form("AIFF", chunk("COMM", comm(1, 100, 8, rateHalf), true) + ssnd(108)),
     {1, 0, 8, 100, 0, 0, "", ""}},
    {"an infinite rate", form("AIFF", chunk("COMM", comm(1, 100, 8, rateInfinite), true) + ssnd(108)),
     {1, 0, 8, 100, 0, 0, "", ""}},
    {"a huge rate", form("AIFF", chunk("COMM", comm(1, 100, 8, rateHuge), true) + ssnd(108)),
     {1, INT_MAX, 8, 100, 0, INT_MAX, "", ""}},
    {"a short COMM", form("AIFF", chunk("COMM", plain.substr(0, 17), true) + ssnd(108)),
     {0, 0, 0, 0, 0, 0, "", ""}},
    {"a zero-size COMM", form("AIFF", chunk("COMM", "", true) + ssnd(108)), {0, 0, 0, 0, 0, 0, "", ""}},
    {"no SSND", form("AIFF", chunk("COMM", plain, true)), {0, 0, 0, 0, 0, 0, "", ""}},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ByteVectorStream stream(bytes(c.bytes));
    const RIFF::AIFF::File f(&stream);
    expectProperties(f.audioProperties(), c.expected);
  }
}

TEST(AIFFProperties, ReadsFilesOfIndependentWriters)
{
  // The bitrate counts the whole sound chunk, including its 8 leading bytes: 882 frames of 4 bytes
  // plus 8 are 3536 bytes, and 3536 * 8 / 20 ms = 1414.4. For the odd file it uses 60 bytes and
  // the unrounded 4.626 ms, giving 104, where the rounded 5 ms would give 96.
  const struct Case
  {
    const char *fixture;
    Expected expected;
  } cases[] = {
    {"ffmpeg-s16-stereo-id3.aiff", {2, 44100, 16, 882, 20, 1414, "", ""}},
    {"ffmpeg-f32-mono-id3.aifc", {1, 48000, 32, 960, 20, 1539, "fl32", ""}},
    {"sox-s16-mono.aifc", {1, 8000, 16, 160, 20, 131, "NONE", "not compressed"}},
    // 51 frames at 11025 Hz are 4.626 ms; the sound chunk is 59 bytes and a pad byte.
    {"sox-s8-mono-odd-id3.aiff", {1, 11025, 8, 51, 5, 104, "", ""}},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.fixture);
    const RIFF::AIFF::File f(dataPath(std::string("riff/") + c.fixture).c_str());
    EXPECT_TRUE(f.isValid());
    expectProperties(f.audioProperties(), c.expected);
  }
}

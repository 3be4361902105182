/*
 * Checks the audio properties read from Monkey's Audio headers in both stream layouts, including
 * damaged ones. CurrentHeader and OldHeader build the bytes from fields that a test can change one
 * at a time. readStream runs the reader over those bytes and copies the results into a Read, which
 * expectRead compares field by field. Since the length and bitrate are derived from the other
 * fields, one wrong header field can show up in several results.
 */
#include "mireth/ape/apefile.h"
#include "mireth/framework/bytevectorstream.h"
#include "ape/apebytes.h"
#include "ape/apefiletests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

using namespace Mireth;
using APEFileTest::le16;
using MirethTest::bytes;
using MirethTest::le32;

namespace {

// The stream of the current layout (version 3980 and later): the 52-byte descriptor,
// whose length field can be set wrong, then the 24-byte header. A longer descriptor is
// padded (up to 1024 bytes).
struct CurrentHeader
{
  // These defaults give the sample count expected below: ten full frames of 73728 and a last one
  // of 1000 make 738280.
  unsigned version = 3990;
  unsigned descriptorLength = 52;
  unsigned blocksPerFrame = 73728;
  unsigned finalFrameBlocks = 1000;
  unsigned totalFrames = 11;
  unsigned bitsPerSample = 16;
  unsigned channels = 2;
  unsigned sampleRate = 44100;

  std::string render() const
  {
    // The fixed part is 4 + 2 + 2 + 4 + 40 = 52 bytes, whatever the length field claims.
    std::string s = "MAC " + le16(version) + le16(0) + le32(descriptorLength) + std::string(40, '\0');
    // The check also guards the unsigned subtraction: a length of 20 would otherwise wrap to a
    // huge padding size. The cap keeps a claimed length of 2^32 - 1 from being allocated.
    if(descriptorLength > 52)
      s += std::string(std::min(descriptorLength, 1024u) - 52, '\0');
    return s + le16(2000) + le16(0) + le32(blocksPerFrame) + le32(finalFrameBlocks) +
           le32(totalFrames) + le16(bitsPerSample) + le16(channels) + le32(sampleRate);
  }
};

// The old layout (before version 3980), with the WAV header block behind it.
struct OldHeader
{
  unsigned version = 3800;
  unsigned compressionLevel = 2000;
  unsigned channels = 2;
  unsigned sampleRate = 44100;
  unsigned totalFrames = 3;
  unsigned finalFrameBlocks = 100;
  unsigned bitsPerSample = 24;

  std::string render() const
  {
    // The fields up to the last frame's block count take 32 bytes. With 16 filler bytes behind
    // them, "WAVEfmt " starts at byte 48 and the bits per sample at byte 74, the last two of 76
    // bytes.
    return "MAC " + le16(version) + le16(compressionLevel) + le16(0) + le16(channels) +
           le32(sampleRate) + le32(44) + le32(0) + le32(totalFrames) + le32(finalFrameBlocks) +
           std::string(16, '\0') + "WAVEfmt " + std::string(18, '\0') + le16(bitsPerSample);
  }
};

struct Read
{
  // The expected rows below are filled by position, so the order of these fields must not change
  // without them.
  int version, sampleRate, channels, bitsPerSample;
  unsigned sampleFrames;
  int lengthMs, bitrate;
};

// The stream length is passed in rather than measured, so the bitrate does not depend on how few
// header bytes a test supplies.
Read readStream(const std::string &stream, long streamLength = 100000)
{
  ByteVectorStream s(bytes(stream));
  APE::File file(&s, false);
  // Creating the file may have moved the position, and the properties are to be read from the
  // start.
  file.seek(0);
  const APE::Properties p(&file, streamLength);
  return {p.version(),      p.sampleRate(),           p.channels(), p.bitsPerSample(),
          p.sampleFrames(), p.lengthInMilliseconds(), p.bitrate()};
}

void expectRead(const Read &expected, const Read &actual)
{
  EXPECT_EQ(expected.version, actual.version);
  EXPECT_EQ(expected.sampleRate, actual.sampleRate);
  EXPECT_EQ(expected.channels, actual.channels);
  EXPECT_EQ(expected.bitsPerSample, actual.bitsPerSample);
  EXPECT_EQ(expected.sampleFrames, actual.sampleFrames);
  EXPECT_EQ(expected.lengthMs, actual.lengthMs);
  EXPECT_EQ(expected.bitrate, actual.bitrate);
}

} // namespace

TEST(APEProperties, ReadsTheCurrentLayout)
{
  // 738,280 samples at 44100 Hz: 16741 ms; 100000 bytes in them: 48 kbit/s.
  expectRead({3990, 44100, 2, 16, 738280, 16741, 48}, readStream(CurrentHeader().render()));

  // A longer descriptor is skipped; the header follows it.
  CurrentHeader longer;
  longer.descriptorLength = 60;
  longer.channels = 1;
  expectRead({3990, 44100, 1, 16, 738280, 16741, 48}, readStream(longer.render()));

  // The header is found behind other bytes.
  expectRead({3990, 44100, 2, 16, 738280, 16741, 48},
             readStream(std::string(300, 'x') + CurrentHeader().render()));
}

TEST(APEProperties, OldLayoutBlocksPerFrameFollowVersionAndCompression)
{
  // Later versions use larger frames, and at version 3800 the compression level decides: 4000
  // gives 73728 blocks, 2000 gives 9216. At 3790 even level 4000 stays at 9216.
  struct Case
  {
    unsigned version, compressionLevel, blocksPerFrame;
  } cases[] = {
    {3800, 4000, 73728}, {3800, 2000, 9216}, {3790, 4000, 9216},
    {3900, 1000, 73728}, {3950, 1000, 294912}, {3970, 5000, 294912},
  };
  for(const Case &c : cases) {
    OldHeader h;
    h.version = c.version;
    h.compressionLevel = c.compressionLevel;
    // Of the three frames in OldHeader two are full and the last holds 100 blocks, so 9216 blocks
    // per frame give 18532 samples.
    const unsigned frames = 100 + 2 * c.blocksPerFrame;
    const Read r = readStream(h.render());
    EXPECT_EQ(frames, r.sampleFrames) << c.version << "/" << c.compressionLevel;
    EXPECT_EQ(static_cast<int>(c.version), r.version);
    EXPECT_EQ(44100, r.sampleRate);
    EXPECT_EQ(24, r.bitsPerSample);
    // The length is rounded to the nearest millisecond, hence the added half.
    EXPECT_EQ(static_cast<int>(frames * 1000.0 / 44100 + 0.5), r.lengthMs);
  }
}

TEST(APEProperties, DamagedHeadersGiveNoLengthAndNoHugeRead)
{
  // In these three the length field alone is wrong. The header position depends on it, so nothing
  // but the version can be reported.
  CurrentHeader shortDescriptor;
  shortDescriptor.descriptorLength = 20;
  CurrentHeader noDescriptor;
  noDescriptor.descriptorLength = 0;
  CurrentHeader hugeDescriptor;
  hugeDescriptor.descriptorLength = 0xFFFFFFFF;

  CurrentHeader zeroRate;
  zeroRate.sampleRate = 0;
  CurrentHeader noFrames;
  noFrames.totalFrames = 0;
  CurrentHeader manyFrames;
  manyFrames.blocksPerFrame = 0xFFFFFFFF;
  manyFrames.totalFrames = 0xFFFFFFFF;
  // One sample per second makes the length in milliseconds far too large for an int, so it must
  // stop at INT_MAX.
  manyFrames.sampleRate = 1;
  OldHeader oldNoFrames;
  oldNoFrames.totalFrames = 0;
  OldHeader oldZeroRate;
  oldZeroRate.sampleRate = 0;

  // Cuts of these two at various points show what survives. At 60 bytes the current header ends 8
  // bytes into its second part, and just the version is kept. The old stream cut at 60 loses only
  // the bits per sample: 18532 samples still give 420 ms, and 100000 bytes over that time give
  // 1904 kbit/s.
  const std::string current = CurrentHeader().render();
  const std::string old = OldHeader().render();
  struct Case
  {
    const char *name;
    std::string stream;
    Read expected;
  } cases[] = {
    {"descriptor length 20", shortDescriptor.render(), {3990, 0, 0, 0, 0, 0, 0}},
    {"descriptor length 0", noDescriptor.render(), {3990, 0, 0, 0, 0, 0, 0}},
    {"descriptor length 2^32 - 1", hugeDescriptor.render(), {3990, 0, 0, 0, 0, 0, 0}},
    {"sample rate 0", zeroRate.render(), {3990, 0, 2, 16, 738280, 0, 0}},
    {"no frames", noFrames.render(), {3990, 44100, 2, 16, 0, 0, 0}},
    // (2^32 - 1)^2 samples: counted in 64 bits, reported as the largest count.
    {"frame count overflowing 32 bits", manyFrames.render(), {3990, 1, 2, 16, UINT_MAX, INT_MAX, 0}},
    {"old layout without frames", oldNoFrames.render(), {3800, 0, 0, 0, 0, 0, 0}},
    {"old layout, sample rate 0", oldZeroRate.render(), {3800, 0, 2, 24, 18532, 0, 0}},
    {"descriptor cut short", current.substr(0, 30), {3990, 0, 0, 0, 0, 0, 0}},
    {"header cut short", current.substr(0, 60), {3990, 0, 0, 0, 0, 0, 0}},
    {"old header cut short", old.substr(0, 20), {3800, 0, 0, 0, 0, 0, 0}},
    {"old WAV block cut short", old.substr(0, 60), {3800, 44100, 2, 0, 18532, 420, 1904}},
    {"magic only", "MAC ", {0, 0, 0, 0, 0, 0, 0}},
    {"no magic", std::string(2000, 'M'), {0, 0, 0, 0, 0, 0, 0}},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    expectRead(c.expected, readStream(c.stream));
  }
}

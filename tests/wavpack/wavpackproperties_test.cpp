/*
 * Assembles WavPack streams block by block in memory and checks what WavPack::Properties makes of
 * them. A Block is adjusted field by field, render() turns it into bytes, and the tests
 * concatenate the results; readStream() parses the string and expectRead() compares the values.
 * Together the cases describe a walk over the blocks: those without samples are stepped over,
 * channels are added up from the initial to the final block, sub-blocks can supply or scale the
 * sample rate, and a damaged block ends the walk.
 */
#include "mireth/framework/bytevectorstream.h"
#include "mireth/wavpack/wavpackfile.h"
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

// Flags of a block header.
constexpr unsigned twoBytes = 0x01;
constexpr unsigned mono = 0x04;
constexpr unsigned hybrid = 0x08;
constexpr unsigned initial = 0x800;
// Blocks from initial to final carry the channels of the same samples; a block with both flags
// stands alone.
constexpr unsigned final = 0x1000;
constexpr unsigned dsd = 0x80000000U;
// The index starts at bit 23. In these tests 9 means 44100 Hz, 13 means 96000 Hz and 15 leaves the
// rate to a sub-block.
constexpr unsigned rate(unsigned index) { return index << 23; }
// The shift is subtracted from the stored sample width.
constexpr unsigned shift(unsigned bits) { return bits << 13; }

struct Block
{
  unsigned flags = twoBytes | initial | final | rate(9);
  unsigned samples = 4410;
  unsigned total = 44100;
  unsigned index = 0;
  unsigned version = 0x410;
  std::string subBlocks;
  // Overrides the block size computed from the sub-blocks and audio when not negative.
  long long blockSize = -1;
  unsigned audioBytes = 16;

  std::string render() const
  {
    const std::string body = subBlocks + std::string(audioBytes, '\x55');
    // The size field leaves out the first 8 bytes (the magic and itself), so it covers the other
    // 24 header bytes plus the body: 24 + 16 = 40 for a default block of 48 bytes.
    const unsigned size = blockSize >= 0 ? static_cast<unsigned>(blockSize)
                                         : static_cast<unsigned>(24 + body.size());
    return "wvpk" + le32(size) + le16(version) + le16(0) + le32(total) + le32(index) +
           le32(samples) + le32(flags) + le32(0) + body;
  }
};

// A metadata sub-block with a short size (in 16-bit words); odd drops the last byte.
std::string subBlock(unsigned id, const std::string &data, bool odd = false)
{
  std::string padded = data;
  if(padded.size() % 2)
    padded += '\0';
  // The size byte counts 16-bit words after padding, and 0x40 in the id marks the last byte as
  // padding: three bytes become size 2 with the flag, which reads back as 2 * 2 - 1 = 3.
  return std::string(1, static_cast<char>(id | (odd ? 0x40 : 0))) +
         std::string(1, static_cast<char>(padded.size() / 2)) + padded;
}

struct Read
{
  int sampleRate, channels, bitsPerSample, version;
  bool lossless;
  unsigned sampleFrames;
  int lengthMs;
};

Read readStream(const std::string &stream, long streamLength = -1)
{
  ByteVectorStream s(bytes(stream));
  WavPack::File file(&s, false);
  const WavPack::Properties p(&file, streamLength < 0 ? static_cast<long>(stream.size()) : streamLength);
  return {p.sampleRate(), p.channels(), p.bitsPerSample(), p.version(),
          p.isLossless(), p.sampleFrames(), p.lengthInMilliseconds()};
}

void expectRead(const Read &e, const Read &a)
{
  EXPECT_EQ(e.sampleRate, a.sampleRate);
  EXPECT_EQ(e.channels, a.channels);
  EXPECT_EQ(e.bitsPerSample, a.bitsPerSample);
  EXPECT_EQ(e.version, a.version);
  EXPECT_EQ(e.lossless, a.lossless);
  EXPECT_EQ(e.sampleFrames, a.sampleFrames);
  EXPECT_EQ(e.lengthMs, a.lengthMs);
}

} // namespace

TEST(WavPackProperties, AddsUpTheChannelsOfTheFirstSampleRun)
{
  Block first;
  first.flags = twoBytes | initial | rate(9);
  Block middle = first;
  middle.flags = twoBytes | rate(9);
  Block last = first;
  // The final flag closes the run: three stereo blocks give 2 + 2 + 2 = 6 channels, and the fourth
  // block of that case adds nothing.
  last.flags = twoBytes | final | rate(9);
  Block monoMiddle = middle;
  monoMiddle.flags |= mono;
  Block monoLast = last;
  monoLast.flags |= mono;
  Block empty;
  empty.samples = 0;
  empty.blockSize = 100;
  empty.audioBytes = 76;
  Block lossy;
  lossy.flags |= hybrid | mono;
  Block shifted;
  // 0x02 stands for three bytes per sample, so 24 bits less a shift of 4 give 20. 44100 frames at
  // 96000 Hz last 459.4 ms, expected as 459.
  shifted.flags = 0x02 | initial | final | rate(13) | shift(4);

  struct Case
  {
    const char *name;
    std::string stream;
    Read expected;
  } cases[] = {
    {"stereo", Block().render(), {44100, 2, 16, 0x410, true, 44100, 1000}},
    {"three stereo blocks", first.render() + middle.render() + last.render() + Block().render(),
     {44100, 6, 16, 0x410, true, 44100, 1000}},
    {"stereo and two mono", first.render() + monoMiddle.render() + monoLast.render(),
     {44100, 4, 16, 0x410, true, 44100, 1000}},
    {"blocks without samples stepped over", empty.render() + empty.render() + Block().render(),
     {44100, 2, 16, 0x410, true, 44100, 1000}},
    {"hybrid mono", lossy.render(), {44100, 1, 16, 0x410, false, 44100, 1000}},
    {"20 of 24 bits at 96000 Hz", shifted.render(), {96000, 2, 20, 0x410, true, 44100, 459}},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    expectRead(c.expected, readStream(c.stream));
  }
}

TEST(WavPackProperties, SampleRatesFromSubBlocksAndDSD)
{
  Block custom;
  custom.flags = twoBytes | initial | final | rate(15);
  custom.subBlocks = subBlock(0x21, "abcd") + subBlock(0x27, le32(44000));
  Block customOdd = custom;
  // The three bytes kept are 44 AC 00, little-endian for 44100; the top byte 0xFF is cut off.
  customOdd.subBlocks = subBlock(0x27, le32(0xFF00AC44).substr(0, 3), true);
  Block customMissing = custom;
  customMissing.subBlocks = subBlock(0x21, "ab");
  // A large sub-block (3-byte size) running past the data hides what follows it.
  Block customBroken = custom;
  customBroken.subBlocks = std::string("\xA1\xFF\xFF\x00", 4) + subBlock(0x27, le32(44000));
  Block dsd64;
  // Without twoBytes the width is one byte, hence 8 bits. The shift in sub-block 0x0E scales the
  // rate: 44100 << 6 = 2822400 Hz.
  dsd64.flags = initial | final | rate(9) | dsd;
  dsd64.subBlocks = subBlock(0x0E, "\x06");
  dsd64.total = 2822400;
  // A shift of 31 would overflow 32 bits: the rate is computed in 64.
  Block dsdHuge = dsd64;
  dsdHuge.subBlocks = subBlock(0x0E, "\x1F");
  // The reported rate is clamped to INT_MAX, but the length must come from the full 44100 << 31,
  // which gives 0 ms; the clamped rate would give 2000 ms.
  dsdHuge.total = 0xFFFFFFFE;
  Block dsdNoShift = dsd64;
  // A shift of 32 leaves the rate at 44100 Hz, so 2822400 frames last 64000 ms.
  dsdNoShift.subBlocks = subBlock(0x0E, "\x20");

  struct Case
  {
    const char *name;
    std::string stream;
    Read expected;
  } cases[] = {
    {"rate sub-block", custom.render(), {44000, 2, 16, 0x410, true, 44100, 1002}},
    {"rate sub-block of 3 bytes", customOdd.render(), {44100, 2, 16, 0x410, true, 44100, 1000}},
    {"rate sub-block missing", customMissing.render(), {0, 2, 16, 0x410, true, 44100, 0}},
    {"sub-block past the end", customBroken.render(), {0, 2, 16, 0x410, true, 44100, 0}},
    {"DSD shift 6", dsd64.render(), {2822400, 2, 8, 0x410, true, 2822400, 1000}},
    {"DSD shift 31", dsdHuge.render(), {INT_MAX, 2, 8, 0x410, true, 0xFFFFFFFE, 0}},
    {"DSD shift 32 ignored", dsdNoShift.render(), {44100, 2, 8, 0x410, true, 2822400, 64000}},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    expectRead(c.expected, readStream(c.stream));
  }
}

TEST(WavPackProperties, UnknownTotalComesFromTheLastBlock)
{
  Block first;
  // All ones mark an unknown total. The count is then the last block's index plus its samples:
  // 8820 + 1000 = 9820 frames, or 222.7 ms, rounded to 223.
  first.total = 0xFFFFFFFF;
  first.flags = twoBytes | initial | final | rate(9);
  Block later = first;
  later.index = 4410;
  Block lastBlock = first;
  lastBlock.index = 8820;
  lastBlock.samples = 1000;
  Block notFinal = first;
  // If this block were counted, the total would be 20000 + 4410 = 24410.
  notFinal.index = 20000;
  notFinal.flags = twoBytes | initial | rate(9);

  const std::string stream = first.render() + later.render() + lastBlock.render();
  expectRead({44100, 2, 16, 0x410, true, 9820, 223}, readStream(stream));
  // Blocks that do not qualify (not final, or other sizes) are passed over.
  expectRead({44100, 2, 16, 0x410, true, 9820, 223}, readStream(stream + notFinal.render()));
  // A tag behind the stream is not searched.
  expectRead({44100, 2, 16, 0x410, true, 9820, 223},
             readStream(stream + "wvpk" + std::string(60, '\0'), static_cast<long>(stream.size())));
  // The only block is the last one, even when cut short.
  expectRead({44100, 2, 16, 0x410, true, 4410, 100}, readStream(first.render().substr(0, 40)));
  // With a length of 31 the 32-byte header does not fit into the searched range, so the total
  // stays 0, while rate and channels still come from the first block.
  expectRead({44100, 2, 16, 0x410, true, 0, 0}, readStream(first.render().substr(0, 40), 31));
}

TEST(WavPackProperties, DamagedBlocksEndTheWalk)
{
  // A block size of 0xFFFFFFF8: with the 8 header bytes it would wrap to the same block.
  Block wrap;
  wrap.samples = 0;
  wrap.blockSize = 0xFFFFFFF8;
  Block huge;
  huge.samples = 0;
  huge.blockSize = 0x7FFFFFFF;
  Block tooSmall;
  // The size must cover at least the remaining 24 header bytes.
  tooSmall.blockSize = 20;
  Block tooLarge;
  tooLarge.blockSize = 0x100001;
  Block oldVersion;
  // The version is reported even though the block is refused.
  oldVersion.version = 0x401;
  Block zeroRate;
  // Index 15 without a rate sub-block: channels and width are known, but rate and length stay 0.
  zeroRate.flags = twoBytes | initial | final | rate(15);
  Block zeroSamples;
  zeroSamples.total = 0;
  Block dsdCut;
  dsdCut.flags |= dsd;
  // The size promises 2000 bytes where only 40 follow, so the sub-blocks that a DSD rate depends
  // on cannot be read in full and nothing is reported.
  dsdCut.blockSize = 2000;

  struct Case
  {
    const char *name;
    std::string stream;
    Read expected;
  } cases[] = {
    {"empty block wrapping around", wrap.render() + Block().render(), {0, 0, 0, 0, false, 0, 0}},
    {"empty block past the end", huge.render() + Block().render(), {0, 0, 0, 0, false, 0, 0}},
    {"block size 20", tooSmall.render(), {0, 0, 0, 0, false, 0, 0}},
    {"block size above 1 MiB", tooLarge.render(), {0, 0, 0, 0, false, 0, 0}},
    {"version 0x401", oldVersion.render(), {0, 0, 0, 0x401, false, 0, 0}},
    {"sample rate 0", zeroRate.render(), {0, 2, 16, 0x410, true, 44100, 0}},
    {"no samples", zeroSamples.render(), {44100, 2, 16, 0x410, true, 0, 0}},
    {"sub-blocks cut short", dsdCut.render(), {0, 0, 0, 0, false, 0, 0}},
    {"header cut short", Block().render().substr(0, 31), {0, 0, 0, 0, false, 0, 0}},
    {"no block", std::string(100, 'w'), {0, 0, 0, 0, false, 0, 0}},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    expectRead(c.expected, readStream(c.stream));
  }
}

/*
 * Builds Musepack headers byte by byte and checks what MPC::Properties makes of them. SV7Header
 * renders the fixed header of stream version 7, while packet() and the functions on top of it make
 * the packets of version 8, which the tests join behind "MPCK". Both kinds pass through
 * readStream(), which copies the results into a Read, and expectRead() compares that with the
 * expected one field by field. Headers of older versions are given to the Properties constructor
 * that takes the bytes directly. The damaged inputs must end the reading early and leave the
 * remaining fields at 0.
 */
#include "mireth/framework/bytevectorstream.h"
#include "mireth/mpc/mpcfile.h"
#include "ape/apebytes.h"
#include "ape/apefiletests.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace Mireth;
using APEFileTest::le16;
using MirethTest::bytes;
using MirethTest::le32;

namespace {

// The 56-byte header of stream version 7.
struct SV7Header
{
  unsigned totalFrames = 1000;
  unsigned rateIndex = 0;
  bool gapless = false;
  unsigned lastFrameLength = 0;
  unsigned trackPeak = 0;
  // In hundredths of a decibel, negative values allowed; render() stores the low 16 bits, so -500
  // becomes 0xFE0C.
  int trackGain = 0;
  unsigned albumPeak = 0;
  int albumGain = 0;

  std::string render() const
  {
    // Bit 31 is the gapless flag and bits 30-20 hold the length of the last frame. Eleven bits
    // reach 2047, enough for a full frame of 1152 samples.
    const unsigned gaplessWord = (gapless ? 0x80000000U : 0) | ((lastFrameLength & 0x7FF) << 20);
    // All numbers are little-endian. The rate index starts at bit 16 of its word, and for track
    // and album alike the peak comes before the gain.
    std::string s = "MP+" + std::string(1, '\x07') + le32(totalFrames) + le32(rateIndex << 16 | 0x1234) +
                    le16(trackPeak) + le16(static_cast<unsigned>(trackGain) & 0xFFFF) +
                    le16(albumPeak) + le16(static_cast<unsigned>(albumGain) & 0xFFFF) +
                    le32(gaplessWord);
    // The fields take 24 bytes; zeros fill the header up to its full length.
    s.resize(56, '\0');
    return s;
  }
};

// An SV8 packet: key, the size (key, size bytes and data) in the variable-length form,
// then data. sizeBytes forces a longer size form; size overrides the computed size.
std::string packet(const std::string &key, const std::string &data, unsigned sizeBytes = 1,
                   long long size = -1)
{
  unsigned long long total = size >= 0 ? static_cast<unsigned long long>(size) : 0;
  if(size < 0) {
    // The size counts its own bytes: grow the form until it fits.
    for(;; ++sizeBytes) {
      // Each longer form adds a byte to the total, so the total is computed again in every round.
      // For 70000 bytes of data, one and two size bytes are too few (limits 128 and 16384), and
      // three give 2 + 3 + 70000 = 70005.
      total = 2 + sizeBytes + data.size();
      // Stopping at nine bytes keeps the shift below the 64 bits of the type.
      if(sizeBytes >= 9 || total < (1ULL << (7 * sizeBytes)))
        break;
    }
  }
  std::string encoded;
  // Writes groups of seven bits, highest first, with the top bit set on all but the last byte:
  // 70005 in three bytes is 84 A2 75 (hex). A forced sizeBytes that is larger than needed gives
  // leading groups of zero.
  for(unsigned i = sizeBytes; i-- > 0;)
    encoded += static_cast<char>(((total >> (7 * i)) & 0x7F) | (i ? 0x80 : 0));
  return key + encoded + data;
}

std::string varlen(unsigned long long value)
{
  // Starts with the lowest seven bits and puts the higher groups in front, each marked as
  // continued: 1000 = 7 x 128 + 104 becomes 87 68 (hex). A value of 0 still gives one byte.
  std::string out(1, static_cast<char>(value & 0x7F));
  for(value >>= 7; value; value >>= 7)
    out.insert(out.begin(), static_cast<char>(0x80 | (value & 0x7F)));
  return out;
}

std::string be16(unsigned value)
{
  return std::string{static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
}

// "SH": CRC, version 8, the sample count, the beginning silence, then the sample-rate
// index and the channels - 1.
std::string streamHeader(unsigned long long samples, unsigned long long silence = 0,
                         unsigned rateIndex = 0, unsigned channels = 2)
{
  // The rate index fills the top three bits of the last word, the channels - 1 the four bits from
  // bit 4 up. Index 1 with one channel gives 0x200B. The CRC is four zero bytes, and the reader
  // accepts that.
  return packet("SH", std::string(4, '\0') + "\x08" + varlen(samples) + varlen(silence) +
                        be16(rateIndex << 13 | ((channels - 1) << 4) | 0x0B));
}

// The first byte is the version of the packet; then the gain comes before the peak, the reverse of
// the version 7 header. The numbers are read back unconverted, so -1200 stays -1200.
std::string replayGain(int trackGain, int trackPeak, int albumGain, int albumPeak)
{
  auto s16 = [](int v) { return be16(static_cast<unsigned>(v) & 0xFFFF); };
  return packet("RG", "\x01" + s16(trackGain) + s16(trackPeak) + s16(albumGain) + s16(albumPeak));
}

struct Read
{
  // The order of the fields matters: the tables below and readStream() fill this struct by
  // position.
  int version, sampleRate, channels;
  unsigned sampleFrames;
  int lengthMs;
  int trackGain, trackPeak, albumGain, albumPeak;
};

Read readStream(const std::string &stream, long streamLength = 100000)
{
  ByteVectorStream s(bytes(stream));
  MPC::File file(&s, false);
  // Properties reads from the current position of the file, which opening it may have moved, so it
  // is set back to the magic at offset 0.
  file.seek(0);
  const MPC::Properties p(&file, streamLength);
  return {p.mpcVersion(), p.sampleRate(), p.channels(), p.sampleFrames(), p.lengthInMilliseconds(),
          p.trackGain(),  p.trackPeak(),  p.albumGain(), p.albumPeak()};
}

// The first argument holds the expected values, the second the values read; swapped, a failure
// would be reported the wrong way round.
void expectRead(const Read &e, const Read &a)
{
  EXPECT_EQ(e.version, a.version);
  EXPECT_EQ(e.sampleRate, a.sampleRate);
  EXPECT_EQ(e.channels, a.channels);
  EXPECT_EQ(e.sampleFrames, a.sampleFrames);
  EXPECT_EQ(e.lengthMs, a.lengthMs);
  EXPECT_EQ(e.trackGain, a.trackGain);
  EXPECT_EQ(e.trackPeak, a.trackPeak);
  EXPECT_EQ(e.albumGain, a.albumGain);
  EXPECT_EQ(e.albumPeak, a.albumPeak);
}

} // namespace

TEST(MPCProperties, ReadsStreamVersion7Headers)
{
  SV7Header plain;
  SV7Header gapless;
  gapless.gapless = true;
  gapless.lastFrameLength = 500;
  SV7Header at48k;
  at48k.rateIndex = 1;
  SV7Header gains;
  gains.trackGain = 1000;  // 10 dB
  gains.trackPeak = 10000;
  gains.albumGain = -500;
  gains.albumPeak = 1;
  SV7Header noFrames;
  noFrames.totalFrames = 0;
  SV7Header gaplessNoFrames = gapless;
  gaplessNoFrames.totalFrames = 0;
  SV7Header lastFrameLonger = gapless;
  // One full frame leaves 1 x 1152 - 1152 = 0 samples, the border case of the subtraction.
  lastFrameLonger.totalFrames = 1;
  lastFrameLonger.lastFrameLength = 1152;
  SV7Header manyFrames;
  manyFrames.totalFrames = 0xFFFFFFFF;
  SV7Header noRate;
  noRate.rateIndex = 3;

  // A plain header loses 576 samples: 1000 x 1152 - 576 = 1151424, or 26109 ms at 44100 Hz. A
  // gapless one loses the last-frame value instead: 1152000 - 500 = 1151500. A gain of 10 dB gives
  // 256 x (64.82 - 10) = 14034 and a peak of 10000 gives 256 x 80 = 20480; stored zeros stay 0.
  // The header cut to 16 bytes still yields its version, but nothing else.
  struct Case
  {
    const char *name;
    std::string header;
    Read expected;
  } cases[] = {
    {"1000 frames", plain.render(), {7, 44100, 2, 1151424, 26109, 0, 0, 0, 0}},
    {"gapless, last frame 500", gapless.render(), {7, 44100, 2, 1151500, 26111, 0, 0, 0, 0}},
    {"48000 Hz", at48k.render(), {7, 48000, 2, 1151424, 23988, 0, 0, 0, 0}},
    // 256 x (64.82 - dB) and 256 x 20 log10(peak), rounded.
    {"gains and peaks", gains.render(), {7, 44100, 2, 1151424, 26109, 14034, 20480, 17874, 0}},
    // The frame count does not exceed what is taken off: no length, and no wrap-around.
    {"no frames", noFrames.render(), {7, 44100, 2, 0, 0, 0, 0, 0, 0}},
    {"gapless, no frames", gaplessNoFrames.render(), {7, 44100, 2, 0, 0, 0, 0, 0, 0}},
    {"gapless, last frame full", lastFrameLonger.render(), {7, 44100, 2, 0, 0, 0, 0, 0, 0}},
    // (2^32 - 1) x 1152 samples in 64 bits.
    {"2^32 - 1 frames", manyFrames.render(),
     {7, 44100, 2, UINT_MAX, static_cast<int>((4294967295.0 * 1152 - 576) * 1000 / 44100 + 0.5), 0, 0, 0, 0}},
    {"sample rate 32000", noRate.render(), {7, 32000, 2, 1151424, 35982, 0, 0, 0, 0}},
    {"header cut short", plain.render().substr(0, 16), {7, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"version 6 behind MP+", "MP+\x06" + std::string(52, '\0'), {6, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"nothing", "", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    expectRead(c.expected, readStream(c.header));
  }
}

TEST(MPCProperties, ReadsOlderHeadersByTheirVersion)
{
  struct Case
  {
    // In version 4 the count sits in the upper half of the second word: read as 32 bits, that word
    // would give 100 x 65536 frames instead of 100.
    unsigned word0;
    std::string rest;
    int version, bitrate;
    unsigned totalFrames;
  } cases[] = {
    // Bit rate in bits 31-23, version in bits 20-11; the frame count is 16 bits wide
    // before version 5.
    {128u << 23 | 4u << 11, le16(0) + le16(100) + std::string(48, '\0'), 4, 128, 100},
    {160u << 23 | 5u << 11, le32(200) + std::string(48, '\0'), 5, 160, 200},
    {192u << 23 | 6u << 11, le32(0) + std::string(48, '\0'), 6, 192, 0},
    // Anything else is no Musepack header.
    {0, std::string(52, '\0'), 0, 0, 0},
    {128u << 23 | 9u << 11, le32(200) + std::string(48, '\0'), 0, 0, 0},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.version);
    // The bit rate is expected from the header word, not from the stream length of 100000 passed
    // here.
    const MPC::Properties p(bytes(le32(c.word0) + c.rest), 100000);
    EXPECT_EQ(c.version, p.mpcVersion());
    EXPECT_EQ(c.bitrate, p.bitrate());
    EXPECT_EQ(c.totalFrames, p.totalFrames());
    // The test for 0 frames prevents an unsigned wrap-around. 100 frames give 115200 - 576 =
    // 114624 samples, or 2599 ms.
    const unsigned samples = c.totalFrames ? c.totalFrames * 1152 - 576 : 0;
    EXPECT_EQ(samples, p.sampleFrames());
    // These headers carry no rate index: a recognised version means 44100 Hz, an unknown one such
    // as 9 leaves every field at 0.
    EXPECT_EQ(c.version ? 44100 : 0, p.sampleRate());
    EXPECT_EQ(samples ? static_cast<int>(samples * 1000.0 / 44100 + 0.5) : 0, p.lengthInMilliseconds());
  }
}

TEST(MPCProperties, WalksStreamVersion8Packets)
{
  // 441000 samples at 44100 Hz last exactly 10000 ms, the length in the cases that leave the rate
  // and the silence alone.
  const std::string sh = streamHeader(441000);
  const std::string rg = replayGain(-1200, 31000, -900, 32000);
  const std::string audio = packet("AP", std::string(40, 'a'));
  // SH and RG may come in either order with other packets around them, but an AP or SE packet ends
  // the walk, so an RG behind it is not read. The silence shortens only the length: 441000 samples
  // with 44100 of silence still count 441000 but last 9000 ms. An RG of version 2 is passed over,
  // and the SH behind it is still read.
  struct Case
  {
    const char *name;
    std::string packets;
    Read expected;
  } cases[] = {
    {"SH then RG: both read", sh + rg + audio + packet("SE", ""),
     {8, 44100, 2, 441000, 10000, -1200, 31000, -900, 32000}},
    {"RG then SH", rg + sh + audio, {8, 44100, 2, 441000, 10000, -1200, 31000, -900, 32000}},
    {"other packets before and between", packet("EI", "xxxx") + sh + packet("SO", "\x01") + rg,
     {8, 44100, 2, 441000, 10000, -1200, 31000, -900, 32000}},
    {"a large packet is skipped", packet("CT", std::string(70000, 'c')) + sh + rg,
     {8, 44100, 2, 441000, 10000, -1200, 31000, -900, 32000}},
    {"stream end before RG", sh + packet("SE", "") + rg, {8, 44100, 2, 441000, 10000, 0, 0, 0, 0}},
    {"audio before RG", sh + audio + rg, {8, 44100, 2, 441000, 10000, 0, 0, 0, 0}},
    {"48000 Hz mono", streamHeader(48000, 0, 1, 1), {8, 48000, 1, 48000, 1000, 0, 0, 0, 0}},
    {"beginning silence", streamHeader(441000, 44100), {8, 44100, 2, 441000, 9000, 0, 0, 0, 0}},
    // More silence than samples: no length, and no wrap-around.
    {"silence beyond the samples", streamHeader(1000, 5000), {8, 44100, 2, 1000, 0, 0, 0, 0, 0}},
    {"sample-rate index 4", streamHeader(441000, 0, 4), {8, 0, 2, 441000, 0, 0, 0, 0, 0}},
    {"2^40 samples", streamHeader(1ULL << 40, 0, 3),
     {8, 32000, 2, UINT_MAX, static_cast<int>(1099511627776.0 * 1000 / 32000 + 0.5), 0, 0, 0, 0}},
    {"RG of another version", packet("RG", "\x02" + std::string(8, '\x11')) + sh,
     {8, 44100, 2, 441000, 10000, 0, 0, 0, 0}},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    expectRead(c.expected, readStream("MPCK" + c.packets));
  }
}

TEST(MPCProperties, DamagedPacketsEndTheWalk)
{
  const std::string sh = streamHeader(441000);
  // Even the version is 0, although the stream begins with "MPCK": it is taken from the SH packet,
  // and that is not reached or not usable.
  const Read nothing = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The intact SH behind most of the damaged packets shows that the walk stops there rather than
  // picking up again. The smallest possible size is 3, two key bytes and one size byte, so 0 and 2
  // are both refused. A size of 2^27 needs the four-byte form and reaches past the end. An SH
  // without its last word keeps version 8 and 1000 samples, but without a rate there is no length.
  struct Case
  {
    const char *name;
    std::string packets;
    Read expected;
  } cases[] = {
    // A size that does not cover the key and the size bytes would step backwards.
    {"size 0", packet("XX", "", 1, 0) + sh, nothing},
    {"size 2", packet("XX", "", 1, 2) + sh, nothing},
    {"size beyond the end", packet("XX", "", 4, 1LL << 27) + sh, nothing},
    // A size of endless continuation bytes.
    {"size too long", "XX" + std::string(100, '\xFF') + sh, nothing},
    {"size cut short", "XX\x80", nothing},
    {"SH data too short", packet("SH", "\0\0\0\0\x08") + sh, nothing},
    {"SH cut short", sh.substr(0, 8), nothing},
    // A header ending right after the sample count keeps what it has.
    {"SH without the rate", packet("SH", std::string(4, '\0') + "\x08" + varlen(1000)),
     {8, 0, 0, 1000, 0, 0, 0, 0, 0}},
    {"RG too short", packet("RG", "\x01\0\0") + sh, nothing},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    expectRead(c.expected, readStream("MPCK" + c.packets));
  }
}

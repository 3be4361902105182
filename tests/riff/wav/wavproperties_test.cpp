/*
 * Checks the audio properties that a WAV file derives from its "fmt ", "fact" and "data" chunks.
 * Small builders put the chunks together from plain numbers, the file is opened from memory, and
 * expectProperties compares the getters with a row of expected values. A second table does the
 * same with files of other programs, where the values can be checked against real output. A last
 * test covers files opened without properties.
 */
#include "mireth/riff/wav/wavproperties.h"

#include "mireth/framework/bytevectorstream.h"
#include "mireth/riff/wav/wavfile.h"

#include "riff/riffbuilder.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

#include <string>

using namespace Mireth;
using namespace MirethTest;

namespace {

struct Expected
{
  int format;
  int channels;
  int sampleRate;
  int bitsPerSample;
  // Frames, not single samples: one frame holds a sample of each channel.
  unsigned sampleFrames;
  int lengthMs;
  int bitrate;
};

// The assertion leaves only this function when p is null, so the test goes on with its next case.
void expectProperties(const RIFF::WAV::Properties *p, const Expected &e)
{
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->format(), e.format);
  EXPECT_EQ(p->channels(), e.channels);
  EXPECT_EQ(p->sampleRate(), e.sampleRate);
  EXPECT_EQ(p->bitsPerSample(), e.bitsPerSample);
  EXPECT_EQ(p->sampleWidth(), e.bitsPerSample);
  EXPECT_EQ(p->sampleFrames(), e.sampleFrames);
  EXPECT_EQ(p->lengthInMilliseconds(), e.lengthMs);
  // Whole seconds are cut off, not rounded: 500 ms count as 0 seconds.
  EXPECT_EQ(p->lengthInSeconds(), e.lengthMs / 1000);
  EXPECT_EQ(p->length(), e.lengthMs / 1000);
  EXPECT_EQ(p->bitrate(), e.bitrate);
}

// The 16 bytes of a "fmt " chunk: format tag, channels, sample rate, byte rate, block
// align, bits per sample.
std::string fmt(unsigned format, unsigned channels, unsigned rate, unsigned byteRate, unsigned bits)
{
  // The block align uses whole bytes for each sample: 24-bit stereo gives 2 * 3 = 6, and 0xFFFF
  // bits give 8192, so 16384 bytes of data make 2 frames.
  return uint16Bytes(format, false) + uint16Bytes(channels, false) + uint32Bytes(rate, false) +
         uint32Bytes(byteRate, false) + uint16Bytes(channels * ((bits + 7) / 8), false) +
         uint16Bytes(bits, false);
}

// The 40-byte extensible form: cbSize 22, valid bits, channel mask and the sub-format
// GUID, whose first two bytes are the real format tag.
std::string extensible(unsigned subFormat, unsigned channels, unsigned rate, unsigned bits)
{
  // The parts add up to 16 + 2 + 2 + 4 + 2 + 14 = 40 bytes. Cut to 24 bytes, the chunk ends right
  // before the sub-format, so the real format is unknown and the tag 0xFFFE is reported as the
  // signed value -2.
  return fmt(0xFFFE, channels, rate, rate * channels * bits / 8, bits) + uint16Bytes(22, false) +
         uint16Bytes(bits, false) + uint32Bytes(3, false) + uint16Bytes(subFormat, false) +
         std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
}

// The frame count as stored by the writer, which compressed data needs because its size does not
// tell the number of frames.
std::string fact(unsigned frames)
{
  return chunk("fact", uint32Bytes(frames, false));
}

// Only the size matters for the properties, so the content is a single repeated byte.
std::string data(unsigned size)
{
  return chunk("data", std::string(size, '\x11'));
}

} // namespace

// For PCM the frames come from the data size: 28800 bytes at 6 bytes a frame are 4800 frames, or
// 100 ms at 48000 Hz. Float data prefers the count in "fact", and compressed data without it gives
// nothing but the format tag. The bit rate is the stream's bits divided by its milliseconds, so
// 16000 bytes in 2000 ms are 64.
TEST(WAVProperties, ComputesFromTheFormatChunk)
{
  const struct Case
  {
    const char *what;
    std::string body;
    Expected expected;
  } cases[] = {
    {"16-bit stereo PCM, one second", chunk("fmt ", fmt(1, 2, 44100, 176400, 16)) + data(176400),
     {1, 2, 44100, 16, 44100, 1000, 1411}},
    {"extensible with PCM sub-format", chunk("fmt ", extensible(1, 2, 48000, 24)) + data(28800),
     {1, 2, 48000, 24, 4800, 100, 2304}},
    {"extensible of 24 bytes", chunk("fmt ", extensible(1, 2, 48000, 24).substr(0, 24)) + data(28800),
     {-2, 0, 0, 0, 0, 0, 0}},
    {"compressed without fact", chunk("fmt ", fmt(85, 2, 44100, 16000, 0)) + data(16000),
     {85, 0, 0, 0, 0, 0, 0}},
    {"compressed with fact", chunk("fmt ", fmt(85, 2, 44100, 16000, 0)) + fact(88200) + data(16000),
     {85, 2, 44100, 0, 88200, 2000, 64}},
    {"float takes the frame count from fact", chunk("fmt ", fmt(3, 1, 8000, 32000, 32)) + fact(4000) + data(32000),
     {3, 1, 8000, 32, 4000, 500, 512}},
    {"float without fact counts the data", chunk("fmt ", fmt(3, 1, 8000, 32000, 32)) + data(32000),
     {3, 1, 8000, 32, 8000, 1000, 256}},
    // The pad byte is no sample, but the bit rate counts it with the stream.
    {"odd data size", chunk("fmt ", fmt(1, 1, 8000, 8000, 8)) + data(801),
     {1, 1, 8000, 8, 801, 100, 64}},
    {"no sample rate: the byte rate gives the length", chunk("fmt ", fmt(1, 1, 0, 16000, 16)) + data(8000),
     {1, 1, 0, 16, 4000, 500, 128}},
    // Widths of 0xFFF9 bits and more wrapped to 0 when computed in 16 bits.
    {"bits per sample 0xFFFF", chunk("fmt ", fmt(1, 1, 8000, 16000, 0xFFFF)) + data(16384),
     {1, 1, 8000, 0xFFFF, 2, 0, 524288}},
    {"no channels", chunk("fmt ", fmt(1, 0, 8000, 16000, 16)) + data(16000),
     {1, 0, 8000, 16, 0, 1000, 128}},
    {"no bits and no byte rate", chunk("fmt ", fmt(1, 2, 8000, 0, 0)) + data(16000),
     {1, 2, 8000, 0, 0, 0, 0}},
    {"a zero-size fmt", chunk("fmt ", "") + data(16000), {0, 0, 0, 0, 0, 0, 0}},
    {"a short fmt", chunk("fmt ", fmt(1, 2, 8000, 32000, 16).substr(0, 15)) + data(16000),
     {0, 0, 0, 0, 0, 0, 0}},
    {"no data chunk", chunk("fmt ", fmt(1, 2, 8000, 32000, 16)), {0, 0, 0, 0, 0, 0, 0}},
    {"no fmt chunk", data(16000), {0, 0, 0, 0, 0, 0, 0}},
    {"the first fmt and data chunks count", chunk("fmt ", fmt(1, 1, 8000, 16000, 16)) + data(1600) +
     chunk("fmt ", fmt(1, 2, 44100, 176400, 16)) + data(16),
     {1, 1, 8000, 16, 800, 100, 128}},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ByteVectorStream stream(bytes(riff(c.body)));
    // The file owns the properties, so they are compared while it is still in scope.
    const RIFF::WAV::File f(&stream);
    expectProperties(f.audioProperties(), c.expected);
  }
}

// The bit rates show rounding to the nearest number. The 8-bit file has 441 bytes and a pad byte,
// so 442 * 8 / 20 = 176.8 becomes 177; without the pad byte 176.4 would give 176.
TEST(WAVProperties, ReadsFilesOfIndependentWriters)
{
  const struct Case
  {
    const char *fixture;
    Expected expected;
  } cases[] = {
    {"ffmpeg-u8-mono-info.wav", {1, 1, 22050, 8, 441, 20, 177}},
    {"ffmpeg-s16-stereo-info.wav", {1, 2, 44100, 16, 882, 20, 1411}},
    {"ffmpeg-s16-mono-info-id3.wav", {1, 1, 8000, 16, 400, 50, 128}},
    {"ffmpeg-s24-stereo.wav", {1, 2, 44100, 24, 882, 20, 2117}},
    {"ffmpeg-s32-mono.wav", {1, 1, 48000, 32, 960, 20, 1536}},
    {"ffmpeg-f32-stereo.wav", {3, 2, 44100, 32, 882, 20, 2822}},
    {"sox-s16-stereo-id3.wav", {1, 2, 44100, 16, 882, 20, 1411}},
    {"sox-s24-stereo.wav", {1, 2, 44100, 24, 882, 20, 2117}},
    {"sox-f32-mono.wav", {3, 1, 44100, 32, 882, 20, 1411}},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.fixture);
    const RIFF::WAV::File f(dataPath(std::string("riff/") + c.fixture).c_str());
    EXPECT_TRUE(f.isValid());
    expectProperties(f.audioProperties(), c.expected);
  }
}

TEST(WAVProperties, AreOnlyReadWhenAskedFor)
{
  // The second argument turns off the reading of properties, and the getter then returns null
  // rather than an object full of zeros.
  const RIFF::WAV::File f(dataPath("riff/sox-s16-stereo-id3.wav").c_str(), false);
  EXPECT_EQ(f.audioProperties(), nullptr);
  // Built directly from four bytes, fewer than a format chunk needs, the object must still have
  // defined values.
  const RIFF::WAV::Properties empty(ByteVector("data"), 7, AudioProperties::Fast);
  EXPECT_EQ(empty.sampleRate(), 0);
}

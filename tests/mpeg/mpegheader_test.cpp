/*
 * Checks how a four-byte MPEG audio frame header is decoded, refused, confirmed and copied. The
 * tests write headers as raw bytes, and headerOf() puts them at the start of an in-memory file.
 * With checkLength false the four bytes are judged alone; with true, a matching header must also
 * follow where the frame ends.
 */
#include "mireth/mpeg/mpegheader.h"

#include <gtest/gtest.h>

#include "framework/testfile.h"
#include "mpeg/mpegbytes.h"

using namespace Mireth;
using namespace MirethTest;
using namespace std::string_literals;

namespace {

// The file is destroyed on return, so callers can check only what the header took from it while it
// was built.
MPEG::Header headerOf(const std::string &data, bool checkLength)
{
  MemoryFile file(toBytes(data));
  return MPEG::Header(&file, 0, checkLength);
}

} // namespace

TEST(MpegHeader, DecodesFields)
{
  const struct {
    const char *name;
    // The s suffix on the rows keeps zero bytes in the header; a plain literal would end at the
    // first one.
    std::string header;
    MPEG::Header::Version version;
    int layer, bitrate, sampleRate, frameLength, samplesPerFrame;
    MPEG::Header::ChannelMode mode;
    bool protection, padded;
  } cases[] = {
    { "MPEG-1 Layer III 128k", "\xFF\xFB\x90\x64"s, MPEG::Header::Version1, 3, 128, 44100, 417,
      1152, MPEG::Header::JointStereo, false, false },
    { "padded", "\xFF\xFB\x92\x64"s, MPEG::Header::Version1, 3, 128, 44100, 418, 1152,
      MPEG::Header::JointStereo, false, true },
    { "MPEG-2 Layer III 64k mono", "\xFF\xF3\x80\xC4"s, MPEG::Header::Version2, 3, 64, 22050, 208,
      576, MPEG::Header::SingleChannel, false, false },
    { "MPEG 2.5 Layer III 32k, CRC", "\xFF\xE2\x44\x00"s, MPEG::Header::Version2_5, 3, 32, 12000,
      192, 576, MPEG::Header::Stereo, true, false },
    { "MPEG-1 Layer II 192k, dual channel", "\xFF\xFD\xA4\x80"s, MPEG::Header::Version1, 2, 192,
      48000, 576, 1152, MPEG::Header::DualChannel, false, false },
    { "MPEG-1 Layer I 32k with CRC", "\xFF\xFE\x10\x00"s, MPEG::Header::Version1, 1, 32, 44100, 32,
      384, MPEG::Header::Stereo, true, false },
    { "MPEG-1 Layer I 32k padded", "\xFF\xFE\x12\x00"s, MPEG::Header::Version1, 1, 32, 44100, 36,
      384, MPEG::Header::Stereo, true, true },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const MPEG::Header h = headerOf(c.header, false);
    EXPECT_TRUE(h.isValid());
    EXPECT_EQ(h.version(), c.version);
    EXPECT_EQ(h.layer(), c.layer);
    EXPECT_EQ(h.bitrate(), c.bitrate);
    EXPECT_EQ(h.sampleRate(), c.sampleRate);
    EXPECT_EQ(h.frameLength(), c.frameLength);
    EXPECT_EQ(h.samplesPerFrame(), c.samplesPerFrame);
    EXPECT_EQ(h.channelMode(), c.mode);
    EXPECT_EQ(h.protectionEnabled(), c.protection);
    EXPECT_EQ(h.isPadded(), c.padded);
  }

  const MPEG::Header flags = headerOf("\xFF\xFB\x90\x0C"s, false);
  EXPECT_TRUE(flags.isCopyrighted());
  EXPECT_TRUE(flags.isOriginal());
}

TEST(MpegHeader, RefusesInvalidHeaders)
{
  const struct {
    const char *name;
    std::string header;
  } cases[] = {
    { "second byte 0xFF", "\xFF\xFF\x90\x64"s },
    { "no sync", "\xFE\xFB\x90\x64"s },
    { "sync bits missing", "\xFF\xDB\x90\x64"s },
    { "reserved version", "\xFF\xEB\x90\x64"s },
    { "reserved layer", "\xFF\xF9\x90\x64"s },
    { "free-format bit rate", "\xFF\xFB\x00\x64"s },
    { "bit-rate index 15", "\xFF\xFB\xF0\x64"s },
    { "sample-rate index 3", "\xFF\xFB\x9C\x64"s },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(headerOf(frame(c.header, 500), false).isValid());
  }

  EXPECT_FALSE(headerOf("\xFF\xFB\x90"s, false).isValid());

  // A header built from bytes instead of a file is invalid even for good bytes, and these getters
  // return 0.
  const MPEG::Header fromBytes(toBytes(mpeg1Layer3));
  EXPECT_FALSE(fromBytes.isValid());
  EXPECT_EQ(fromBytes.bitrate(), 0);
  EXPECT_EQ(fromBytes.frameLength(), 0);
  EXPECT_EQ(fromBytes.layer(), 0);
}

// The next header must keep sync, version, layer and sample rate, while protection, bit rate,
// padding and channel mode may change between frames. All four of its bytes must be there, so a
// last frame with nothing behind it fails too.
TEST(MpegHeader, ConfirmsByTheNextFrame)
{
  const struct {
    const char *name;
    std::string next;
    bool valid;
  } cases[] = {
    { "same header", mpeg1Layer3, true },
    { "other protection, bit rate and padding", "\xFE\xFA\xA2\x00"s, false },
    { "other protection bit", "\xFF\xFA\x90\x64"s, true },
    { "other bit rate and padding", "\xFF\xFB\xA2\x64"s, true },
    { "other channel mode", "\xFF\xFB\x90\xC4"s, true },
    { "other sample rate", "\xFF\xFB\x94\x64"s, false },
    { "other layer", "\xFF\xFD\x90\x64"s, false },
    { "other version", "\xFF\xF3\x90\x64"s, false },
    { "three bytes left", "\xFF\xFB\x90"s, false },
    { "nothing left", "", false },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string data = frame(mpeg1Layer3, mpeg1Layer3Length) + c.next;
    EXPECT_EQ(headerOf(data, true).isValid(), c.valid);
    EXPECT_TRUE(headerOf(data, false).isValid());
  }
}

TEST(MpegHeader, CopiesShareTheRecord)
{
  MPEG::Header a = headerOf(mpeg1Layer3, false);
  MPEG::Header b(toBytes(""));
  b = a;
  // Self-assignment must leave b usable, since c is copied from it next.
  b = b;
  const MPEG::Header c(b);
  EXPECT_TRUE(c.isValid());
  EXPECT_EQ(c.frameLength(), 417);
}

/*
 * Checks the length, bit rate and channel data that MPEG::Properties derives from streams built in
 * memory. measure() opens such a stream and reduces the result to plain values, which the table
 * test compares for three read styles. Streams with a usable summary block take their figures from
 * its counts; the others are reckoned from the bit rate and the bytes of audio. The second test
 * varies only the mode byte and asks the file for its properties.
 */
#include "mireth/mpeg/mpegproperties.h"

#include <climits>

#include <gtest/gtest.h>

#include "mireth/framework/bytevectorstream.h"
#include "mireth/mpeg/mpegfile.h"
#include "mireth/mpeg/xingheader.h"
#include "mpeg/mpegbytes.h"

using namespace Mireth;
using namespace MirethTest;

namespace {

// Holds copied values because the properties, file and stream behind them end with measure(); xing
// records only whether a summary header was there.
struct Measured {
  int length, bitrate, sampleRate, channels;
  bool xing;
};

Measured measure(const std::string &data, AudioProperties::ReadStyle style = AudioProperties::Average)
{
  ByteVectorStream stream(toBytes(data));
  MPEG::File file(&stream, nullptr, false);
  const MPEG::Properties p(&file, style);
  return { p.lengthInMilliseconds(), p.bitrate(), p.sampleRate(), p.channels(),
           p.xingHeader() != nullptr };
}

// A first frame that carries a summary block behind 32 bytes of side information.
std::string summaryFrame(const std::string &block)
{
  return frame(mpeg1Layer3, mpeg1Layer3Length, std::string(32, '\0') + block);
}

} // namespace

// The counted length is 1000 * 1152 / 44100 s = 26122 ms, and 4000000 * 8 / 26122 gives 1225
// kbit/s. Xing without frames falls back to the constant rate: 4 frames of 417 bytes are 1668
// bytes, or 104 ms at 128 kbit/s. The clamped case expects bit rate 0, so the rate must come from
// the full length: INT_MAX ms would give about 16.
TEST(MpegProperties, LengthAndBitrate)
{
  const std::string tail = frames(3);
  const struct {
    const char *name;
    std::string data;
    Measured expected;
  } cases[] = {
    { "no frame", std::string(5000, '\0'), { 0, 0, 0, 0, false } },
    // 120 frames of 417 bytes: 50040 bytes at 128 kbit/s.
    { "constant bit rate", frames(120), { 3128, 128, 44100, 2, false } },
    { "constant bit rate behind junk", std::string(100, 'j') + frames(120),
      { 3128, 128, 44100, 2, false } },
    { "Xing", summaryFrame(xingBlock(1000, 4000000)) + tail, { 26122, 1225, 44100, 2, true } },
    { "Info", summaryFrame(xingBlock(1000, 4000000, "Info")) + tail,
      { 26122, 1225, 44100, 2, true } },
    { "VBRI", summaryFrame(vbriBlock(1000, 4000000)) + tail, { 26122, 1225, 44100, 2, true } },
    { "Xing without frames: constant bit rate", summaryFrame(xingBlock(0, 4000000)) + tail,
      { 104, 128, 44100, 2, false } },
    // 2^32 - 1 frames of 26 ms do not fit an int: clamped.
    { "counts at the top of the range", summaryFrame(xingBlock(0xFFFFFFFF, 0xFFFFFFFF)) + tail,
      { INT_MAX, 0, 44100, 2, true } },
    { "MPEG-2 mono", frames(50, mpeg2Layer3Mono, mpeg2Layer3MonoLength),
      { 1300, 64, 22050, 1, false } },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    for(auto style : { AudioProperties::Fast, AudioProperties::Average, AudioProperties::Accurate }) {
      const Measured m = measure(c.data, style);
      EXPECT_EQ(m.length, c.expected.length);
      EXPECT_EQ(m.bitrate, c.expected.bitrate);
      EXPECT_EQ(m.sampleRate, c.expected.sampleRate);
      EXPECT_EQ(m.channels, c.expected.channels);
      EXPECT_EQ(m.xing, c.expected.xing);
    }
  }
}

TEST(MpegProperties, ChannelModesAndFlags)
{
  const struct {
    // The top two bits pick the channel mode, and 0x04 is the original flag, which is why
    // isOriginal() holds in each row.
    unsigned char modeByte;
    int channels;
    MPEG::Header::ChannelMode mode;
  } cases[] = {
    { 0x04, 2, MPEG::Header::Stereo },
    { 0x44, 2, MPEG::Header::JointStereo },
    { 0x84, 2, MPEG::Header::DualChannel },
    { 0xC4, 1, MPEG::Header::SingleChannel },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(static_cast<int>(c.modeByte));
    std::string header = mpeg1Layer3;
    header[3] = static_cast<char>(c.modeByte);
    ByteVectorStream stream(toBytes(frames(4, header)));
    MPEG::File file(&stream, nullptr, true);
    const MPEG::Properties *p = file.audioProperties();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->channels(), c.channels);
    EXPECT_EQ(p->channelMode(), c.mode);
    EXPECT_TRUE(p->isOriginal());
    EXPECT_FALSE(p->isCopyrighted());
    EXPECT_FALSE(p->protectionEnabled());
    EXPECT_EQ(p->layer(), 3);
    EXPECT_EQ(p->version(), MPEG::Header::Version1);
    EXPECT_EQ(p->length(), p->lengthInSeconds());
  }
}

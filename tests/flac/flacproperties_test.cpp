/*
 * Feeds hand-built STREAMINFO bodies and stream lengths to FLAC::Properties and checks the decoded
 * values, the derived length and bitrate, and the signature. The table covers rounding, clamping,
 * zero divisors and short bodies; one loop runs the same checks on each row.
 */
#include "mireth/flac/flacproperties.h"

#include "flac/flactestfiles.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Mireth;
using namespace FlacTest;

TEST(FlacProperties, DecodesStreamInfo)
{
  struct Case {
    const char *what;
    ByteVector streamInfo;
    long streamLength;
    int sampleRate, channels, bits;
    unsigned long long samples;
    int length, bitrate;
  };
  // Lengths are rounded: 12345 samples at 44100 Hz last 279.93 ms, so 280, and 9164 bytes * 8 /
  // 280 ms gives 262 kb/s. Results beyond int become INT_MAX. One sample at 655350 Hz rounds to 0
  // ms yet has a huge bitrate, so the bitrate cannot come from the rounded length.
  const Case cases[] = {
    {"10 s at 44.1 kHz", streamInfo(44100, 2, 16, 441000), 5000000, 44100, 2, 16, 441000, 10000, 4000},
    {"a length rounded to the millisecond", streamInfo(44100, 1, 24, 12345), 9164, 44100, 1, 24, 12345, 280, 262},
    {"a sample count of 36 bits", streamInfo(96000, 8, 32, 0xF00000000ULL), 0, 96000, 8, 32, 0xF00000000ULL, 671088640, 0},
    {"a length past the range of int", streamInfo(1, 1, 8, 0xFFFFFFFFFULL), 100, 1, 1, 8, 0xFFFFFFFFFULL, INT_MAX, 0},
    {"an unknown sample count", streamInfo(48000, 2, 16, 0), 100000, 48000, 2, 16, 0, 0, 0},
    {"no sample rate", streamInfo(0, 2, 16, 1000), 100000, 0, 2, 16, 1000, 0, 0},
    {"one sample at a high rate", streamInfo(655350, 1, 4, 1), 1000000, 655350, 1, 4, 1, 0, INT_MAX},
    {"a stream length below 0", streamInfo(44100, 2, 16, 44100), -500, 44100, 2, 16, 44100, 1000, 0},
    {"18 bytes", streamInfo(8000, 1, 8, 8000, 18), 1000, 8000, 1, 8, 8000, 1000, 8},
    {"17 bytes", streamInfo(8000, 1, 8, 8000, 17), 1000, 0, 0, 0, 0, 0, 0},
    {"nothing", ByteVector(), 1000, 0, 0, 0, 0, 0, 0},
  };
  for(const Case &c : cases) {
    const FLAC::Properties p(c.streamInfo, c.streamLength);
    EXPECT_EQ(c.sampleRate, p.sampleRate()) << c.what;
    EXPECT_EQ(c.channels, p.channels()) << c.what;
    EXPECT_EQ(c.bits, p.bitsPerSample()) << c.what;
    EXPECT_EQ(c.samples, p.sampleFrames()) << c.what;
    EXPECT_EQ(c.length, p.lengthInMilliseconds()) << c.what;
    EXPECT_EQ(c.length / 1000, p.lengthInSeconds()) << c.what;
    EXPECT_EQ(c.length / 1000, p.length()) << c.what;
    EXPECT_EQ(c.bitrate, p.bitrate()) << c.what;
    // The signature takes bytes 18 to 33. A body of 18 bytes therefore still gives the numbers,
    // but an empty signature.
    EXPECT_EQ(c.streamInfo.size() >= 34 ? c.streamInfo.mid(18, 16) : ByteVector(), p.signature()) << c.what;
  }

  // The cast selects the constructor that takes a file; a null file leaves the values at 0.
  const FLAC::Properties unread(static_cast<FLAC::File *>(nullptr));
  EXPECT_EQ(0, unread.sampleRate());
  EXPECT_EQ(0, unread.lengthInMilliseconds());
}

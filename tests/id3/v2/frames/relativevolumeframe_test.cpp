/*
 * Checks the RVA2 frame, which holds an adjustment and a peak for each channel after an
 * identification string. Adjustments are stored as 16-bit steps of 1/512 dB, so the tests look at
 * both the step count and the decibels. Reading, clamping and building are tested separately, and
 * whole rendered frames show the order and width of the fields.
 */
#include "mireth/id3/v2/frames/relativevolumeframe.h"

#include "tests/id3/v2/frames/framebytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace FrameBytes;
using Mireth::List;
using Mireth::ID3v2::RelativeVolumeFrame;

TEST(RelativeVolumeFrame, ReadsEveryChannel)
{
  // Front left: +2 dB, 16-bit peak. Master: -0.5 dB, no peak. Written in type order.
  const ByteVector master = bytes(raw("\x01\xFF\x00\x00"));
  // Type 3, adjustment 0x0400 = 1024 steps, 1024 / 512 = 2 dB, then 0x10 = 16 peak bits, which
  // take two bytes.
  const ByteVector frontLeft = bytes(raw("\x03\x04\x00\x10\xAB\xCD"));
  const RelativeVolumeFrame f(frame("RVA2", bytes(raw("track\0")) + frontLeft + master));
  EXPECT_EQ(String("track"), f.identification());
  EXPECT_EQ(List<RelativeVolumeFrame::ChannelType>(
              { RelativeVolumeFrame::MasterVolume, RelativeVolumeFrame::FrontLeft }),
            f.channels());
  EXPECT_EQ(1024, f.volumeAdjustmentIndex(RelativeVolumeFrame::FrontLeft));
  EXPECT_FLOAT_EQ(2.0f, f.volumeAdjustment(RelativeVolumeFrame::FrontLeft));
  EXPECT_EQ(16, f.peakVolume(RelativeVolumeFrame::FrontLeft).bitsRepresentingPeak);
  EXPECT_EQ(bytes("\xAB\xCD"), f.peakVolume(RelativeVolumeFrame::FrontLeft).peakVolume);
  EXPECT_FLOAT_EQ(-0.5f, f.volumeAdjustment());
  EXPECT_EQ(ByteVector(), f.peakVolume().peakVolume);
  EXPECT_EQ(frame("RVA2", bytes(raw("track\0")) + master + frontLeft), f.render());

  // Absent channels read as zero and are not added by reading.
  EXPECT_EQ(0, f.volumeAdjustmentIndex(RelativeVolumeFrame::Subwoofer));
  EXPECT_EQ(0, f.peakVolume(RelativeVolumeFrame::Subwoofer).bitsRepresentingPeak);
  EXPECT_EQ(2u, f.channels().size());

  // A peak cut short by the end of the frame keeps the bytes present.
  const RelativeVolumeFrame cut(frame("RVA2", bytes(raw("\0\x02\0\x01\x18\xAA"))));
  // The peak claims 0x18 = 24 bits, three bytes, but only 0xAA is left.
  EXPECT_EQ(bytes("\xAA"), cut.peakVolume(RelativeVolumeFrame::FrontRight).peakVolume);
}

TEST(RelativeVolumeFrame, ClampsAdjustmentsToSixteenBits)
{
  // Decibels times 512, cut towards zero: 63.99 gives 32762.88 and so 32762. 64 dB would be 32768,
  // one above the largest short, and becomes 32767, while -64 dB is exactly -32768 and fits. NaN
  // has no place in the range and gives 0.
  const struct
  {
    float decibels;
    short index;
  } cases[] = {
    { -0.5f, -256 },
    { 0.001f, 0 },
    { -0.001f, 0 },
    { 63.99f, 32762 },
    { 64.0f, 32767 },
    { 1e9f, 32767 },
    { -64.0f, -32768 },
    { -1e9f, -32768 },
    { std::numeric_limits<float>::infinity(), 32767 },
    { std::nanf(""), 0 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.decibels);
    RelativeVolumeFrame f;
    f.setVolumeAdjustment(c.decibels, RelativeVolumeFrame::BackCentre);
    EXPECT_EQ(c.index, f.volumeAdjustmentIndex(RelativeVolumeFrame::BackCentre));
  }
}

TEST(RelativeVolumeFrame, BuildsAFrame)
{
  RelativeVolumeFrame f;
  f.setIdentification("album");
  // Without a channel argument the master volume is meant; -2 is written as 0xFF 0xFE.
  f.setVolumeAdjustmentIndex(-2);
  RelativeVolumeFrame::PeakVolume peak;
  peak.bitsRepresentingPeak = 8;
  peak.peakVolume = ByteVector(1, 0x7F);
  f.setPeakVolume(peak, RelativeVolumeFrame::Subwoofer);
  // This does not choose a channel for later calls: channelType() still gives the master volume,
  // so a channel has to be passed to each accessor.
  f.setChannelType(RelativeVolumeFrame::Subwoofer);
  EXPECT_EQ(RelativeVolumeFrame::MasterVolume, f.channelType());
  // The subwoofer exists only through its peak, so its adjustment is written as zero.
  EXPECT_EQ(frame("RVA2", bytes(raw("album\0\x01\xFF\xFE\0\x08\0\0\x08\x7F"))), f.render());
  EXPECT_EQ(String("album"), f.toString());
}

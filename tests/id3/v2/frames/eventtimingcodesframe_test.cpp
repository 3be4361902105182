/*
 * Checks that the event list of an ETCO frame is read from bytes and written back, and that a
 * frame filled through its setters gives the same layout.
 */
#include "mireth/id3/v2/frames/eventtimingcodesframe.h"

#include "tests/id3/v2/frames/framebytes.h"

#include <gtest/gtest.h>

#include <string>

using namespace FrameBytes;
using Mireth::ID3v2::EventTimingCodesFrame;

TEST(EventTimingCodesFrame, ReadsWholeEvents)
{
  // The first byte is the timestamp format, then each event takes five bytes: type 0x01 at 0x03E8
  // = 1000, type 0xFE at 0x07D0 = 2000.
  const ByteVector events = bytes(raw("\x02\x01\0\0\x03\xE8\xFE\0\0\x07\xD0"));
  // Two further bytes are too few for an event, so they are dropped on reading and render() does
  // not bring them back.
  const EventTimingCodesFrame f(frame("ETCO", events + bytes("\x05\x06")));
  EXPECT_EQ(EventTimingCodesFrame::Milliseconds, f.timestampFormat());
  const EventTimingCodesFrame::SynchedEventList list = f.synchedEvents();
  ASSERT_EQ(2u, list.size());
  EXPECT_EQ(EventTimingCodesFrame::EndOfInitialSilence, list[0].type);
  EXPECT_EQ(1000u, list[0].time);
  EXPECT_EQ(EventTimingCodesFrame::AudioFileEnds, list[1].type);
  EXPECT_EQ(2000u, list[1].time);
  EXPECT_EQ(frame("ETCO", events), f.render());
}

TEST(EventTimingCodesFrame, BuildsAFrame)
{
  EventTimingCodesFrame f;
  EXPECT_EQ(frame("ETCO", ByteVector(1, 2)), f.render());
  f.setTimestampFormat(EventTimingCodesFrame::MpegFrames);
  f.setSynchedEvents({ EventTimingCodesFrame::SynchedEvent(5, EventTimingCodesFrame::Profanity) });
  EXPECT_EQ(frame("ETCO", bytes(raw("\x01\x15\0\0\0\x05"))), f.render());

  // Empty data keeps what the frame holds.
  f.setData(frame("ETCO", ByteVector()));
  EXPECT_EQ(1u, f.synchedEvents().size());
}

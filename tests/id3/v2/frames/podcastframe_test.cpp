/*
 * Checks two frames that hand their field data back unchanged: PCST, which starts as four zero
 * bytes, and a frame with an ID that has no class of its own here.
 */
#include "mireth/id3/v2/frames/podcastframe.h"
#include "mireth/id3/v2/frames/unknownframe.h"

#include "tests/id3/v2/frames/framebytes.h"

#include <gtest/gtest.h>

#include <string>

using namespace FrameBytes;
using Mireth::PropertyMap;
using Mireth::StringList;
using Mireth::ID3v2::PodcastFrame;
using Mireth::ID3v2::UnknownFrame;

TEST(PodcastFrame, WritesFourZeroBytesAndKeepsWhatItRead)
{
  PodcastFrame f;
  EXPECT_EQ(frame("PCST", ByteVector(4, 0)), f.render());
  EXPECT_EQ(String(""), f.toString());

  PropertyMap expected;
  expected.insert("PODCAST", StringList());
  EXPECT_EQ(expected, f.asProperties());
  // The key is present although its list is empty, which sets it apart from a missing key.
  EXPECT_TRUE(f.asProperties().contains("PODCAST"));

  f.setData(frame("PCST", bytes(raw("\0\0\0\x01"))));
  EXPECT_EQ(frame("PCST", bytes(raw("\0\0\0\x01"))), f.render());
}

TEST(UnknownFrame, KeepsItsFieldData)
{
  // Zero bytes at both ends show that none are trimmed.
  const ByteVector fields = bytes(raw("\0\x01\x02\0"));
  const UnknownFrame f(frame("XYZW", fields));
  EXPECT_EQ(ByteVector("XYZW"), f.frameID());
  EXPECT_EQ(fields, f.data());
  EXPECT_EQ(frame("XYZW", fields), f.render());
  EXPECT_EQ(String(""), f.toString());
}

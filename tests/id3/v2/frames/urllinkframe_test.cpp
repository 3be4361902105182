/*
 * Checks that a URL link frame, whose fields are the bare URL without an encoding byte, reads,
 * renders and changes its URL and reports it under the key of its frame ID.
 */
#include "mireth/id3/v2/frames/urllinkframe.h"

#include "tests/id3/v2/frames/framebytes.h"

#include <gtest/gtest.h>

#include <string>

using namespace FrameBytes;
using Mireth::PropertyMap;
using Mireth::StringList;
using Mireth::ID3v2::UrlLinkFrame;

TEST(UrlLinkFrame, ReadsAndWritesTheUrl)
{
  const UrlLinkFrame f(frame("WOAR", ByteVector("http://a.example/")));
  EXPECT_EQ(String("http://a.example/"), f.url());
  EXPECT_EQ(String("http://a.example/"), f.toString());
  EXPECT_EQ(frame("WOAR", ByteVector("http://a.example/")), f.render());

  // A terminator some writers add is not part of the URL.
  EXPECT_EQ(String("x"), UrlLinkFrame(frame("WOAF", bytes(raw("x\0")))).url());

  UrlLinkFrame empty(ByteVector("WPUB"));
  EXPECT_EQ(ByteVector("WPUB"), empty.frameID());
  EXPECT_EQ(String(""), empty.url());
  // setText and setUrl change the same value; a URL frame has no other text.
  empty.setText("u");
  EXPECT_EQ(String("u"), empty.url());
}

TEST(UrlLinkFrame, ReportsTheUrlUnderTheKeyOfItsID)
{
  UrlLinkFrame woar(ByteVector("WOAR"));
  woar.setUrl("x");
  PropertyMap expected;
  expected.insert("ARTISTWEBPAGE", StringList("x"));
  EXPECT_EQ(expected, woar.asProperties());

  // An ID without a key gives no property, and the ID itself goes into the unsupported data.
  UrlLinkFrame unknown(ByteVector("WXYZ"));
  unknown.setUrl("x");
  EXPECT_TRUE(unknown.asProperties().isEmpty());
  EXPECT_EQ(StringList("WXYZ"), unknown.asProperties().unsupportedData());
}

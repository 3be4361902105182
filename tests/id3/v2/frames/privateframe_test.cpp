/*
 * Checks that a PRIV frame splits its fields at the first zero byte into owner and data.
 */
#include "mireth/id3/v2/frames/privateframe.h"

#include "tests/id3/v2/frames/framebytes.h"

#include <gtest/gtest.h>

#include <string>

using namespace FrameBytes;
using Mireth::ID3v2::PrivateFrame;

TEST(PrivateFrame, ReadsOwnerAndData)
{
  const ByteVector fields = bytes(raw("abc\0\x01\x02"));
  const PrivateFrame f(frame("PRIV", fields));
  EXPECT_EQ(String("abc"), f.owner());
  EXPECT_EQ(bytes("\x01\x02"), f.data());
  EXPECT_EQ(String("abc"), f.toString());
  EXPECT_EQ(frame("PRIV", fields), f.render());

  // Without a zero byte the bytes are both owner and data.
  const PrivateFrame unterminated(frame("PRIV", ByteVector("abc")));
  EXPECT_EQ(String("abc"), unterminated.owner());
  EXPECT_EQ(ByteVector("abc"), unterminated.data());

  PrivateFrame kept;
  kept.setOwner("o");
  kept.setData(ByteVector("d"));
  // PrivateFrame's own setData() sets only the data field, so parsing a whole frame needs the
  // qualified call. A single byte of fields is too short and changes neither value.
  kept.Frame::setData(frame("PRIV", ByteVector("x")));
  EXPECT_EQ(String("o"), kept.owner());
  EXPECT_EQ(ByteVector("d"), kept.data());
}

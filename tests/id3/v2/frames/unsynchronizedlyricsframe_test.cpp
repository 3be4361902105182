#include "mireth/id3/v2/frames/unsynchronizedlyricsframe.h"

#include "tests/id3/v2/frames/framebytes.h"

#include <gtest/gtest.h>

#include <string>

using namespace FrameBytes;
using Mireth::ID3v2::UnsynchronizedLyricsFrame;

// The fields are those of the comment frame and are read by the same code; these tests
// cover what differs.
TEST(UnsynchronizedLyricsFrame, ReadsAndWritesLyrics)
{
  const ByteVector fields = bytes(raw("\x01" "deu\xFF\xFE" "d\0\0\0\xFF\xFE" "l\0a\0"));
  const UnsynchronizedLyricsFrame f(frame("USLT", fields));
  EXPECT_EQ(ByteVector("deu"), f.language());
  EXPECT_EQ(String("d"), f.description());
  EXPECT_EQ(String("la"), f.text());
  EXPECT_EQ(frame("USLT", fields), f.render());

  // Lyrics that end right after the delimiter keep their description.
  const UnsynchronizedLyricsFrame empty(frame("USLT", bytes(raw("\0engverse\0"))));
  EXPECT_EQ(String("verse"), empty.description());
  EXPECT_EQ(String(""), empty.text());

  const UnsynchronizedLyricsFrame made(String::UTF8);
  EXPECT_EQ(ByteVector("USLT"), made.frameID());
  EXPECT_EQ(String::UTF8, made.textEncoding());
}

/*
 * Checks that a unique file identifier frame splits its fields into owner and identifier, renders
 * them unchanged and yields a property just for the MusicBrainz owner.
 */
#include "mireth/id3/v2/frames/uniquefileidentifierframe.h"

#include "tests/id3/v2/frames/framebytes.h"

#include <gtest/gtest.h>

#include <string>

using namespace FrameBytes;
using Mireth::PropertyMap;
using Mireth::StringList;
using Mireth::ID3v2::UniqueFileIdentifierFrame;

TEST(UniqueFileIdentifierFrame, ReadsOwnerAndIdentifier)
{
  // The first zero byte ends the owner. The identifier is binary and runs to the end of the frame,
  // so the zero between 1 and 2 belongs to it.
  const ByteVector fields = bytes(raw("http://x/\0\x01\0\x02"));
  const UniqueFileIdentifierFrame f(frame("UFID", fields));
  EXPECT_EQ(String("http://x/"), f.owner());
  EXPECT_EQ(bytes(raw("\x01\0\x02")), f.identifier());
  EXPECT_EQ(frame("UFID", fields), f.render());
  EXPECT_EQ(String(""), f.toString());

  // Without a terminator the owner is empty and every byte is the identifier.
  const UniqueFileIdentifierFrame unterminated(frame("UFID", ByteVector("abc")));
  EXPECT_EQ(String(""), unterminated.owner());
  EXPECT_EQ(ByteVector("abc"), unterminated.identifier());
}

TEST(UniqueFileIdentifierFrame, ReportsTheMusicBrainzTrackId)
{
  const UniqueFileIdentifierFrame musicBrainz("http://musicbrainz.org", ByteVector("123-abc"));
  EXPECT_EQ(ByteVector("UFID"), musicBrainz.frameID());
  PropertyMap expected;
  expected.insert("MUSICBRAINZ_TRACKID", StringList("123-abc"));
  EXPECT_EQ(expected, musicBrainz.asProperties());

  const UniqueFileIdentifierFrame other("http://x/", ByteVector("1"));
  EXPECT_TRUE(other.asProperties().isEmpty());
  // For other owners the unsupported entry is the frame ID, a slash and the owner, which tells
  // several UFID frames apart.
  EXPECT_EQ(StringList("UFID/http://x/"), other.asProperties().unsupportedData());
}

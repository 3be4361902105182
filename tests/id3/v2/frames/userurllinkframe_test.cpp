/*
 * Checks the WXXX frame, an encoding byte, a delimited description and then the URL, through round
 * trips, a misleading zero pair and data that is too short.
 */
#include "mireth/id3/v2/frames/userurllinkframe.h"

#include "tests/id3/v2/frames/framebytes.h"

#include <gtest/gtest.h>

#include <string>

using namespace FrameBytes;
using Mireth::ID3v2::UserUrlLinkFrame;

TEST(UserUrlLinkFrame, RoundTripsInEveryEncoding)
{
  const String description("\xce\xa9 d\xc3\xa9sc", String::UTF8);
  for(Text t : { Text::Latin1, Text::UTF16LittleEndian, Text::UTF16BigEndian, Text::UTF16BE,
                 Text::UTF8 }) {
    SCOPED_TRACE(static_cast<int>(t));
    const String d = t == Text::Latin1 ? String("desc") : description;
    // The encoding applies to the description alone. The URL follows the delimiter as single-byte
    // text with no terminator, even when the description is UTF-16.
    const ByteVector fields =
      ByteVector(1, encodingByte(t)) + terminated(d, t) + ByteVector("http://u/");
    const UserUrlLinkFrame f(frame("WXXX", fields));
    EXPECT_EQ(stringType(t), f.textEncoding());
    EXPECT_EQ(d, f.description());
    EXPECT_EQ(String("http://u/"), f.url());
    if(t != Text::UTF16BigEndian) {
      EXPECT_EQ(frame("WXXX", fields), f.render());
    }
  }
}

TEST(UserUrlLinkFrame, EndsTheDescriptionAtAWholeCharacter)
{
  // "A" then U+0100: the zero pair across the two characters is no delimiter.
  const UserUrlLinkFrame f(
    frame("WXXX", bytes(raw("\x01\xFF\xFE" "A\0\0\x01\0\0u"))));
  // The pairs are 41 00, 00 01 and 00 00, so the third one ends the description and "u" is the
  // URL.
  EXPECT_EQ(String("A\xc4\x80", String::UTF8), f.description());
  EXPECT_EQ(String("u"), f.url());
}

// The first input has an encoding byte and nothing else, the second a description without its
// two-byte delimiter. In both cases the earlier description and URL stay as they were.
TEST(UserUrlLinkFrame, ShortOrUndelimitedDataKeepsDescriptionAndUrl)
{
  for(const std::string &fields : { raw("\0"), raw("\x01\xFF\xFE" "A") }) {
    UserUrlLinkFrame f(String::Latin1);
    f.setDescription("d");
    f.setUrl("u");
    f.setData(frame("WXXX", bytes(fields)));
    EXPECT_EQ(String("d"), f.description());
    EXPECT_EQ(String("u"), f.url());
    EXPECT_EQ(String("[d] u"), f.toString());
  }
}

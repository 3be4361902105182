/*
 * Parses COMM frames from hand-built bytes and renders them again, with the weight on where the
 * description ends and the text begins. The delimiter is one zero byte or an aligned pair of them,
 * depending on the encoding byte. Fields that cannot be split leave the old description and text
 * in place. The encoding written can differ from the one set on the frame.
 */
#include "mireth/id3/v2/frames/commentsframe.h"

#include "tests/id3/v2/frames/framebytes.h"

#include <gtest/gtest.h>

#include <string>

using namespace FrameBytes;
using Mireth::ID3v2::CommentsFrame;

TEST(CommentsFrame, RoundTripsInEveryEncoding)
{
  const String description("d\xc3\xa9sc", String::UTF8);
  const String text("\xce\xa9 text", String::UTF8);
  for(Text t : { Text::Latin1, Text::UTF16LittleEndian, Text::UTF16BigEndian, Text::UTF16BE,
                 Text::UTF8 }) {
    SCOPED_TRACE(static_cast<int>(t));
    // Latin-1 can hold the accented description but not the omega in the text, so only the text is
    // replaced.
    const String body = t == Text::Latin1 ? String("text") : text;
    // An empty description still has its delimiter, so the text must not be taken for the
    // description.
    for(const String &d : { description, String() }) {
      const ByteVector fields =
        ByteVector(1, encodingByte(t)) + ByteVector("eng") + terminated(d, t) + encode(body, t);
      const CommentsFrame f(frame("COMM", fields));
      EXPECT_EQ(stringType(t), f.textEncoding());
      EXPECT_EQ(ByteVector("eng"), f.language());
      EXPECT_EQ(d, f.description());
      EXPECT_EQ(body, f.text());
      if(t != Text::UTF16BigEndian) {
        EXPECT_EQ(frame("COMM", fields), f.render());
      }
    }
  }
}

TEST(CommentsFrame, ReadsDescriptionAndTextAroundTheFirstDelimiter)
{
  // In the boundary row the bytes 41 00 00 01 are "A" and U+0100, whose neighbouring zeros belong
  // to two characters; the real delimiter is the aligned pair after them. In the last row the
  // single byte left at the end is dropped.
  const struct
  {
    const char *name;
    std::string fields;
    const char *description;
    const char *text;
  } cases[] = {
    { "empty description", raw("\0eng\0hi"), "", "hi" },
    // The description is kept when the text is empty.
    { "empty text", raw("\0engdesc\0"), "desc", "" },
    { "terminated text", raw("\0engd\0hi\0\0"), "d", "hi" },
    { "UTF-16, empty text", raw("\x01" "eng\xFF\xFE" "d\0\0\0"), "d", "" },
    // A zero pair across two characters is not the delimiter.
    { "UTF-16 delimiter on a character boundary",
      raw("\x01" "eng\xFF\xFE" "A\0\0\x01\0\0\xFF\xFE" "t\0"), "A\xc4\x80", "t" },
    { "odd-length UTF-16 text",
      raw("\x01" "eng\xFF\xFE" "d\0\0\0\xFF\xFE" "t\0u"), "d", "t" },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const CommentsFrame f(frame("COMM", bytes(c.fields)));
    EXPECT_EQ(String(c.description, String::UTF8), f.description());
    EXPECT_EQ(String(c.text, String::UTF8), f.text());
  }
}

TEST(CommentsFrame, ShortOrUndelimitedDataKeepsDescriptionAndText)
{
  // The first has nothing after the language, the second no zero byte to end the description.
  for(const std::string &fields : { raw("\0eng"), raw("\0engabc") }) {
    CommentsFrame f(String::Latin1);
    f.setDescription("d");
    f.setText("t");
    f.setData(frame("COMM", bytes(fields)));
    EXPECT_EQ(String("d"), f.description());
    EXPECT_EQ(String("t"), f.text());
  }
}

TEST(CommentsFrame, WritesXXXForALanguageThatIsNotThreeBytes)
{
  CommentsFrame f(String::Latin1);
  f.setLanguage("en");
  f.setText("t");
  // The language has a fixed width and no delimiter, so a two-byte one would shift the
  // description; "XXX" is written in its place. A longer one is cut to three bytes by the setter.
  EXPECT_EQ(frame("COMM", bytes(raw("\0XXX\0t"))), f.render());
  f.setLanguage("english");
  EXPECT_EQ(ByteVector("eng"), f.language());
}

TEST(CommentsFrame, RaisesTheEncodingForTextOutsideLatin1)
{
  CommentsFrame f(String::Latin1);
  f.setDescription(String("\xce\xa9", String::UTF8));
  // Byte 10 is the first after the frame header, the encoding. It is 3 (UTF-8) in 2.4 but 1
  // (UTF-16) in 2.3, which has no UTF-8.
  EXPECT_EQ(3, f.render()[10]);
  f.header()->setVersion(3);
  EXPECT_EQ(1, f.render()[10]);
  // Rendering picks the encoding for the output only and leaves the frame's own setting alone.
  EXPECT_EQ(String::Latin1, f.textEncoding());
}

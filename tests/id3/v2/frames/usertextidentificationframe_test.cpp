/*
 * Checks the TXXX frame, whose field list starts with a description and continues with the values.
 * Parsing must keep that first place even when the description is empty, since the other methods
 * rely on it. The tests cover damaged fields, round trips, the setters and the property key
 * derived from the description.
 */
#include "mireth/id3/v2/frames/usertextidentificationframe.h"

#include "tests/id3/v2/frames/framebytes.h"

#include <gtest/gtest.h>

#include <string>

using namespace FrameBytes;
using Mireth::PropertyMap;
using Mireth::StringList;
using Mireth::ID3v2::UserTextIdentificationFrame;

TEST(UserTextIdentificationFrame, KeepsDescriptionAndValuesApart)
{
  // A parsed list has at least two entries, with empty strings filling in for a missing
  // description or value. Behind the description empty values are dropped: "D", "a", "", "b" is
  // read as D, a, b.
  const struct
  {
    const char *name;
    std::string fields;
    StringList expected;
  } cases[] = {
    { "description and value", raw("\0D\0v"), { "D", "v" } },
    // An empty description stays the description: the value does not move up.
    { "empty description", raw("\0\0x"), { "", "x" } },
    { "empty description, UTF-16",
      raw("\x01\xFF\xFE\0\0\xFF\xFE" "x\0"), { "", "x" } },
    { "description only", raw("\0D"), { "D", "" } },
    { "description and terminator", raw("\0D\0"), { "D", "" } },
    { "nothing", raw("\0"), { "", "" } },
    { "several values", raw("\0D\0a\0\0b"), { "D", "a", "b" } },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const UserTextIdentificationFrame f(frame("TXXX", bytes(c.fields)));
    EXPECT_EQ(c.expected, f.fieldList());
    EXPECT_EQ(c.expected.front(), f.description());
  }
}

TEST(UserTextIdentificationFrame, RoundTripsInEveryEncoding)
{
  const String description("d\xc3\xa9sc", String::UTF8);
  const String value("\xce\xa9", String::UTF8);
  // UTF-16 with a big-endian mark is left out, because render writes little-endian and the bytes
  // would not match.
  for(Text t : { Text::Latin1, Text::UTF16LittleEndian, Text::UTF16BE, Text::UTF8 }) {
    SCOPED_TRACE(static_cast<int>(t));
    const String v = t == Text::Latin1 ? String("v") : value;
    // The empty description is the harder case: its terminator comes right after the encoding
    // byte, or after the byte-order mark in UTF-16.
    for(const String &d : { description, String() }) {
      const ByteVector fields = ByteVector(1, encodingByte(t)) + terminated(d, t) + encode(v, t);
      const UserTextIdentificationFrame f(frame("TXXX", fields));
      EXPECT_EQ(StringList({ d, v }), f.fieldList());
      EXPECT_EQ(frame("TXXX", fields), f.render());
    }
  }
}

TEST(UserTextIdentificationFrame, SetsTextBehindTheDescription)
{
  UserTextIdentificationFrame f(String::Latin1);
  // A new frame starts with three empty entries. setText replaces everything behind the
  // description, so no empty entry remains after it.
  EXPECT_EQ(StringList({ "", "", "" }), f.fieldList());

  f.setDescription("D");
  f.setText("x");
  EXPECT_EQ(StringList({ "D", "x" }), f.fieldList());
  f.setText(StringList({ "a", "b" }));
  EXPECT_EQ(StringList({ "D", "a", "b" }), f.fieldList());
  EXPECT_EQ(String("[D] a b"), f.toString());

  const UserTextIdentificationFrame made("MusicBrainz Album Id", { "id" }, String::UTF8);
  EXPECT_EQ(ByteVector("TXXX"), made.frameID());
  EXPECT_EQ(StringList({ "MusicBrainz Album Id", "id" }), made.fieldList());
  EXPECT_EQ(String::UTF8, made.textEncoding());
}

// The key comes from the description, translated if it is a known one and upper-cased otherwise,
// so "mood" gives MOOD. An empty value is still reported as a value.
TEST(UserTextIdentificationFrame, ReportsValuesUnderTheDescriptionsKey)
{
  const struct
  {
    StringList fields;
    const char *key;
    StringList expected;
  } cases[] = {
    { { "MusicBrainz Album Id", "id" }, "MUSICBRAINZ_ALBUMID", { "id" } },
    { { "mood", "a", "b" }, "MOOD", { "a", "b" } },
    { { "D", "" }, "D", { "" } },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.key);
    UserTextIdentificationFrame f(String::Latin1);
    f.setDescription(c.fields.front());
    StringList rest = c.fields;
    // The first entry is the description, which has already been set; passing it to setText as
    // well would make it a value.
    rest.erase(rest.begin());
    f.setText(rest);
    const PropertyMap properties = f.asProperties();
    EXPECT_EQ(1u, properties.size());
    EXPECT_EQ(c.expected, properties[c.key]);
  }
}

/*
 * Checks how text identification frames turn raw field bytes into value lists, how they write
 * those lists back, and how they translate them to and from properties. The reading tests feed
 * hand-made bytes through parsed() and compare fieldList(); the writing tests fill a frame through
 * its setters and compare what render() gives. The property tests use asProperties() and, in the
 * other direction, the TIPL and TMCL builders.
 */
#include "mireth/id3/v2/frames/textidentificationframe.h"

#include "tests/id3/v2/frames/framebytes.h"

#include <gtest/gtest.h>

#include <string>

using namespace FrameBytes;
using Mireth::PropertyMap;
using Mireth::StringList;
using Mireth::ID3v2::TextIdentificationFrame;

namespace {

StringList values(std::initializer_list<const char *> l)
{
  StringList list;
  for(const char *s : l)
    list.append(String(s, String::UTF8));
  return list;
}

TextIdentificationFrame parsed(const char *id, const ByteVector &fields)
{
  return TextIdentificationFrame(frame(id, fields));
}

} // namespace

TEST(TextIdentificationFrame, ReadsValuesInEveryEncoding)
{
  // U+00E9 exists in Latin-1, so this value serves every round. The omega below does not, which is
  // why the Latin-1 round takes "x" in its place.
  const String a("caf\xc3\xa9", String::UTF8);
  const String b("\xce\xa9mega", String::UTF8);
  for(Text t : { Text::Latin1, Text::UTF16LittleEndian, Text::UTF16BigEndian, Text::UTF16BE,
                 Text::UTF8 }) {
    SCOPED_TRACE(static_cast<int>(t));
    const String second = t == Text::Latin1 ? String("x") : b;
    const ByteVector fields =
      ByteVector(1, encodingByte(t)) + encode(a, t) + terminator(t) + encode(second, t);
    const TextIdentificationFrame f = parsed("TPE1", fields);
    EXPECT_EQ(stringType(t), f.textEncoding());
    EXPECT_EQ(StringList({ a, second }), f.fieldList());
    // The mark's byte order is not kept: UTF-16 is written little-endian.
    if(t != Text::UTF16BigEndian) {
      EXPECT_EQ(frame("TPE1", fields), f.render());
    }
    // This round trip also covers the big-endian case, for which the byte comparison is skipped.
    EXPECT_EQ(f.fieldList(), TextIdentificationFrame(f.render()).fieldList());
  }
}

TEST(TextIdentificationFrame, ReadsDamagedAndUnusualValueLists)
{
  const struct
  {
    const char *name;
    // A std::string keeps zero bytes inside the fields. Where a literal is split, as in "\x04"
    // "A", the split ends the hex escape, which would otherwise take the A as a further digit.
    std::string fields;
    // Empty pieces between terminators vanish, while pieces that cannot be decoded stay as empty
    // strings. In the unknown-encoding rows, 41 42 00 43 has its zero at offset 2, a whole unit,
    // and splits in two; in 41 00 42 43 the zero is at offset 1, so the four bytes stay one value.
    StringList expected;
  } cases[] = {
    { "trailing terminators", raw("\0A\0B\0\0"), values({ "A", "B" }) },
    { "doubled terminator", raw("\0A\0\0B"), values({ "A", "B" }) },
    { "no terminator", raw("\0AB"), values({ "AB" }) },
    { "only zero bytes", raw("\0\0\0\0"), values({}) },
    // The second value has no mark of its own and takes the first one's byte order.
    { "UTF-16 value without mark, little-endian",
      raw("\x01\xFF\xFE" "A\0\0\0B\0"), values({ "A", "B" }) },
    { "UTF-16 value without mark, big-endian",
      raw("\x01\xFE\xFF\0A\0\0\0B"), values({ "A", "B" }) },
    { "UTF-16 value with its own mark",
      raw("\x01\xFF\xFE" "A\0\0\0\xFE\xFF\0B"), values({ "A", "B" }) },
    // A zero pair that straddles two characters is no terminator.
    { "UTF-16BE zero pair between characters",
      raw("\x02\x01\0\0\x41"), values({ "\xc4\x80" "A" }) },
    { "odd-length UTF-16", raw("\x01\xFF\xFE" "A\0B"), values({ "A" }) },
    { "odd-length UTF-16BE", raw("\x02\0A\0"), values({ "A" }) },
    { "UTF-8", raw("\x03\xc3\xa9\0z"), values({ "\xc3\xa9", "z" }) },
    // Encoding 4 is UTF-16 little-endian without marks; written back as UTF-8 (below).
    { "UTF-16LE", raw("\x04" "A\0\0\0B\0"), values({ "A", "B" }) },
    // An encoding byte the library does not know: two-byte units with a one-byte
    // delimiter, and values it cannot decode.
    { "unknown encoding, delimiter at a whole unit", raw("\x05" "AB\0C"), values({ "", "" }) },
    { "unknown encoding, delimiter inside a unit", raw("\x05" "A\0BC"), values({ "" }) },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, parsed("TIT2", bytes(c.fields)).fieldList());
  }
}

TEST(TextIdentificationFrame, DataOfOneByteKeepsTheValues)
{
  TextIdentificationFrame f(ByteVector("TIT2"), String::UTF8);
  f.setText(values({ "kept" }));
  // The only field byte is 1, the encoding byte of UTF-16. With nothing after it the parser
  // changes neither the values nor the encoding, so UTF-8 is still expected below.
  f.setData(frame("TIT2", ByteVector(1, 1)));
  EXPECT_EQ(values({ "kept" }), f.fieldList());
  EXPECT_EQ(String::UTF8, f.textEncoding());
}

TEST(TextIdentificationFrame, RendersInAnEncodingTheTagVersionKnows)
{
  const struct
  {
    unsigned version;
    String::Type encoding;
    const char *value;
    // Version 3 output uses only bytes 0 and 1, version 4 uses 0 to 3. An omega does not fit
    // Latin-1, so it moves to 3 (UTF-8) in version 4 and to 1 (UTF-16) in version 3; an accented e
    // fits and stays at 0.
    char expectedByte;
  } cases[] = {
    { 3, String::UTF8, "a", 1 },
    { 3, String::UTF16BE, "a", 1 },
    { 4, String::UTF16BE, "a", 2 },
    { 4, String::Latin1, "\xce\xa9", 3 },
    { 3, String::Latin1, "\xce\xa9", 1 },
    { 3, String::Latin1, "caf\xc3\xa9", 0 },
    // Encoding bytes beyond the four known ones are never written.
    { 4, String::UTF16LE, "a", 3 },
    { 4, static_cast<String::Type>(9), "a", 3 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.value);
    TextIdentificationFrame f(ByteVector("TIT2"), c.encoding);
    f.header()->setVersion(c.version);
    f.setText(String(c.value, String::UTF8));
    const ByteVector rendered = f.render();
    // The frame header takes 10 bytes, so index 10 is the first field byte, the encoding. A
    // shorter result ends the test before it is indexed.
    ASSERT_GT(rendered.size(), 10u);
    EXPECT_EQ(c.expectedByte, rendered[10]);
    // Rendering picks an encoding for the output only. The frame's own setting stays, so a later
    // render under another version starts from the caller's choice.
    EXPECT_EQ(c.encoding, f.textEncoding());
  }
}

TEST(TextIdentificationFrame, WritesOneDelimiterBetweenValues)
{
  TextIdentificationFrame f(ByteVector("TPE1"), String::Latin1);
  f.setText(values({ "A", "B" }));
  EXPECT_EQ(frame("TPE1", bytes(raw("\0A\0B"))), f.render());
  EXPECT_EQ(String("A B"), f.toString());

  f.setTextEncoding(String::UTF16);
  // Each value carries its own mark: 01, then FF FE 41 00, the delimiter 00 00, then FF FE 42 00,
  // with nothing after the last value.
  EXPECT_EQ(frame("TPE1", bytes(raw("\x01\xFF\xFE" "A\0\0\0\xFF\xFE" "B\0"))),
            f.render());
}

TEST(TextIdentificationFrame, ReportsItsValuesUnderItsKey)
{
  const struct
  {
    const char *id;
    StringList fields;
    const char *key;
    // Genre number 17 becomes its name, a name stays, and 300, which names no genre, still yields
    // an empty string, so the number of values is kept. A time stamp gets a space for its "T".
    StringList expected;
  } cases[] = {
    { "TIT2", values({ "T", "U" }), "TITLE", values({ "T", "U" }) },
    { "TCON", values({ "17", "Rock", "300" }), "GENRE", values({ "Rock", "Rock", "" }) },
    { "TDRC", values({ "2004-12-03T15:45" }), "DATE", values({ "2004-12-03 15:45" }) },
    { "TYER", values({ "2004" }), "DATE", values({ "2004" }) },
    { "WFED", values({ "http://feed" }), "PODCASTURL", values({ "http://feed" }) },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.id);
    TextIdentificationFrame f(ByteVector(c.id), String::Latin1);
    f.setText(c.fields);
    const PropertyMap properties = f.asProperties();
    EXPECT_EQ(1u, properties.size());
    EXPECT_EQ(c.expected, properties[c.key]);
    EXPECT_TRUE(properties.unsupportedData().isEmpty());
  }

  // An ID without a key gives no property; the ID goes into the unsupported data, so a caller can
  // tell that the frame was there.
  TextIdentificationFrame unknown(ByteVector("TXYZ"), String::Latin1);
  unknown.setText("x");
  EXPECT_TRUE(unknown.asProperties().isEmpty());
  EXPECT_EQ(values({ "TXYZ" }), unknown.asProperties().unsupportedData());
}

TEST(TextIdentificationFrame, MapsInvolvedPeopleAndMusicians)
{
  const struct
  {
    const char *id;
    StringList fields;
    // The list is read in pairs of role and names, and commas split the names. TIPL roles are
    // translated, MIX to MIXER, while TMCL instruments are upper-cased behind "PERFORMER:".
    PropertyMap expected;
  } cases[] = {
    { "TIPL", values({ "PRODUCER", "A,B", "MIX", "C", "DJ-MIX", "D" }),
      PropertyMap(Mireth::Map<String, StringList>{ { "PRODUCER", values({ "A", "B" }) },
                                                   { "MIXER", values({ "C" }) },
                                                   { "DJMIXER", values({ "D" }) } }) },
    { "TMCL", values({ "guitar", "X", "Piano", "Y,Z" }),
      PropertyMap(Mireth::Map<String, StringList>{
        { "PERFORMER:GUITAR", values({ "X" }) }, { "PERFORMER:PIANO", values({ "Y", "Z" }) } }) },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.id);
    TextIdentificationFrame f(ByteVector(c.id), String::Latin1);
    f.setText(c.fields);
    EXPECT_EQ(c.expected, f.asProperties());
  }

  // Frames that do not map cleanly give only their ID as unsupported data.
  const struct
  {
    const char *id;
    // One bad pair rejects the whole frame: the valid "PRODUCER", "A" is dropped too when another
    // role has no partner or is not recognised.
    StringList fields;
  } unmapped[] = {
    { "TIPL", values({ "PRODUCER", "A", "MIX" }) },
    { "TIPL", values({ "PRODUCER", "A", "arranger", "B" }) },
    { "TMCL", values({ "guitar" }) },
    { "TMCL", values({ "guitar", "X", "", "Y" }) },
  };
  for(const auto &c : unmapped) {
    SCOPED_TRACE(c.fields.toString(","));
    TextIdentificationFrame f(ByteVector(c.id), String::Latin1);
    f.setText(c.fields);
    const PropertyMap properties = f.asProperties();
    EXPECT_TRUE(properties.isEmpty());
    EXPECT_EQ(values({ c.id }), properties.unsupportedData());
  }
}

TEST(TextIdentificationFrame, BuildsInvolvedPeopleAndMusicianFrames)
{
  PropertyMap properties;
  properties.insert("DJMIXER", values({ "A", "B" }));
  properties.insert("TITLE", values({ "T" }));
  properties.insert("PERFORMER:GUITAR", values({ "X" }));

  const std::unique_ptr<TextIdentificationFrame> tipl(
    TextIdentificationFrame::createTIPLFrame(properties));
  EXPECT_EQ(ByteVector("TIPL"), tipl->frameID());
  // The reverse of reading: DJMIXER becomes the role DJ-MIX and its values are joined with a comma
  // into one field. TITLE belongs to neither frame and is left out.
  EXPECT_EQ(values({ "DJ-MIX", "A,B" }), tipl->fieldList());
  EXPECT_EQ(5u, TextIdentificationFrame::involvedPeopleMap().size());

  const std::unique_ptr<TextIdentificationFrame> tmcl(
    TextIdentificationFrame::createTMCLFrame(properties));
  EXPECT_EQ(ByteVector("TMCL"), tmcl->frameID());
  EXPECT_EQ(values({ "GUITAR", "X" }), tmcl->fieldList());

  // What the frames report is what they were built from.
  PropertyMap people;
  people.insert("DJMIXER", values({ "A", "B" }));
  EXPECT_EQ(people, tipl->asProperties());
}

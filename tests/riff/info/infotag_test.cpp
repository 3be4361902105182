/*
 * Parses and renders RIFF INFO lists as raw bytes, without a surrounding file. Input comes from
 * the chunk builder, and fieldsOf() turns a tag into a plain map so that a whole parse can be
 * compared at once. Other tests cover the mapping of basic fields to identifiers, the text
 * conversion and access through a tag union. The string handler is state shared by the tags, so
 * the test that installs one must put the default back.
 */
#include "mireth/riff/info/infotag.h"

#include "mireth/framework/tagunion.h"
#include "mireth/toolkit/propertymap.h"

#include "riff/riffbuilder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace Mireth;
using namespace MirethTest;
using InfoTag = Mireth::RIFF::Info::Tag;

namespace {

// An INFO field as a writer stores it: identifier, size, text, pad byte when odd.
std::string field(const std::string &id, const std::string &text)
{
  return chunk(id, text);
}

// Text is converted to UTF-8, so expected values with accents are written as UTF-8 bytes.
std::map<std::string, std::string> fieldsOf(const InfoTag &tag)
{
  std::map<std::string, std::string> m;
  for(const auto &f : tag.fieldListMap())
    m[str(f.first)] = f.second.to8Bit(true);
  return m;
}

// Reads Latin-1 and writes upper-case Latin-1, to show that both directions go
// through the installed handler.
class ShoutingHandler : public RIFF::Info::StringHandler
{
public:
  String parse(const ByteVector &data) const override { return String(data, String::Latin1); }
  // Only writing changes the case, so the test can tell which of the two directions was used.
  ByteVector render(const String &text) const override { return text.upper().data(String::Latin1); }
};

} // namespace

// A bad identifier costs one field, because its size still leads to the next. A size past the end
// leaves nowhere to continue: "IART" claims 9 bytes with 2 present, so parsing stops and keeps the
// earlier fields. Terminating zeros are not part of the text.
TEST(RIFFInfoTag, ParsesFields)
{
  using Fields = std::map<std::string, std::string>;
  const struct Case
  {
    const char *what;
    std::string data;
    Fields expected;
  } cases[] = {
    {"two fields with terminators", "INFO" + field("INAM", std::string("Song\0", 5)) + field("IART", std::string("Band\0", 5)),
     {{"INAM", "Song"}, {"IART", "Band"}}},
    {"odd sizes are padded", "INFO" + field("INAM", "abc") + field("ICMT", "x"),
     {{"INAM", "abc"}, {"ICMT", "x"}}},
    {"UTF-8 text", "INFO" + field("INAM", "caf\xC3\xA9"), {{"INAM", "caf\xC3\xA9"}}},
    {"a later field replaces an earlier one", "INFO" + field("INAM", "one") + field("INAM", "two"),
     {{"INAM", "two"}}},
    {"an invalid identifier is skipped", "INFO" + field("IN\x01M", "bad") + field("IART", "ok"),
     {{"IART", "ok"}}},
    {"a size past the end ends parsing", "INFO" + field("INAM", "kept") + chunk("IART", "ab", false, true, 9),
     {{"INAM", "kept"}}},
    {"fewer than 8 bytes left", "INFO" + field("INAM", "kept") + "IAR", {{"INAM", "kept"}}},
    {"a last field without its pad byte", "INFO" + chunk("INAM", "abc", false, false), {{"INAM", "abc"}}},
    {"an empty list", "INFO", {}},
    {"too short", "INF", {}},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fieldsOf(InfoTag(bytes(c.data))), c.expected);
  }
}

TEST(RIFFInfoTag, RendersFieldsInIdentifierOrder)
{
  InfoTag tag;
  tag.setTitle("Song");
  tag.setArtist("Band");
  const std::string z(1, '\0');
  // The size of 5 counts "Band" and its terminator but not the second zero, which only pads the
  // field to an even length. IART comes first although the title was set first.
  EXPECT_EQ(str(tag.render()), "INFO" + std::string("IART") + uint32Bytes(5, false) + "Band" + z + z +
                                   "INAM" + uint32Bytes(5, false) + "Song" + z + z);

  tag.setComment("abc");   // size 4 with the terminator: no pad byte; sorts before INAM
  // Skips "INFO" (4 bytes) and the IART field (8 + 5 + 1 = 14). The 12 bytes after that are the
  // ICMT header and its four bytes of data.
  EXPECT_EQ(str(tag.render()).substr(4 + 14, 12), "ICMT" + uint32Bytes(4, false) + "abc" + z);

  // What was rendered reads back as it was.
  EXPECT_EQ(fieldsOf(InfoTag(tag.render())), fieldsOf(tag));

  // A tag without fields renders to nothing, not even the "INFO" type.
  EXPECT_TRUE(InfoTag().render().isEmpty());
}

TEST(RIFFInfoTag, MapsTheBasicFields)
{
  InfoTag tag;
  tag.setTitle("T");
  tag.setArtist("A");
  tag.setAlbum("L");
  tag.setComment("C");
  tag.setGenre("G");
  tag.setYear(2019);
  tag.setTrack(7);
  EXPECT_EQ(fieldsOf(tag), (std::map<std::string, std::string>{
                               {"INAM", "T"}, {"IART", "A"}, {"IPRD", "L"}, {"ICMT", "C"},
                               {"IGNR", "G"}, {"ICRD", "2019"}, {"IPRT", "7"}}));
  EXPECT_EQ(tag.year(), 2019u);
  EXPECT_EQ(tag.track(), 7u);

  // ICRD may hold a full date; year() takes the number at its start.
  tag.setFieldText("ICRD", "2019-05-01");
  EXPECT_EQ(tag.year(), 2019u);

  // Zero and empty text remove the field instead of storing "0" or an empty value.
  tag.setYear(0);
  tag.setTrack(0);
  tag.setTitle("");
  EXPECT_FALSE(tag.fieldListMap().contains("ICRD"));
  EXPECT_FALSE(tag.fieldListMap().contains("IPRT"));
  EXPECT_FALSE(tag.fieldListMap().contains("INAM"));

  // Identifiers must be four characters of 0x20 to 0x7F.
  tag.setFieldText("AB", "x");
  // The literal is split because "C" is a hex digit and would otherwise be read as part of the
  // escape.
  tag.setFieldText("AB\x01" "C", "x");
  // Seven fields less the three removed; both invalid identifiers were ignored.
  EXPECT_EQ(tag.fieldListMap().size(), 4u);
  tag.setFieldText("ISFT", "encoder");
  EXPECT_EQ(tag.fieldText("ISFT"), "encoder");
  tag.removeField("ISFT");
  EXPECT_TRUE(tag.fieldText("ISFT").isEmpty());

  EXPECT_FALSE(tag.isEmpty());
  EXPECT_TRUE(InfoTag().isEmpty());
  // A field outside the basic ones makes the tag non-empty.
  InfoTag other;
  other.setFieldText("ISFT", "x");
  EXPECT_FALSE(other.isEmpty());
}

TEST(RIFFInfoTag, UsesTheInstalledStringHandler)
{
  // The handler is a local object that the tags reach through a static pointer, so it must stay
  // alive until the pointer is reset.
  const ShoutingHandler handler;
  InfoTag::setStringHandler(&handler);
  const InfoTag read(bytes("INFO" + field("INAM", "caf\xE9")));
  InfoTag written;
  written.setTitle("abc");
  const ByteVector rendered = written.render();
  // Reset before the checks. The title read earlier still compares equal afterwards, since its
  // text was decoded during parsing.
  InfoTag::setStringHandler(nullptr);

  EXPECT_EQ(read.title(), String("caf\xE9", String::Latin1));
  // The size is 4 because the terminator is added to what the handler returns; a handler supplies
  // only the text.
  EXPECT_EQ(str(rendered), "INFO" + std::string("INAM") + uint32Bytes(4, false) + "ABC" + std::string(1, '\0'));
  // The default is back: Latin-1 bytes are not valid UTF-8.
  EXPECT_TRUE(InfoTag(bytes("INFO" + field("INAM", "caf\xE9"))).title().isEmpty());
}

// Through the union, callers see the generic keys TITLE and DATE instead of INAM and ICRD, and
// unset fields such as the track do not appear.
TEST(RIFFInfoTag, GivesTheGenericPropertiesInAUnion)
{
  InfoTag *info = new InfoTag;
  info->setTitle("T");
  info->setYear(2001);
  const TagUnion tags(info);
  const PropertyMap map = tags.properties();
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map["TITLE"].front(), "T");
  EXPECT_EQ(map["DATE"].front(), "2001");
}

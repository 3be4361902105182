/*
 * Checks how ID3v1 tags are read from and written to 128-byte blocks, including cut, padded and
 * out-of-range fields. Blocks are put together by hand in block(), ReadTag places one behind a few
 * audio bytes and parses it there, and the tests compare the getters, or a slice of render(), with
 * known values. Offsets such as 3, 93 and 97 in the tests follow from the field order in block().
 * The string handler is shared by all tags, so a test that installs one has to put the default
 * back before it ends.
 */
#include "mireth/id3/v1/id3v1stringhandler.h"
#include "mireth/id3/v1/id3v1tag.h"
#include "mireth/framework/bytevectorstream.h"
#include "mireth/framework/file.h"
#include "mireth/framework/tagunion.h"
#include "mireth/toolkit/propertymap.h"
#include "mireth/toolkit/stringlist.h"

#include <gtest/gtest.h>

#include <string>

using Mireth::ByteVector;
using Mireth::ByteVectorStream;
using Mireth::String;
namespace ID3v1 = Mireth::ID3v1;

namespace {

// A file over bytes in memory, enough for a tag to read from.
class MemoryFile : public Mireth::File
{
public:
  explicit MemoryFile(const ByteVector &data) :
    Mireth::File(&m_stream),
    m_stream(data)
  {
  }

  // The tag under test is a separate object that reads through this file, so the file reports none
  // of its own.
  Mireth::Tag *tag() const override { return nullptr; }
  Mireth::AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }

private:
  ByteVectorStream m_stream;
};

ByteVector bytes(const std::string &s)
{
  // The size is passed explicitly so that zero bytes inside the string are kept.
  return ByteVector(s.data(), static_cast<unsigned>(s.size()));
}

// A text field of exactly width bytes.
ByteVector field(const std::string &s, unsigned width)
{
  // Shorter text is filled with zeros and longer text is cut: "Artist" with width 30 gives 6
  // letters and 24 zeros.
  return bytes(s).resize(width, 0);
}

// A 128-byte block; comment is the 30 bytes at offset 97 (bytes 125 and 126 included).
ByteVector block(const std::string &title, const std::string &comment, unsigned char genre,
                 const std::string &marker = "TAG")
{
  // The sizes add up to 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128, which puts the title at 3, the year
  // at 93, the comment at 97 and the genre at 127. A replacement marker must also have three
  // bytes, or every later offset moves.
  ByteVector data = bytes(marker);
  data.append(field(title, 30));
  data.append(field("Artist", 30));
  data.append(field("Album", 30));
  data.append(field("1999", 4));
  data.append(field(comment, 30));
  data.append(static_cast<char>(genre));
  return data;
}

// Reads a tag from audio bytes followed by the block.
struct ReadTag
{
  explicit ReadTag(const ByteVector &tagBlock) :
    file(ByteVector("audio") + tagBlock),
    tag(&file, 5)
  {
  }

  // Must stay declared before tag: members are constructed in this order, and the constructor of
  // tag already reads from the file. The offset 5 is the length of "audio".
  MemoryFile file;
  ID3v1::Tag tag;
};

// Upper-cases on reading and writes every field as "X".
class TestHandler : public ID3v1::StringHandler
{
public:
  String parse(const ByteVector &data) const override
  {
    return String(data, String::Latin1).upper();
  }
  // Ignores its argument, so even an empty field shows whether this handler was called.
  ByteVector render(const String &) const override { return ByteVector("X"); }
};

} // namespace

TEST(ID3v1Tag, ReadsBothLayouts)
{
  const struct
  {
    // Index 28 of this string becomes byte 97 + 28 = 125 of the block, index 29 byte 126. Strings
    // with zeros inside need an explicit length.
    std::string comment;
    std::string expectedComment;
    unsigned track;
  } cases[] = {
    // ID3v1.1: byte 125 zero, byte 126 the track; the comment is 28 bytes.
    { std::string("Comment") + std::string(21, '\0') + std::string("\x00\x07", 2), "Comment", 7 },
    { std::string(28, 'c') + std::string("\x00\xFF", 2), std::string(28, 'c'), 255 },
    // Byte 126 zero: the ID3v1.0 layout, no track.
    { std::string("Comment") + std::string(23, '\0'), "Comment", 0 },
    // Byte 125 not zero: 30 bytes of comment, bytes 125 and 126 included.
    { std::string(28, 'c') + "AB", std::string(28, 'c') + "AB", 0 },
    // The 30-byte comment is taken as it is: trailing spaces stay, a zero byte ends it.
    { std::string("  spaced  ") + std::string(20, '\0'), "  spaced  ", 0 },
    { std::string("one\0two", 7) + std::string(23, 'x'), "one", 0 },
  };
  for(const auto &c : cases) {
    // All fields but the comment stay the same, so a wrong choice of layout cannot pass by
    // shifting its neighbours.
    ReadTag read(block("Title", c.comment, 17));
    EXPECT_EQ(String(c.expectedComment), read.tag.comment()) << c.comment;
    EXPECT_EQ(c.track, read.tag.track()) << c.comment;
    EXPECT_EQ(String("Title"), read.tag.title());
    EXPECT_EQ(String("Artist"), read.tag.artist());
    EXPECT_EQ(String("Album"), read.tag.album());
    EXPECT_EQ(1999u, read.tag.year());
    EXPECT_EQ(String("Rock"), read.tag.genre());
    EXPECT_EQ(17u, read.tag.genreNumber());
  }
}

TEST(ID3v1Tag, TextFieldsLoseSurroundingWhiteSpace)
{
  ReadTag read(block("\t  Title with spaces \r\n", "x", 255));
  EXPECT_EQ(String("Title with spaces"), read.tag.title());
  // Number 255 stands for no genre and therefore has no name.
  EXPECT_EQ(String(), read.tag.genre());
}

TEST(ID3v1StringHandler, ParsesLatin1UpToAZeroWithoutSurroundingWhiteSpace)
{
  // Hex escapes take as many hex digits as follow, so a literal is split where the next letter is
  // one, as in "\x0B" "a".
  const struct
  {
    const char *name;
    std::string bytes;
    std::wstring text;
  } cases[] = {
    { "empty", "", L"" },
    { "zeros only", std::string(30, '\0'), L"" },
    { "white space only", " \t\n\f\r ", L"" },
    { "white space, then a zero", std::string("   \0x", 5), L"" },
    { "text, white space, zero, text", std::string("ab \r\0cd", 7), L"ab" },
    { "white space on both sides", "\f\t a b \n\r", L"a b" },
    { "vertical tab and no-break space kept", "\x0B" "a" "\xA0", L"\x0B" L"a" L"\xA0" },
    { "high bytes", "\xE9t\xE9 ", L"\xE9t\xE9" },
    { "one character", "x", L"x" },
    { "thirty characters", std::string(30, 'y'), std::wstring(30, L'y') },
  };
  const ID3v1::StringHandler handler;
  for(const auto &c : cases)
    EXPECT_EQ(c.text, handler.parse(bytes(c.bytes)).toWString()) << c.name;
}

TEST(ID3v1Tag, WithoutAWholeBlockTheTagStaysEmpty)
{
  // Damaged in turn below: one wrong letter in the marker, one byte too few, and no block at all
  // behind the audio bytes.
  const ByteVector good = block("Title", "Comment", 17);
  const ByteVector cases[] = {
    block("Title", "Comment", 17, "TAH"),
    good.mid(0, 127),
    ByteVector(),
  };
  for(const auto &data : cases) {
    ReadTag read(data);
    EXPECT_TRUE(read.tag.isEmpty());
    EXPECT_EQ(255u, read.tag.genreNumber());
    EXPECT_EQ(0u, read.tag.track());
  }

  // Here the block starts at offset 0. From offset 1 only 127 bytes are left, and they do not
  // begin with the marker.
  MemoryFile file(good);
  EXPECT_TRUE(ID3v1::Tag(&file, -1).isEmpty());
  EXPECT_TRUE(ID3v1::Tag(&file, 1).isEmpty());
  EXPECT_TRUE(ID3v1::Tag(nullptr, 0).isEmpty());
  // The control: the same file does give a tag at the right offset, so the three results above
  // come from their arguments.
  EXPECT_FALSE(ID3v1::Tag(&file, 0).isEmpty());
}

TEST(ID3v1Tag, RendersTheV11Layout)
{
  ID3v1::Tag tag;
  // An untouched tag has zeros everywhere between marker and genre, the year included, which is
  // not written as "0".
  EXPECT_EQ(ByteVector("TAG") + ByteVector(124, 0) + ByteVector('\xFF'), tag.render());

  tag.setTitle("Title");
  tag.setArtist("Artist");
  tag.setAlbum("Album");
  tag.setYear(1999);
  tag.setComment("Comment");
  tag.setTrack(7);
  tag.setGenre("Rock");
  ByteVector expected = ByteVector("TAG") + field("Title", 30) + field("Artist", 30) +
                        field("Album", 30) + field("1999", 4) + field("Comment", 28);
  // Bytes 125 to 127: the zero that marks the v1.1 layout, track 7, and 0x11 = 17 for Rock.
  expected.append(bytes(std::string("\x00\x07\x11", 3)));
  EXPECT_EQ(expected, tag.render());

  ReadTag read(tag.render());
  EXPECT_EQ(expected, read.tag.render());
  EXPECT_EQ(7u, read.tag.track());
  EXPECT_EQ(String("Comment"), read.tag.comment());
}

TEST(ID3v1Tag, RenderCutsAndPadsFields)
{
  const struct
  {
    String title;
    ByteVector expected;
  } cases[] = {
    { String(std::string(40, 'a')), ByteVector(30, 'a') },
    { String(std::string(30, 'b')), ByteVector(30, 'b') },
    { String("\xE9t\xE9", String::Latin1), field("\xE9t\xE9", 30) },
    // Text outside Latin-1 cannot be written by the default handler.
    { String(L"\x0141\x00F3d\x017A", String::UTF16BE), ByteVector(30, 0) },
  };
  for(const auto &c : cases) {
    ID3v1::Tag tag;
    tag.setTitle(c.title);
    // The setter keeps the full text; cutting and replacing happen only in render().
    EXPECT_EQ(c.title, tag.title());
    EXPECT_EQ(c.expected, tag.render().mid(3, 30));
  }

  ID3v1::Tag tag;
  tag.setComment(String(std::string(29, 'c')));
  // One character is lost although no track is set: the written comment has 28 bytes in either
  // case, and bytes 125 and 126 stay zero.
  EXPECT_EQ(field(std::string(28, 'c'), 30), tag.render().mid(97, 30));
  tag.setYear(12345);
  EXPECT_EQ(ByteVector("1234"), tag.render().mid(93, 4));
  tag.setYear(0);
  EXPECT_EQ(ByteVector(4, 0), tag.render().mid(93, 4));
  EXPECT_EQ(0u, tag.year());
}

TEST(ID3v1Tag, NumberSettersKeepToTheFieldRange)
{
  // Both numbers are stored in one byte, but larger values are replaced, not wrapped: track 1000
  // gives 0 where keeping the low byte would give 232, and genre 1000 gives 255.
  const struct
  {
    unsigned track, expectedTrack;
    unsigned genre, expectedGenre;
  } cases[] = {
    { 0, 0, 0, 0 },
    { 255, 255, 191, 191 },
    { 256, 0, 254, 254 },
    { 1000, 0, 255, 255 },
    { 0xFFFFFFFF, 0, 1000, 255 },
  };
  for(const auto &c : cases) {
    ID3v1::Tag tag;
    tag.setTrack(c.track);
    tag.setGenreNumber(c.genre);
    EXPECT_EQ(c.expectedTrack, tag.track()) << c.track;
    EXPECT_EQ(c.expectedGenre, tag.genreNumber()) << c.genre;
  }

  ID3v1::Tag tag;
  tag.setGenre("Psybient");
  EXPECT_EQ(191u, tag.genreNumber());
  // An alternative spelling finds the same genre and reads back under the listed name. The lookup
  // is case-sensitive, so "rock" below finds nothing and gives 255.
  tag.setGenre("Jazz+Funk");
  EXPECT_EQ(String("Jazz-Funk"), tag.genre());
  tag.setGenre("rock");
  EXPECT_EQ(255u, tag.genreNumber());
  // A number without a name is not refused, but its genre text is empty.
  tag.setGenreNumber(200);
  EXPECT_EQ(String(), tag.genre());
}

TEST(ID3v1Tag, YearIsTheNumberOfTheYearText)
{
  const struct
  {
    std::string text;
    unsigned year;
  } cases[] = { { "1999", 1999 }, { "", 0 }, { "abcd", 0 }, { "-123", 0 }, { " 42 ", 42 } };
  for(const auto &c : cases) {
    ByteVector data = block("Title", "Comment", 17);
    const ByteVector year = field(c.text, 4);
    // Overwrites the "1999" that block() put at bytes 93 to 96; shorter text was padded to four
    // bytes, so none of the old digits remain.
    for(unsigned i = 0; i < 4; ++i)
      data[93 + i] = year[i];
    ReadTag read(data);
    EXPECT_EQ(c.year, read.tag.year()) << c.text;
  }
}

TEST(ID3v1Tag, UsesTheInstalledStringHandler)
{
  const TestHandler handler;
  ID3v1::Tag::setStringHandler(&handler);
  ReadTag custom(block("Title", "Comment", 17));
  ID3v1::Tag rendered;
  const ByteVector customBlock = rendered.render();
  // Restores the default handler while the local one still exists; later tests would otherwise use
  // a dangling pointer.
  ID3v1::Tag::setStringHandler(nullptr);

  // These checks run after the default is back, so they also show that the text was converted when
  // the tag was read, not when it is asked for.
  EXPECT_EQ(String("TITLE"), custom.tag.title());
  EXPECT_EQ(String("ALBUM"), custom.tag.album());
  // The 30-byte comment of the ID3v1.0 layout bypasses the handler.
  EXPECT_EQ(String("Comment"), custom.tag.comment());
  EXPECT_EQ(field("X", 30), customBlock.mid(3, 30));
  EXPECT_EQ(field("X", 28), customBlock.mid(97, 28));

  ReadTag standard(block("Title", "Comment", 17));
  EXPECT_EQ(String("Title"), standard.tag.title());
  EXPECT_EQ(ByteVector(30, 0), ID3v1::Tag().render().mid(3, 30));
}

TEST(ID3v1Tag, FileIdentifierIsTheMarker)
{
  EXPECT_EQ(ByteVector("TAG"), ID3v1::Tag::fileIdentifier());
}

TEST(ID3v1Tag, ATagUnionReportsItsBasicFields)
{
  ID3v1::Tag *tag = new ID3v1::Tag;
  tag->setTitle("Title");
  tag->setTrack(3);
  const Mireth::TagUnion tags(nullptr, nullptr, tag);
  const Mireth::PropertyMap properties = tags.properties();
  EXPECT_EQ(Mireth::StringList("Title"), properties["TITLE"]);
  EXPECT_EQ(Mireth::StringList("3"), properties["TRACKNUMBER"]);
  // Only the two fields that were set appear; empty ones leave no key in the map.
  EXPECT_EQ(2u, properties.size());
}

// ID3v2 tags written by other tools (see tests/data/id3v2/make-fixtures.sh), read with
// the values the tools were given, and written again without losing them.

#include "mireth/id3/v2/id3v2tag.h"

#include "mireth/id3/v2/frames/attachedpictureframe.h"
#include "mireth/id3/v2/frames/chapterframe.h"
#include "mireth/id3/v2/frames/popularimeterframe.h"
#include "mireth/id3/v2/frames/privateframe.h"
#include "mireth/id3/v2/frames/tableofcontentsframe.h"

#include "id3/v2/id3v2builders.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

#include <string>

using namespace Mireth;
using namespace Mireth::ID3v2;
using ID3v2Test::ReadTag;

namespace {

// The encoding is named so that the non-ASCII bytes of the expected texts are decoded as UTF-8.
// The plain char pointer accepts u8 literals up to C++17; in C++20 they have type char8_t and no
// longer convert.
String utf8(const char *s)
{
  return String(s, String::UTF8);
}

StringList utf8List(std::initializer_list<const char *> values)
{
  StringList list;
  for(const char *value : values)
    list.append(utf8(value));
  return list;
}

ByteVector fixture(const std::string &name)
{
  return ID3v2Test::bytes(MirethTest::readFile(MirethTest::dataPath("id3v2/" + name)));
}

// The properties without the list of unsupported data.
PropertyMap values(const PropertyMap &properties)
{
  // Clearing works on a copy, so the caller's map keeps its unsupported data and only the keys
  // with their values are left to compare.
  PropertyMap map = properties;
  map.unsupportedData().clear();
  return map;
}

// Looks at the first frame only. Null means either an empty list or a first frame of another
// class, so callers check the result before using it. The frame is not copied: the pointer is good
// only as long as the tag it was read from.
const AttachedPictureFrame *picture(const FrameList &frames)
{
  return frames.isEmpty() ? nullptr : dynamic_cast<const AttachedPictureFrame *>(frames.front());
}

// The chapter must not be null. Without an embedded TIT2 the result is an empty string, so a lost
// title fails the caller's comparison instead of reaching front() of an empty list.
String embeddedTitle(const ChapterFrame *chapter)
{
  const FrameList &titles = chapter->embeddedFrameList("TIT2");
  return titles.isEmpty() ? String() : titles.front()->toString();
}

// Rendered in both versions and read back, the tag keeps its properties.
void expectPropertiesSurviveRendering(const ID3v2::Tag &tag)
{
  for(int version : { 3, 4 }) {
    SCOPED_TRACE(version);
    const ReadTag again(tag.render(version));
    // Both sides go through values(), so unsupported data may differ between the versions without
    // failing here.
    EXPECT_EQ(values(tag.properties()), values(again->properties()));
    // For chapters and pictures only the number of frames is compared, not their content.
    EXPECT_EQ(tag.frameList("CHAP").size(), again->frameList("CHAP").size());
    EXPECT_EQ(tag.frameList("APIC").size(), again->frameList("APIC").size());
  }
}

} // namespace

TEST(ID3v2TagFiles, ReadsTagsOfFfmpeg)
{
  for(const char *name : { "ffmpeg-v23.mp3", "ffmpeg-v24.mp3" }) {
    SCOPED_TRACE(name);
    const ByteVector data = fixture(name);
    // A failed ASSERT leaves the whole test, not just this round of the loop, so the second file
    // is then not read at all.
    ASSERT_FALSE(data.isEmpty());
    const ReadTag t(data);

    EXPECT_EQ(utf8(u8"Grüße aus Köln – 日本"), t->title());
    EXPECT_EQ(utf8(u8"Ärzte"), t->artist());
    EXPECT_EQ(utf8(u8"Album ½"), t->album());
    // The same frame gives the bare year here and the full 2019-05-04 under DATE below; likewise
    // track() gives 3 where TRACKNUMBER keeps 3/12.
    EXPECT_EQ(2019u, t->year());
    EXPECT_EQ(3u, t->track());
    EXPECT_EQ(String("Trip-Hop"), t->genre());

    const PropertyMap properties = t->properties();
    EXPECT_EQ(StringList("2019-05-04"), properties["DATE"]);
    EXPECT_EQ(StringList(utf8(u8"Die Ärzte")), properties["ALBUMARTIST"]);
    EXPECT_EQ(StringList("9e7e1a9e-5a29-4d5f-a4ae-2d1b6d2c7a01"), properties["MUSICBRAINZ_ALBUMID"]);
    EXPECT_EQ(StringList("-6.50 dB"), properties["REPLAYGAIN_TRACK_GAIN"]);
    // ffmpeg writes the comment as a TXXX frame.
    EXPECT_EQ(StringList("Ein Kommentar"), properties["COMMENT"]);
    EXPECT_EQ(StringList("3/12"), properties["TRACKNUMBER"]);

    const AttachedPictureFrame *cover = picture(t->frameList("APIC"));
    ASSERT_NE(nullptr, cover);
    EXPECT_EQ(String("image/png"), cover->mimeType());
    EXPECT_EQ(AttachedPictureFrame::FrontCover, cover->type());
    EXPECT_EQ(String("Cover"), cover->description());
    // The hex escape ends at P, which is no hex digit, so this is the byte 0x89 followed by PNG,
    // the start of the PNG signature.
    EXPECT_TRUE(cover->picture().startsWith("\x89PNG"));

    const TableOfContentsFrame *toc = TableOfContentsFrame::findTopLevel(t.tag.get());
    ASSERT_NE(nullptr, toc);
    EXPECT_TRUE(toc->isOrdered());
    // Joining the child IDs checks their number and their order in one comparison.
    EXPECT_EQ(ByteVector("ch0,ch1"), toc->childElements().toByteVector(","));

    const ChapterFrame *first = ChapterFrame::findByElementID(t.tag.get(), "ch0");
    const ChapterFrame *second = ChapterFrame::findByElementID(t.tag.get(), "ch1");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(0u, first->startTime());
    EXPECT_EQ(100u, first->endTime());
    // In ID3v2 chapter frames an offset with all bits set means that it is not used and that the
    // time in milliseconds counts instead.
    EXPECT_EQ(0xFFFFFFFFu, first->startOffset());
    EXPECT_EQ(200u, second->endTime());
    EXPECT_EQ(String("Erstes Kapitel"), embeddedTitle(first));
    EXPECT_EQ(String("Zweites Kapitel"), embeddedTitle(second));

    // Called inside the loop, so each source version is rendered as both v2.3 and v2.4, which
    // covers the two conversions as well as the two plain round trips.
    expectPropertiesSurviveRendering(*t.tag);
  }
}

TEST(ID3v2TagFiles, ReadsATagOfLame)
{
  const ReadTag t(fixture("lame-v23.mp3"));
  EXPECT_EQ(3u, t->header()->majorVersion());
  EXPECT_EQ(utf8(u8"Größe – ünïcödé"), t->title());
  EXPECT_EQ(utf8(u8"Åsa"), t->artist());
  EXPECT_EQ(String("Lame Album"), t->album());
  EXPECT_EQ(2007u, t->year());
  EXPECT_EQ(5u, t->track());
  EXPECT_EQ(String("Jazz"), t->genre());
  EXPECT_EQ(String("lame comment"), t->comment());

  const PropertyMap properties = t->properties();
  EXPECT_EQ(StringList("-3.20 dB"), properties["REPLAYGAIN_ALBUM_GAIN"]);
  EXPECT_EQ(StringList("200"), properties["LENGTH"]);
  EXPECT_EQ(StringList("2007"), properties["DATE"]);

  const AttachedPictureFrame *cover = picture(t->frameList("APIC"));
  ASSERT_NE(nullptr, cover);
  // Unlike the ffmpeg fixtures, this picture is not marked as a front cover, so the type has to be
  // read from the frame and not assumed.
  EXPECT_EQ(AttachedPictureFrame::Other, cover->type());
  EXPECT_TRUE(cover->picture().startsWith("\x89PNG"));

  expectPropertiesSurviveRendering(*t.tag);
}

TEST(ID3v2TagFiles, ReadsTagsOfMutagenInEveryEncoding)
{
  // One map serves both files and is compared as a whole, so a missing key fails the test and so
  // does an extra one.
  PropertyMap expected;
  expected.insert("TITLE", utf8List({ u8"Zwölf Bücher – 本" }));
  expected.insert("ARTIST", utf8List({ u8"Ärzte", u8"Björk" }));
  expected.insert("ALBUM", utf8List({ u8"Ελληνικά" }));
  expected.insert("COMPOSER", utf8List({ u8"Dvorák Café" }));
  expected.insert("ALBUMARTIST", StringList("Various"));
  expected.insert("TRACKNUMBER", StringList("7/10"));
  // Both files must give this same text, although ID3v2.3 spreads year, day and time over separate
  // frames and ID3v2.4 has one timestamp.
  expected.insert("DATE", StringList("2021-03-04 05:06"));
  expected.insert("ORIGINALDATE", StringList("1999"));
  expected.insert("GENRE", StringList({ "Rock", "Jazz" }));
  expected.insert("COMMENT", utf8List({ u8"Kommentar äöü" }));
  // The part after the colon keeps this described comment apart from the plain COMMENT above.
  expected.insert("COMMENT:NOTE", StringList("described"));
  expected.insert("LYRICS", utf8List({ u8"Lyrics – ♪" }));
  expected.insert("MUSICBRAINZ_ALBUMID", StringList("9e7e1a9e-5a29-4d5f-a4ae-2d1b6d2c7a01"));
  expected.insert("MUSICBRAINZ_ARTISTID", StringList("5b11f4ce-a62d-471e-81fc-a69a8278c7da"));
  expected.insert("MUSICBRAINZ_TRACKID", StringList("f5d7a1a3-8b3c-4a39-9c86-0d4f5e6a7b80"));
  expected.insert("REPLAYGAIN_TRACK_GAIN", StringList("-6.54 dB"));
  expected.insert("REPLAYGAIN_TRACK_PEAK", StringList("0.988525"));
  expected.insert("ARTISTWEBPAGE", StringList("http://example.org/artist"));
  expected.insert("PERFORMER:GUITAR", utf8List({ u8"Gítarist" }));

  for(const char *name : { "mutagen-v23.mp3", "mutagen-v24.mp3" }) {
    SCOPED_TRACE(name);
    const ReadTag t(fixture(name));
    EXPECT_EQ(expected, values(t->properties()));

    // The roles of mutagen's TIPL are lower case, which the property keys do not take.
    const FrameList &people = t->frameList("TIPL");
    // ID3v2.3 itself calls this list IPLS, yet it is looked up as TIPL for both files. The size
    // check also protects the front() below.
    ASSERT_EQ(1u, people.size());
    // Roles and names alternate in one flat text: producer goes with Pröducer, mix with Mixer.
    EXPECT_EQ(utf8(u8"producer Pröducer mix Mixer"), people.front()->toString());

    const AttachedPictureFrame *cover = picture(t->frameList("APIC"));
    ASSERT_NE(nullptr, cover);
    EXPECT_EQ(utf8(u8"Vörderseite"), cover->description());
    EXPECT_EQ(AttachedPictureFrame::FrontCover, cover->type());

    const auto *rating = dynamic_cast<PopularimeterFrame *>(t->frameList("POPM").front());
    ASSERT_NE(nullptr, rating);
    EXPECT_EQ(String("rater@example.org"), rating->email());
    EXPECT_EQ(196, rating->rating());
    EXPECT_EQ(3u, rating->counter());

    const auto *priv = dynamic_cast<PrivateFrame *>(t->frameList("PRIV").front());
    ASSERT_NE(nullptr, priv);
    // The length is passed because the data starts with a zero byte, where a C string would end.
    EXPECT_EQ(ByteVector("\0\1\2", 3), priv->data());

    const TableOfContentsFrame *toc = TableOfContentsFrame::findByElementID(t.tag.get(), "toc");
    ASSERT_NE(nullptr, toc);
    EXPECT_TRUE(toc->isTopLevel());
    EXPECT_EQ(ByteVector("ch1,ch2"), toc->childElements().toByteVector(","));
    ASSERT_EQ(1u, toc->embeddedFrameList("TIT2").size());
    EXPECT_EQ(String("Inhalt"), toc->embeddedFrameList("TIT2").front()->toString());

    const ChapterFrame *second = ChapterFrame::findByElementID(t.tag.get(), "ch2");
    ASSERT_NE(nullptr, second);
    // These chapters carry real byte offsets, in contrast to the unused ones in the ffmpeg
    // fixtures.
    EXPECT_EQ(417u, second->startOffset());
    EXPECT_EQ(834u, second->endOffset());
    EXPECT_EQ(String("Kapitel zwei"), embeddedTitle(second));
    // The helper works on embedded lists too: the picture sits inside the chapter and is separate
    // from the cover in the tag's own list.
    EXPECT_NE(nullptr, picture(second->embeddedFrameList("APIC")));

    expectPropertiesSurviveRendering(*t.tag);
  }
}

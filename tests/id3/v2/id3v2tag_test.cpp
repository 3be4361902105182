/*
 * Exercises ID3v2 tags end to end: bytes built by the helpers of ID3v2Test are parsed through
 * ReadTag, and the tests look at the resulting frames, basic fields and properties, or render the
 * tag and compare the output. Expected sizes are worked out by hand from a ten-byte tag header, a
 * ten-byte frame header in 2.3 and 2.4, and one encoding byte before the text. Several tests
 * depend on the order of calls, because render() updates the tag's header and looking up a frame
 * ID adds an entry to the tag's map of groups.
 */
#include "mireth/id3/v2/id3v2tag.h"

#include "mireth/id3/v2/frames/attachedpictureframe.h"
#include "mireth/id3/v2/frames/chapterframe.h"
#include "mireth/id3/v2/frames/commentsframe.h"
#include "mireth/id3/v2/frames/podcastframe.h"
#include "mireth/id3/v2/frames/privateframe.h"
#include "mireth/id3/v2/frames/textidentificationframe.h"
#include "mireth/id3/v2/frames/uniquefileidentifierframe.h"
#include "mireth/id3/v2/frames/unknownframe.h"
#include "mireth/id3/v2/frames/unsynchronizedlyricsframe.h"
#include "mireth/id3/v2/frames/urllinkframe.h"
#include "mireth/id3/v2/frames/usertextidentificationframe.h"
#include "mireth/id3/v2/frames/userurllinkframe.h"
#include "mireth/id3/v2/id3v2extendedheader.h"
#include "mireth/id3/v2/id3v2framefactory.h"
#include "mireth/id3/v2/id3v2framestore_p.h"
#include "mireth/id3/v2/id3v2latin1stringhandler.h"

#include "id3/v2/id3v2builders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Mireth;
using namespace Mireth::ID3v2;
using ID3v2Test::bytes;
using ID3v2Test::frame;
using ID3v2Test::ReadTag;
using ID3v2Test::tag;
using ID3v2Test::textFrame;

namespace {

// Gives a test a factory of its own, so that changing the default text encoding does not touch the
// shared FrameFactory::instance() that other tests read with.
class TestFactory : public FrameFactory
{
public:
  TestFactory() = default;
  ~TestFactory() override = default;
};

// The IDs of the frames, in order, joined with ' '.
std::string ids(const FrameList &frames)
{
  std::string s;
  for(const Frame *f : frames) {
    if(!s.empty())
      s += ' ';
    // The size is passed along with the data, so an ID of three letters, an empty one or one that
    // contains a zero byte is taken at its real length.
    s += std::string(f->frameID().data(), f->frameID().size());
  }
  return s;
}

// The frames of rendered 2.3 tag bytes as they are written, without the conversions
// of reading: "ID=value|value ..." for Latin-1 text frames, in order.
std::string rawFrames23(const ByteVector &data)
{
  std::string s;
  // Frames start after the ten-byte tag header. The walk ends at the first zero byte where an ID
  // should be, which is the padding, or when no more than a frame header is left.
  unsigned position = 10;
  while(position + 10 < data.size() && data[position] != 0) {
    const ByteVector id = data.mid(position, 4);
    // The size is read as a plain big-endian integer, as 2.3 stores it; it leaves out the ten
    // bytes of the frame header. A TIT2 frame with the text "x" has size 2, so the next frame is
    // looked for at 10 + 10 + 2 = 22.
    const unsigned size = data.toUInt(position + 4, true);
    const ByteVector body = data.mid(position + 10, size);
    if(!s.empty())
      s += ' ';
    s += std::string(id.data(), 4) + "=";
    // Index 0 is the encoding byte and is skipped. The zero bytes that separate values become '|',
    // so the body "\0guitar\0B" gives "guitar|B".
    for(unsigned i = 1; i < body.size(); ++i)
      s += body[i] == 0 ? '|' : body[i];
    position += 10 + size;
  }
  return s;
}

// The frames of rendered tag bytes, read back.
std::string renderedIDs(const ByteVector &data)
{
  // The temporary ReadTag lives until the whole expression has been evaluated, and ids() builds a
  // string of its own, so the result does not refer to frames that are gone.
  return ids(ReadTag(data)->frameList());
}

// A frame whose fields are given bytes, rendered without copying them.
class BulkFrame : public Frame
{
public:
  // The ID belongs to no frame class used here. Both the ID and the bytes are fixed at
  // construction, and parseFields() ignores its input, so such a frame is only for rendering.
  explicit BulkFrame(const ByteVector &fields) :
    Frame(ByteVector("XBLK")),
    fields(fields)
  {
  }

  String toString() const override { return String(); }

protected:
  void parseFields(const ByteVector &) override {}
  ByteVector renderFields() const override { return fields; }

private:
  ByteVector fields;
};

// Returns null both when the tag has no frame with the ID and when the first one is of another
// class. The emptiness check has to come before front(). The lookup also leaves an entry for the
// ID in the tag's map, which matters to tests that count its groups.
TextIdentificationFrame *textFrameOf(const ID3v2::Tag &t, const ByteVector &id)
{
  const FrameList &frames = t.frameList(id);
  return frames.isEmpty() ? nullptr : dynamic_cast<TextIdentificationFrame *>(frames.front());
}

String fieldsOf(const ID3v2::Tag &t, const ByteVector &id)
{
  const TextIdentificationFrame *f = textFrameOf(t, id);
  // "-" stands for a missing frame, which keeps it apart from a frame that is there but has no
  // text.
  return f ? f->fieldList().toString("|") : String("-");
}

// The caller owns the new frame until it hands it to a tag or to a list that owns its frames.
TextIdentificationFrame *newText(const ByteVector &id, const StringList &values,
                                 String::Type encoding = String::Latin1)
{
  auto *f = new TextIdentificationFrame(id, encoding);
  f->setText(values);
  return f;
}

} // namespace

// ---------------------------------------------------------------------------------
// Reading

TEST(ID3v2Tag, ReadsFramesUpToTheEndOfTheFrames)
{
  // With one letter of text each frame takes 10 + 1 + 1 = 12 bytes.
  const ByteVector a = textFrame(4, "TIT2", "A");
  const ByteVector b = textFrame(4, "TPE1", "B");
  // Where a frame cannot be read, reading stops instead of searching on: in the rows with a zero
  // byte and with the ID "T!T3" a good TPE1 frame follows and is still not found. In the two rows
  // about the tag size a good frame lies behind the header, but the size gives it no room: it is
  // 0, or its last byte 0x80 has the high bit that a synch-safe integer must leave clear.
  const struct
  {
    const char *name;
    ByteVector data;
    const char *frames;
  } rows[] = {
    { "padding", tag(4, a + b, 500), "TIT2 TPE1" },
    { "a zero byte where a frame begins", tag(4, a + ByteVector(1, 0) + b), "TIT2" },
    { "an invalid frame ID", tag(4, a + textFrame(4, "T!T3", "x") + b), "TIT2" },
    { "a frame larger than the tag", tag(4, a + b.mid(0, 8)), "TIT2" },
    { "tag size 0", tag(4, ByteVector()) + a, "" },
    { "invalid tag size", bytes(std::string("ID3\4\0\0\0\0\0\x80", 10)) + a, "" },
    { "less than a frame header", tag(4, a.mid(0, 9)), "" },
    { "2.2 frames", tag(2, textFrame(2, "TT2", "A") + textFrame(2, "TP1", "B")), "TIT2 TPE1" },
    { "2.3 frames", tag(3, textFrame(3, "TIT2", "A") + textFrame(3, "TPE1", "B")), "TIT2 TPE1" },
    // The tag size leaves out the footer: the last frame reaches the end of the size.
    { "footer", tag(4, a + b, 0, 0x10) + bytes(std::string("3DI\4\0\x10\0\0\0\x16", 10)),
      "TIT2 TPE1" },
  };

  for(const auto &row : rows) {
    SCOPED_TRACE(row.name);
    const ReadTag t(row.data);
    EXPECT_EQ(row.frames, ids(t->frameList()));
  }
}

TEST(ID3v2Tag, ReadsUnsynchronisedAndExtendedTags)
{
  // 2.3 unsynchronises the whole tag: a zero byte follows each 0xFF that would look
  // like the start of an MPEG frame.
  ByteVector unsynchronised =
    frame(3, "PRIV", bytes(std::string("o\0\xFF\xE0", 4))) + textFrame(3, "TIT2", "A");
  // The extra byte goes in after the frame was built, so the PRIV size field still says 4 while
  // the body now takes 5 bytes. The tag therefore has to be decoded before it is split into
  // frames; otherwise TIT2 would be looked for one byte too early.
  unsynchronised.replace(bytes("\xFF\xE0"), bytes(std::string("\xFF\0\xE0", 3)));

  ReadTag t(tag(3, unsynchronised, 0, 0x80));
  // This has to stop the test on a mismatch, because the next line dereferences the first frame as
  // a PrivateFrame without a check.
  ASSERT_EQ(std::string("PRIV TIT2"), ids(t->frameList()));
  EXPECT_EQ(bytes("\xFF\xE0"), dynamic_cast<PrivateFrame *>(t->frameList().front())->data());

  // The 2.3 size field of the extended header leaves out its own four bytes; the one
  // of 2.4 counts the whole extended header. Frames reach the end of the tag.
  const ByteVector frames = textFrame(3, "TIT2", "A") + textFrame(3, "TPE1", std::string(20, 'b'));
  // Four size bytes holding 6, two flag bytes and four bytes of padding size: ten bytes in all.
  // The reader has to skip 6 + 4 = 10 to land on TIT2, while size() below still reports the stored
  // 6.
  const ByteVector v3Extended = bytes(std::string("\0\0\0\6\0\0\0\0\0\0", 10));
  t = ReadTag(tag(3, v3Extended + frames, 0, 0x40));
  EXPECT_EQ(std::string("TIT2 TPE1"), ids(t->frameList()));
  ASSERT_NE(nullptr, t->extendedHeader());
  EXPECT_EQ(6u, t->extendedHeader()->size());

  // Here the 6 covers the size field itself, the count of flag bytes and the one flag byte. Adding
  // four as for 2.3 would skip into the header of TIT2.
  const ByteVector v4Extended = bytes(std::string("\0\0\0\6\1\0", 6));
  t = ReadTag(tag(4, v4Extended + textFrame(4, "TIT2", "A") + textFrame(4, "TPE1", "B"), 0, 0x40));
  EXPECT_EQ(std::string("TIT2 TPE1"), ids(t->frameList()));

  // An extended header larger than the tag is not skipped.
  t = ReadTag(tag(4, textFrame(4, "TIT2", "A"), 0, 0x40));
  // The letters "TIT2" stand where the extended header's size would be. Read as a synch-safe
  // integer, 'T' (0x54) alone contributes 84 * 2^21, about 176 million, against the 12 bytes the
  // tag holds.
  EXPECT_EQ(std::string("TIT2"), ids(t->frameList()));
}

TEST(ID3v2Tag, CountsCompleteTagsThatFollowIt)
{
  // The padding is chosen to give round sizes. The frame with "first" takes 16 bytes, so 10 + 16 +
  // 84 = 110; the one with "second" takes 17, so 10 + 17 + 33 = 60.
  const ByteVector first = tag(4, textFrame(4, "TIT2", "first"), 100 - 16);
  const ByteVector second = tag(4, textFrame(4, "TIT2", "second"), 50 - 17);
  const ByteVector audio(300, '\xAA');
  ASSERT_EQ(110u, first.size());
  ASSERT_EQ(60u, second.size());

  // The complete size grows by each further tag that starts right where the last one ended and
  // fits in the file: 110, then 170, then 230. In the row of zeros the second header claims 50
  // bytes and counts as 60, whatever they contain. At offset 170 there are still 50 zeros, so the
  // search ends there and the tag behind them is not counted.
  const struct
  {
    const char *name;
    ByteVector data;
    unsigned completeTagSize;
  } rows[] = {
    { "one tag", first + audio, 110 },
    { "two tags", first + second + audio, 170 },
    { "three tags", first + second + second + audio, 230 },
    { "a following tag that runs past the end", first + second.mid(0, 59), 110 },
    // Counted when it lies within the file, whatever it holds.
    { "a header of zeros", first + second.mid(0, 10) + ByteVector(100, 0) + second, 170 },
    { "a following tag cut short, then a complete one", first + second.mid(0, 30), 110 },
    { "a following header cut short", first + second.mid(0, 9), 110 },
  };

  for(const auto &row : rows) {
    SCOPED_TRACE(row.name);
    const ReadTag t(row.data);
    EXPECT_EQ(row.completeTagSize, t->header()->completeTagSize());
    // The following tags add only to the size: their frames are not read, so the title stays that
    // of the first tag.
    EXPECT_EQ(String("first"), t->title());
  }
}

TEST(ID3v2Tag, CapsItsSizeAtTheEndOfTheFile)
{
  // A tag cut short: what it claims beyond the end of the file is not its to replace.
  const ByteVector whole = tag(4, textFrame(4, "TIT2", "A") + textFrame(4, "TPE1", "B"), 200);
  ReadTag t(whole.mid(0, 100));
  EXPECT_EQ(100u, t->header()->completeTagSize());
  EXPECT_EQ(std::string("TIT2 TPE1"), ids(t->frameList()));

  // With a footer flag the footer is missing too.
  t = ReadTag(tag(4, textFrame(4, "TIT2", "A"), 0, 0x10));
  // Header and frame make 10 + 12 = 22 bytes, which is all the file has. A footer would need ten
  // more, so the flag is not believed and the size stays at 22.
  EXPECT_EQ(22u, t->header()->completeTagSize());
  EXPECT_FALSE(t->header()->footerPresent());

  // At an offset.
  t = ReadTag(ByteVector(50, 'x') + whole.mid(0, 40), 50);
  // The size is counted from where the tag starts, not from the start of the file: of 90 bytes, 50
  // come before the tag and 40 belong to it.
  EXPECT_EQ(40u, t->header()->completeTagSize());
  EXPECT_EQ(String("A"), t->title());
}

TEST(ID3v2Tag, ReadsNothingWithoutAFile)
{
  ID3v2::Tag none(nullptr, 0, nullptr);
  EXPECT_TRUE(none.isEmpty());
  // Without a file the tag size is 0, and the ten bytes of the header remain.
  EXPECT_EQ(10u, none.header()->completeTagSize());

  const ReadTag beyond(tag(4, textFrame(4, "TIT2", "A")), 1000);
  EXPECT_TRUE(beyond->isEmpty());
}

// ---------------------------------------------------------------------------------
// Basic fields

TEST(ID3v2Tag, ReadsTheBasicFields)
{
  // The rows of data are arranged so that a wrong choice shows: there is a second TIT2 frame that
  // must be ignored, and the COMM frame with a description comes before the one without, which
  // comment() has to prefer.
  const ReadTag t(tag(4, textFrame(4, "TIT2", "A|B") + textFrame(4, "TIT2", "second") +
                           textFrame(4, "TPE1", "Artist") + textFrame(4, "TALB", "Album") +
                           frame(4, "COMM", bytes(std::string("\0engdesc\0described", 18))) +
                           frame(4, "COMM", bytes(std::string("\0eng\0plain", 10))) +
                           textFrame(4, "TCON", "17|Rock|9|") + textFrame(4, "TDRC", "2004-12-03") +
                           textFrame(4, "TRCK", "3/12")));
  EXPECT_EQ(String("A B"), t->title());
  EXPECT_EQ(String("Artist"), t->artist());
  EXPECT_EQ(String("Album"), t->album());
  EXPECT_EQ(String("plain"), t->comment());
  // From "17|Rock|9|", 17 is looked up as Rock, the name Rock then repeats it and is dropped, 9 is
  // Metal, and the empty last value is left out. The names are joined with a space.
  EXPECT_EQ(String("Rock Metal"), t->genre());
  EXPECT_EQ(2004u, t->year());
  EXPECT_EQ(3u, t->track());

  // A number without a genre, such as 200, gives nothing, while text that is not a number, "-1"
  // included, is kept as it is. A parenthesised part that is no genre number is dropped from
  // "(Foo)Bar".
  const struct
  {
    const char *tcon;
    const char *genre;
  } genres[] = {
    { "200", "" }, { "200|Pop", "Pop" }, { "(Foo)Bar", "Bar" }, { "Trip-Hop", "Trip-Hop" },
    { "17|17", "Rock" }, { "-1", "-1" },
  };
  for(const auto &row : genres) {
    SCOPED_TRACE(row.tcon);
    const ReadTag g(tag(4, textFrame(4, "TCON", row.tcon)));
    EXPECT_EQ(String(row.genre), g->genre());
  }

  const ReadTag other(tag(4, frame(4, "COMM", bytes(std::string("\0enga\0first", 11))) +
                               frame(4, "COMM", bytes(std::string("\0engb\0second", 12)))));
  // When no COMM frame has an empty description, the first one in the tag is used.
  EXPECT_EQ(String("first"), other->comment());

  const ID3v2::Tag empty;
  EXPECT_EQ(String(), empty.title());
  EXPECT_EQ(String(), empty.comment());
  EXPECT_EQ(String(), empty.genre());
  EXPECT_EQ(0u, empty.year());
  EXPECT_EQ(0u, empty.track());
}

TEST(ID3v2Tag, WritesTheBasicFields)
{
  // Declared before the tag so that it is destroyed after it. The tag goes on using the factory
  // after reading: the frames that the setters below create take their encoding from it.
  TestFactory factory;
  factory.setDefaultTextEncoding(String::UTF16);
  ReadTag t(tag(4, frame(4, "COMM", bytes(std::string("\0enga\0first", 11))) +
                     frame(4, "COMM", bytes(std::string("\0eng\0second", 11)))),
            0, &factory);

  t->setTitle("Title");
  t->setArtist("Artist");
  t->setAlbum("Album");
  // The setter stores the text as it is given, and only genre() interprets it; the raw field is
  // checked below for that reason.
  t->setGenre("(17)");
  t->setYear(2004);
  t->setTrack(7);
  t->setComment("changed");
  // Both COMM frames keep their places and new frames are appended in the order of the calls. No
  // third COMM frame appears, since setComment() changes the one without a description, here the
  // last, and leaves "first" alone.
  EXPECT_EQ(std::string("COMM COMM TIT2 TPE1 TALB TCON TDRC TRCK"), ids(t->frameList()));
  EXPECT_EQ(String("Title"), t->title());
  EXPECT_EQ(String::UTF16, textFrameOf(*t.tag, "TIT2")->textEncoding());
  EXPECT_EQ(String("(17)"), fieldsOf(*t.tag, "TCON"));
  EXPECT_EQ(String("2004"), fieldsOf(*t.tag, "TDRC"));
  EXPECT_EQ(String("7"), fieldsOf(*t.tag, "TRCK"));
  EXPECT_EQ(String("changed"), t->frameList("COMM").back()->toString());
  EXPECT_EQ(String("first"), t->frameList("COMM").front()->toString());

  // The first frame of an ID is changed, not a new one added.
  t->setTitle("Again");
  EXPECT_EQ(1u, t->frameList("TIT2").size());
  EXPECT_EQ(String("Again"), t->title());

  // Empty values and 0 remove.
  t->setTitle("");
  t->setArtist("");
  t->setAlbum("");
  t->setGenre("");
  t->setYear(0);
  t->setTrack(0);
  // An empty comment removes the COMM frame with a description as well; otherwise the tag would
  // not be empty on the next line.
  t->setComment("");
  EXPECT_TRUE(t->isEmpty());

  // A comment without COMM frames gets one in the default encoding.
  t->setComment("new");
  const auto *comment = dynamic_cast<CommentsFrame *>(t->frameList("COMM").front());
  ASSERT_NE(nullptr, comment);
  EXPECT_EQ(String::UTF16, comment->textEncoding());
  EXPECT_EQ(String("new"), t->comment());
}

TEST(ID3v2Tag, AddsAndRemovesFrames)
{
  ID3v2::Tag t;
  auto *a = newText("TIT2", StringList("a"));
  auto *b = newText("TIT2", StringList("b"));
  auto *c = newText("TPE1", StringList("c"));
  t.addFrame(a);
  t.addFrame(b);
  t.addFrame(c);
  EXPECT_EQ(2u, t.frameList("TIT2").size());
  EXPECT_EQ(2u, t.frameListMap().size());

  // This frame has the ID of two frames in the tag but is not one of them. Removal has to go by
  // the pointer: an equal ID must not take out another frame, and an object on the stack must not
  // be deleted.
  TextIdentificationFrame stranger("TIT2", String::Latin1);
  t.removeFrame(&stranger);
  EXPECT_EQ(3u, t.frameList().size());

  // With false the frame is taken out but not deleted, and ownership returns to the caller, hence
  // the delete below.
  t.removeFrame(a, false);
  EXPECT_EQ(std::string("TIT2 TPE1"), ids(t.frameList()));
  EXPECT_EQ(b, t.frameList("TIT2").front());
  delete a;

  // A frame whose ID was changed after it was added is still taken out of its group.
  c->header()->setFrameID("TPE2");
  t.removeFrame(c);
  EXPECT_TRUE(t.frameList("TPE1").isEmpty());

  t.removeFrames("TIT2");
  EXPECT_TRUE(t.isEmpty());
  EXPECT_TRUE(t.frameList("XXXX").isEmpty());

  // Frames are grouped under the ID they had when they were added, whether the groups
  // are looked at before or after the ID changes.
  auto *d = newText("TALB", StringList("d"));
  auto *e = newText("TCOM", StringList("e"));
  t.addFrame(d);
  t.addFrame(e);
  d->header()->setFrameID("TOAL");
  EXPECT_EQ(d, t.frameList("TALB").front());
  EXPECT_TRUE(t.frameList("TOAL").isEmpty());
  e->header()->setFrameID("TEXT");
  EXPECT_EQ(e, t.frameListMap().value("TCOM").front());
  // contains() is asked because frameList("TEXT") would itself create an empty entry, as the
  // lookup of TOAL above did.
  EXPECT_FALSE(t.frameListMap().contains("TEXT"));

  // What frameList(id) and frameListMap() handed out stays up to date.
  ID3v2::Tag u;
  // The reference is taken while the group is still empty. It has to refer to the map's own entry
  // and stay valid as other frames and groups are added; a copy would still have size 0 two lines
  // below.
  const FrameList &titles = u.frameList("TIT2");
  u.addFrame(newText("TIT2", StringList("t")));
  EXPECT_EQ(1u, titles.size());
  const FrameListMap &groups = u.frameListMap();
  u.addFrame(newText("TRCK", StringList("1")));
  EXPECT_EQ(1u, groups.value("TRCK").size());
}

// Frames are grouped by their whole ID: IDs of different lengths never meet, the empty
// ID included, and an ID longer than any frame's finds none. Every ID looked up gets its
// entry in the map.
TEST(ID3v2Tag, GroupsFramesByWholeID)
{
  ID3v2::Tag t;
  auto *v22 = newText("TT2", StringList("short"));
  auto *v24 = newText("TIT2", StringList("title"));
  auto *unnamed = newText(ByteVector(), StringList("unnamed"));
  t.addFrame(v22);
  t.addFrame(v24);
  t.addFrame(unnamed);

  // The IDs come close to each other on purpose. A scheme that pads three letters with a zero byte
  // to fill four would mix up "TT2" with "TT2\0", and one that cuts IDs at four bytes would find
  // TIT2 for "TIT2X". The explicit lengths keep the zero bytes in the IDs.
  const struct {
    ByteVector id;
    Frame *only;
  } cases[] = {
    { "TT2", v22 },
    { "TIT2", v24 },
    { ByteVector(), unnamed },
    { ByteVector("TT2\0", 4), nullptr },
    { ByteVector("\0TT2", 4), nullptr },
    { "TIT2X", nullptr },
    { "TIT", nullptr },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(std::string(c.id.data(), c.id.size()));
    const FrameList &group = t.frameList(c.id);
    ASSERT_EQ(c.only ? 1u : 0u, group.size());
    if(c.only) {
      EXPECT_EQ(c.only, group.front());
    }
  }
  // The seven IDs looked up are all different, so the map has seven entries, four of them empty.
  // The list of frames still has the three that were added.
  EXPECT_EQ(std::size(cases), t.frameListMap().size());
  EXPECT_EQ(3u, t.frameList().size());
}

// The factory looks a few IDs up in every 2.3 tag it has read; however often that is
// done, the IDs it looked up are in the map, empty where the tag has no such frame.
TEST(ID3v2Tag, IDsLookedUpWhileReadingAreInTheMap)
{
  const ReadTag t(tag(3, textFrame(3, "TYER", "2001") + textFrame(3, "TIT2", "Title")));
  // Reading has already done this once. Repeating it must neither add a second TDRC frame nor lose
  // the entries of the IDs it looks up.
  for(int i = 0; i < 3; ++i)
    FrameFactory::instance()->rebuildAggregateFrames(t.tag.get());
  const FrameListMap &groups = t->frameListMap();
  // TDRC, made from TYER, and TIT2 hold a frame each; TDAT and TIPL were only looked up.
  EXPECT_EQ(4u, groups.size());
  EXPECT_EQ(1u, groups.value("TDRC").size());
  EXPECT_EQ(1u, groups.value("TIT2").size());
  EXPECT_TRUE(groups.contains("TDAT"));
  EXPECT_TRUE(groups.contains("TIPL"));
  EXPECT_EQ(2001u, t->year());
}

// ---------------------------------------------------------------------------------
// Properties

TEST(ID3v2Tag, ReportsFramesAsProperties)
{
  const ReadTag t(tag(4, textFrame(4, "TIT2", "Title") + textFrame(4, "TPE1", "A|B") +
                           frame(4, "TXXX", bytes(std::string("\0MusicBrainz Album Id\0id", 24))) +
                           frame(4, "COMM", bytes(std::string("\0eng\0Comment", 12))) +
                           frame(4, "APIC", bytes(std::string("\0image/png\0\3\0png", 15))) +
                           frame(4, "XYZW", bytes("unknown"))));
  const PropertyMap properties = t->properties();
  EXPECT_EQ(StringList("Title"), properties["TITLE"]);
  EXPECT_EQ(StringList({ "A", "B" }), properties["ARTIST"]);
  EXPECT_EQ(StringList("id"), properties["MUSICBRAINZ_ALBUMID"]);
  EXPECT_EQ(StringList("Comment"), properties["COMMENT"]);
  // Frames without a property form are listed in unsupportedData() and do not count towards the
  // size.
  EXPECT_EQ(4u, properties.size());
  EXPECT_EQ(StringList({ "APIC", "UNKNOWN/XYZW" }), properties.unsupportedData());
}

// The tag adds its frames' properties straight into one map; the result is what merging
// every frame's own property map in order gives, for each class that has a property
// form, keys shared by several frames included.
TEST(ID3v2Tag, PropertiesAreTheMergedPropertiesOfTheFrames)
{
  ID3v2::Tag t;
  const auto add = [&](Frame *f) { t.addFrame(f); };
  add(newText("TIT2", StringList({ "a", "b" })));
  add(newText("TIT2", StringList("c")));
  add(newText("TDRC", StringList("2004-12-03T15:45")));
  add(newText("TCON", StringList({ "17", "Jazz" })));
  add(newText("TXYZ", StringList("no key")));
  add(new UserTextIdentificationFrame("MusicBrainz Album Id", StringList("id"), String::Latin1));
  add(new UserTextIdentificationFrame("Custom", StringList({ "x", "y" }), String::Latin1));
  // The descriptions are chosen to collide: "" and "Comment" both lead to the key COMMENT, and
  // "Foo" and "foo" to COMMENT:FOO, because case is dropped from the key. Values that meet under
  // one key are appended in frame order.
  for(const char *description : { "", "Comment", "Foo", "foo" }) {
    auto *comment = new CommentsFrame(String::Latin1);
    comment->setDescription(description);
    comment->setText(String("c-") + description);
    add(comment);
  }
  for(const char *description : { "", "Verse" }) {
    auto *lyrics = new UnsynchronizedLyricsFrame(String::Latin1);
    lyrics->setDescription(description);
    lyrics->setText("la");
    add(lyrics);
  }
  for(const char *description : { "", "Shop" }) {
    auto *link = new UserUrlLinkFrame(String::Latin1);
    link->setDescription(description);
    link->setUrl("http://u");
    add(link);
  }
  for(const char *id : { "WOAR", "WOAR", "WXYZ" }) {
    auto *link = new UrlLinkFrame(ByteVector(id));
    link->setUrl("http://w");
    add(link);
  }
  add(new UniqueFileIdentifierFrame("http://musicbrainz.org", "track"));
  add(new UniqueFileIdentifierFrame("other", "x"));
  add(new PodcastFrame());
  add(new PodcastFrame());
  add(new PrivateFrame());

  // The reference result: each frame makes a map of its own and the maps are merged in tag order.
  // The shortcut taken by properties() has to agree with it, the order of values included.
  PropertyMap merged;
  for(const Frame *f : t.frameList())
    merged.merge(f->asProperties());
  const PropertyMap properties = t.properties();
  EXPECT_EQ(merged, properties);
  EXPECT_EQ(merged.unsupportedData(), properties.unsupportedData());
  EXPECT_EQ(StringList({ "c-", "c-Comment" }), properties["COMMENT"]);
  EXPECT_EQ(StringList({ "c-Foo", "c-foo" }), properties["COMMENT:FOO"]);
  EXPECT_EQ(StringList({ "http://w", "http://w" }), properties["ARTISTWEBPAGE"]);
  EXPECT_EQ(StringList(), properties["PODCAST"]);
  // An empty list alone would not show that the key is there, so its presence is checked
  // separately.
  EXPECT_TRUE(properties.contains("PODCAST"));
  EXPECT_EQ(StringList("track"), properties["MUSICBRAINZ_TRACKID"]);
  EXPECT_EQ(StringList({ "TXYZ", "WXYZ", "UFID/other", "PRIV" }), properties.unsupportedData());
}

// Frames of classes derived from the library's frame classes give the properties of
// the class they derive from.
TEST(ID3v2Tag, ReportsFramesOfDerivedClassesAsTheirBase)
{
  // The local classes below stand for a program's own subclasses. Code that picked the property
  // form by comparing exact types would miss them, so these tests fail if the base class is no
  // longer recognised.
  struct Comment : CommentsFrame {};
  struct UserText : UserTextIdentificationFrame
  {
    UserText() : UserTextIdentificationFrame("MusicBrainz Album Id", StringList("id"), String::Latin1) {}
  };
  struct Text : TextIdentificationFrame
  {
    Text() : TextIdentificationFrame("TCON", String::Latin1) { setText(StringList({ "17", "Jazz" })); }
  };
  struct Unknown : UnknownFrame
  {
    Unknown() : UnknownFrame(frame(4, "XYZW", bytes("unknown"))) {}
  };
  struct Picture : AttachedPictureFrame {};

  ID3v2::Tag t;
  auto *comment = new Comment;
  comment->setText("Comment");
  t.addFrame(comment);
  t.addFrame(new UserText);
  t.addFrame(new Text);
  t.addFrame(new Unknown);
  t.addFrame(new Picture);

  const PropertyMap properties = t.properties();
  EXPECT_EQ(StringList("Comment"), properties["COMMENT"]);
  EXPECT_EQ(StringList("id"), properties["MUSICBRAINZ_ALBUMID"]);
  EXPECT_EQ(StringList({ "Rock", "Jazz" }), properties["GENRE"]);
  EXPECT_EQ(3u, properties.size());
  EXPECT_EQ(StringList({ "UNKNOWN/XYZW", "APIC" }), properties.unsupportedData());
}

TEST(ID3v2Tag, SetsProperties)
{
  ReadTag t(tag(4, textFrame(4, "TIT2", "T") + textFrame(4, "TPE1", "A") +
                     frame(4, "APIC", bytes(std::string("\0image/png\0\3\0png", 15)))));
  // The pointer is remembered to show that a frame whose values do not change is kept as the same
  // object and not replaced by an equal one.
  Frame *title = t->frameList("TIT2").front();

  PropertyMap properties;
  properties.insert("TITLE", StringList("T"));
  // The map has no ARTIST, so TPE1 goes. APIC stays although the map does not mention it, because
  // it has no property form and counts as unsupported data.
  EXPECT_TRUE(t->setProperties(properties).isEmpty());
  EXPECT_EQ(std::string("TIT2 APIC"), ids(t->frameList()));
  EXPECT_EQ(title, t->frameList("TIT2").front());

  properties.insert("ARTIST", StringList({ "A", "B" }));
  properties.insert("PRODUCER", StringList("P"));
  properties.insert("PERFORMER:GUITAR", StringList("G"));
  properties.insert("MUSICBRAINZ_ALBUMID", StringList("id"));
  t->setProperties(properties);
  // Kept frames hold their places at the front. The new ones follow, first the credits (PRODUCER
  // in TIPL, the performer in TMCL), then TPE1 for the changed artist and TXXX for the album ID.
  EXPECT_EQ(std::string("TIT2 APIC TIPL TMCL TPE1 TXXX"), ids(t->frameList()));
  PropertyMap written = t->properties();
  EXPECT_EQ(StringList("APIC"), written.unsupportedData());
  // Cleared so that the comparison below is about the properties that were set, without the entry
  // for APIC.
  written.unsupportedData().clear();
  EXPECT_EQ(properties, written);

  properties.erase("ARTIST");
  properties.erase("PRODUCER");
  t->setProperties(properties);
  // TIPL held nothing but the producer, so it disappears with that key.
  EXPECT_EQ(std::string("TIT2 APIC TMCL TXXX"), ids(t->frameList()));
}

TEST(ID3v2Tag, SettingPropertiesKeepsFramesThatShareAKey)
{
  // COMM frames in two languages and an encoder's TXXX comment all give COMMENT. Set back
  // with the same values they stay as they are; with other values they make way for one
  // frame that holds the new ones.
  ReadTag t(tag(4, frame(4, "COMM", bytes(std::string("\0eng\0A", 6))) + textFrame(4, "TIT2", "T") +
                     frame(4, "COMM", bytes(std::string("\0deu\0K", 6))) +
                     frame(4, "TXXX", bytes(std::string("\0comment\0E", 11)))));
  // The elements are pointers, so the comparison after setting the properties back shows that the
  // very same frames are there in the same order.
  const FrameList before = t->frameList();
  PropertyMap properties = t->properties();
  ASSERT_EQ(StringList({ "A", "K", "E" }), properties["COMMENT"]);
  t->setProperties(properties);
  EXPECT_EQ(before, t->frameList());

  properties.replace("COMMENT", StringList({ "K", "A", "E" }));
  t->setProperties(properties);
  // The same three values in another order count as a change: all three frames are removed and a
  // single TXXX frame carries the new list.
  EXPECT_EQ(std::string("TIT2 TXXX"), ids(t->frameList()));
  EXPECT_EQ(StringList({ "K", "A", "E" }), t->properties()["COMMENT"]);
}

TEST(ID3v2Tag, SettingPropertiesKeepsCreditsItCannotMap)
{
  // A TIPL frame with a role that has no property (a 2.3 IPLS frame naming an instrument
  // becomes one) is unsupported data: setting the properties back leaves it, and a TIPL
  // frame that maps is replaced as its keys change.
  const std::string credits = std::string("\0PRODUCER\0P\0guitar\0G", 20);
  // One role without a property makes the whole frame unsupported, the PRODUCER entry beside it
  // included. The title is changed to show that the frame survives a call that really alters the
  // tag.
  ReadTag t(tag(4, textFrame(4, "TIT2", "T") + frame(4, "TIPL", bytes(credits))));
  PropertyMap properties = t->properties();
  ASSERT_EQ(StringList("TIPL"), properties.unsupportedData());
  properties.replace("TITLE", StringList("U"));
  t->setProperties(properties);
  ASSERT_EQ(1u, t->frameList("TIPL").size());
  EXPECT_EQ(StringList({ "PRODUCER", "P", "guitar", "G" }),
            dynamic_cast<TextIdentificationFrame *>(t->frameList("TIPL").front())->fieldList());

  ReadTag mapped(tag(4, frame(4, "TIPL", bytes(std::string("\0PRODUCER\0P", 11)))));
  properties = mapped->properties();
  ASSERT_EQ(StringList("P"), properties["PRODUCER"]);
  mapped->setProperties(properties);
  EXPECT_EQ(StringList("P"), mapped->properties()["PRODUCER"]);
  properties.replace("PRODUCER", StringList("Q"));
  mapped->setProperties(properties);
  EXPECT_EQ(StringList("Q"), mapped->properties()["PRODUCER"]);
  // The new producer replaces the old frame; a second TIPL beside it would leave both credits in
  // the tag.
  EXPECT_EQ(1u, mapped->frameList("TIPL").size());
}

TEST(ID3v2Tag, RemovesUnsupportedProperties)
{
  ReadTag t(tag(4, frame(4, "XYZW", bytes("unknown")) +
                     frame(4, "APIC", bytes(std::string("\0image/png\0\3\0png", 15))) +
                     frame(4, "APIC", bytes(std::string("\0image/png\0\4\0png", 15))) +
                     frame(4, "TXXX", bytes(std::string("\0one\0x", 6))) +
                     frame(4, "TXXX", bytes(std::string("\0two\0x", 6))) +
                     frame(4, "COMM", bytes(std::string("\0engdesc\0x", 10))) +
                     frame(4, "UFID", bytes(std::string("owner\0id", 8))) +
                     frame(4, "PRIV", bytes(std::string("owner\0id", 8)))));
  ASSERT_EQ(8u, t->frameList().size());

  // A known frame class with the ID is not "UNKNOWN/".
  t->removeUnsupportedProperties({ "UNKNOWN/APIC", "UNKNOWN/XYZW", "APIC", "TXXX/two",
                                   "COMM/desc", "UFID/owner", "PRIV/owner", "TXXX/none", "ab" });
  // Of eight frames two remain. The single entry "APIC" removes both pictures, and a description
  // or owner after the slash selects one TXXX, COMM or UFID frame. "PRIV/owner" leaves the PRIV
  // frame where it is, and entries that match nothing, or are shorter than a frame ID, have no
  // effect.
  EXPECT_EQ(std::string("TXXX PRIV"), ids(t->frameList()));
  EXPECT_EQ(String("one"),
            dynamic_cast<UserTextIdentificationFrame *>(t->frameList("TXXX").front())->description());
}

// ---------------------------------------------------------------------------------
// Rendering

TEST(ID3v2Tag, RendersAnEmptyTag)
{
  ID3v2::Tag t;
  const ByteVector data = t.render();
  ASSERT_EQ(10u + 1024, data.size());
  // The size bytes 0x08 0x00 carry seven bits each: 8 * 128 = 1024, the padding without the
  // header.
  EXPECT_EQ(bytes(std::string("ID3\4\0\0\0\0\x08\0", 10)), data.mid(0, 10));
  EXPECT_EQ(ByteVector(1024, 0), data.mid(10));
}

TEST(ID3v2Tag, ReusesItsSpaceAsPadding)
{
  // Frames of 500 bytes in a tag of size 2000.
  const ByteVector frames = textFrame(4, "TIT2", std::string(489, 'a'));
  ASSERT_EQ(500u, frames.size());
  const ByteVector old = tag(4, frames, 1500);

  // The old tag takes 10 + 500 + 1500 = 2010 bytes. A large file may keep all 1500 bytes of
  // padding, while in the 50 KB file it shrinks to 1024. Frames of 500 + 1500 = 2000 bytes fill
  // the space exactly, but with no padding left the tag still grows by 1024; with 1999 bytes one
  // byte remains and the size stays at 2010.
  const struct
  {
    const char *name;
    unsigned fileSize;
    ByteVector frames;
    unsigned renderedSize;
  } rows[] = {
    { "1 MiB file", 1048576, frames, 2010 },
    { "50 KB file", 51200, frames, 510 + 1024 },
    { "frames that no longer fit", 1048576, frames + textFrame(4, "TPE1", std::string(1600, 'b')),
      2121 + 1024 },
    { "frames that fit exactly", 1048576, frames + textFrame(4, "TPE1", std::string(1489, 'b')),
      2010 + 1024 },
    { "one byte of room", 1048576, frames + textFrame(4, "TPE1", std::string(1488, 'b')), 2010 },
  };

  for(const auto &row : rows) {
    SCOPED_TRACE(row.name);
    ReadTag t(old + ByteVector(row.fileSize - old.size(), 0));
    ReadTag edited(tag(4, row.frames));
    t->removeFrames("TIT2");
    // The list is copied first, because removeFrame() changes the list of the edited tag while the
    // loop runs over it.
    const FrameList moved = edited->frameList();
    for(Frame *f : moved) {
      // Ownership moves from one tag to the other: with false the frame is not deleted here, and
      // addFrame() then makes the second tag its owner.
      edited->removeFrame(f, false);
      t->addFrame(f);
    }
    const ByteVector data = t->render();
    EXPECT_EQ(row.renderedSize, data.size());
    EXPECT_EQ(row.renderedSize - 10, t->header()->tagSize());
    EXPECT_EQ(ByteVector(data.size() - 10 - row.frames.size(), 0), data.mid(10 + row.frames.size()));
  }

  // Without a file the padding is kept up to 1024 bytes.
  ID3v2::Tag fresh;
  fresh.setTitle("x");
  // The first render records the tag size, 12 + 1024, in the header. That is the space the second
  // one can reuse, and as the new title is as long as the old, its padding comes out at 1024
  // again.
  fresh.render();
  fresh.setTitle("y");
  EXPECT_EQ(10u + 1024 + 12, fresh.render().size());
}

TEST(ID3v2Tag, LeavesOutFramesThatCannotBeWritten)
{
  // TT2 has no 2.4 form; TDAT of 2.3 is read into TDRC and then dropped.
  ReadTag t(tag(3, textFrame(3, "TYER", "2004") + textFrame(3, "TDAT", "0312") +
                     frame(3, ByteVector("TT9\0", 4), bytes(std::string("\0x", 2)))));
  EXPECT_EQ(std::string("TDRC TDAT TT9"), ids(t->frameList()));
  t->addFrame(new TextIdentificationFrame("TPE1", String::Latin1));
  // Without any bytes in its body this frame is left out, whereas the TPE1 frame above has no text
  // but still has its encoding byte and is written.
  t->addFrame(new UnknownFrame(frame(4, "XYZW", ByteVector())));

  const ByteVector v4 = t->render(4);
  EXPECT_EQ(std::string("TDRC TPE1"), renderedIDs(v4));
  // TDAT is day before month, so "0312" completes 2004 to 2004-12-03. The two frames take 21 and
  // 11 bytes, which is the 32 compared here.
  EXPECT_EQ(textFrame(4, "TDRC", "2004-12-03") + frame(4, "TPE1", ByteVector(1, 0)),
            v4.mid(10, 32));
}

TEST(ID3v2Tag, Renders22TagsAs24)
{
  ReadTag t(tag(2, ID3v2Test::textFrame(2, "TT2", "Title") + textFrame(2, "TYE", "1998") +
                     frame(2, "PIC", bytes(std::string("\0PNG\3\0\x89PNG", 10))) +
                     textFrame(2, "TSI", "123") + textFrame(2, "XYZ", "no 2.4 form")));
  EXPECT_EQ(std::string("TIT2 TDRC APIC TSI XYZ"), ids(t->frameList()));

  const ByteVector data = t->render();
  // A plain render() writes version 4 and changes the header to match, although the tag was read
  // as 2.2.
  EXPECT_EQ(4u, t->header()->majorVersion());
  const ByteVector frames = textFrame(4, "TIT2", "Title") + textFrame(4, "TDRC", "1998") +
                            frame(4, "APIC", bytes(std::string("\0image/png\0\3\0\x89PNG", 17)));
  EXPECT_EQ(frames, data.mid(10, frames.size()));
  // TSI and XYZ kept their three-letter IDs when they were read and cannot be written as 2.4
  // frames, so they are missing from the output.
  EXPECT_EQ(std::string("TIT2 TDRC APIC"), renderedIDs(data));
}

TEST(ID3v2Tag, DecodesLatin1TextThroughTheInstalledHandler)
{
  // Text that its writer stored in another 8-bit character set.
  class Shouting : public Latin1StringHandler
  {
  public:
    String parse(const ByteVector &data) const override
    {
      return String(data, String::Latin1).upper();
    }
  };
  const Shouting handler;

  const ByteVector data = tag(4, textFrame(4, "TIT2", "quiet"));
  // The handler is shared by all tags and is held by pointer, so it has to outlive its use. It is
  // reset right after the one tag is read, so that later tests do not decode with it.
  ID3v2::Tag::setLatin1StringHandler(&handler);
  EXPECT_EQ(&handler, ID3v2::Tag::latin1StringHandler());
  const ReadTag loud(data);
  ID3v2::Tag::setLatin1StringHandler(nullptr);
  const ReadTag plain(data);

  // The title is upper case although the handler is no longer installed: text is decoded while the
  // tag is read, not when it is asked for.
  EXPECT_EQ(String("QUIET"), loud->title());
  EXPECT_EQ(String("quiet"), plain->title());
  EXPECT_NE(&handler, ID3v2::Tag::latin1StringHandler());
}

TEST(ID3v2Tag, RendersWhatItReadByteForByte)
{
  const ByteVector utf8Title = frame(4, "TIT2", ByteVector('\3') + bytes("T\xc3\xaftle"));
  // The literals are split before A and B because a hex escape takes in every hex digit that
  // follows: "\xFEA" would be one escape. Each of the two values has a byte order mark of its own.
  const ByteVector utf16Artists =
    frame(4, "TPE1", bytes(std::string("\1\xFF\xFE" "A\0\0\0\xFF\xFE" "B\0", 11)));
  const ByteVector utf16beAlbum = frame(4, "TALB", bytes(std::string("\2\0A\0l", 5)));
  // TCON is rewritten in 2.3 (with genre numbers), so it is kept out of the 2.3 case.
  const ByteVector genre = textFrame(4, "TCON", "Rock");
  const ByteVector common =
    frame(4, "TXXX", bytes(std::string("\0MusicBrainz Album Id\0abc", 25))) +
    frame(4, "COMM", bytes(std::string("\0eng\0comment", 12))) +
    frame(4, "USLT", bytes(std::string("\1eng\xFF\xFE\0\0\xFF\xFEl\0", 12))) +
    frame(4, "APIC", bytes(std::string("\0image/png\0\3desc\0\x89PNG", 21))) +
    frame(4, "UFID", bytes(std::string("http://musicbrainz.org\0id", 25))) +
    frame(4, "PRIV", bytes(std::string("owner\0data", 10))) +
    frame(4, "POPM", bytes(std::string("a@b\0\xC8\0\0\1\0", 9))) +
    frame(4, "WOAR", bytes("http://a")) +
    frame(4, "XYZW", bytes(std::string("\0\1\2unknown", 10))) +
    frame(4, "CHAP", bytes(std::string("ch1\0\0\0\0\0\0\0\x13\x88\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 20)) +
                       textFrame(4, "TIT2", "Chapter")) +
    frame(4, "CTOC", bytes(std::string("toc\0\3\1ch1\0", 10)));

  const ByteVector v4Frames = utf8Title + utf16Artists + utf16beAlbum + genre + common;
  ReadTag v4(tag(4, v4Frames, 300));
  ASSERT_EQ(15u, v4->frameList().size());
  // The padding of 300 bytes has to survive too. Comparing hex strings makes a difference readable
  // when the test fails.
  EXPECT_EQ(tag(4, v4Frames, 300).toHex(), v4->render().toHex());

  // The same frames in 2.3, where sizes are plain integers.
  ByteVector v3Frames;
  // The 2.3 bytes come from the library's own rendering of frames it has just read, so the 2.3
  // half shows that reading and writing undo each other, not that the layout is right by an
  // outside standard.
  ReadTag again(tag(4, common));
  for(Frame *f : again->frameList()) {
    f->header()->setVersion(3);
    v3Frames.append(f->render());
  }
  ReadTag v3(tag(3, v3Frames, 100));
  ASSERT_EQ(11u, v3->frameList().size());
  EXPECT_EQ(tag(3, v3Frames, 100).toHex(), v3->render(3).toHex());
  EXPECT_EQ(3u, v3->header()->majorVersion());
}

TEST(ID3v2Tag, Renders24FramesIn23Form)
{
  // Genres that have a number are written as references in front, followed by at most one free
  // name: "Foo|Bar|Jazz" becomes "(8)Foo" and Bar is lost, while a name on its own stays a name.
  // For people the TMCL fields come before those of TIPL, and "drums", which has no partner, is
  // dropped. TDAT is written only when the date has a day.
  const struct
  {
    const char *name;
    ByteVector frames;
    const char *fields; // frame by frame, ID=values
  } rows[] = {
    { "recording time", textFrame(4, "TDRC", "2004-12-03T15:45"), "TYER=2004 TDAT=0312 TIME=1545" },
    { "recording date", textFrame(4, "TDRC", "2004-12-03"), "TYER=2004 TDAT=0312" },
    { "recording month", textFrame(4, "TDRC", "2004-12"), "TYER=2004" },
    { "two recording times", textFrame(4, "TDRC", "2004-12-03|2005"), "TYER=2004 TDAT=0312" },
    { "a short date", textFrame(4, "TDRC", "04"), "" },
    { "original date", textFrame(4, "TDOR", "1999-05-06"), "TORY=1999" },
    { "one genre name", textFrame(4, "TCON", "Rock"), "TCON=Rock" },
    { "a number and a name", textFrame(4, "TCON", "17|Rock"), "TCON=(17)(17)" },
    { "two names", textFrame(4, "TCON", "Rock|Jazz"), "TCON=(17)(8)" },
    { "one number", textFrame(4, "TCON", "17"), "TCON=(17)" },
    { "remix", textFrame(4, "TCON", "RX|Remix"), "TCON=(RX)Remix" },
    { "names without numbers", textFrame(4, "TCON", "Foo|Bar|Jazz"), "TCON=(8)Foo" },
    { "people", textFrame(4, "TIPL", "PRODUCER|A") + textFrame(4, "TMCL", "guitar|B|drums"),
      "IPLS=guitar|B|PRODUCER|A" },
    { "frames 2.3 does not have",
      textFrame(4, "TDRL", "2004") + textFrame(4, "TMOO", "calm") + textFrame(4, "TDTG", "x") +
        textFrame(4, "TPRO", "x") + textFrame(4, "TSST", "x") + frame(4, "RVA2", bytes(std::string("x\0", 2))) +
        frame(4, "ASPI", bytes("xxxx")) + frame(4, "SEEK", bytes("xxxx")) +
        frame(4, "SIGN", bytes("xxxx")) + frame(4, "EQU2", bytes("xxxx")),
      "" },
    { "2.4 frames 2.3 keeps", textFrame(4, "TSOA", "a") + textFrame(4, "TDEN", "2004"),
      "TSOA=a TDEN=2004" },
  };

  for(const auto &row : rows) {
    SCOPED_TRACE(row.name);
    // TIT2 is put in front so that the tag still has a frame in the rows where 2.3 drops all the
    // others.
    const ByteVector frames = textFrame(4, "TIT2", "x") + row.frames;
    ReadTag t(tag(4, frames));
    const ByteVector v3 = t->render(ID3v2::v3);
    EXPECT_EQ(3u, t->header()->majorVersion());
    ASSERT_TRUE(v3.startsWith(bytes(std::string("ID3\3\0\0", 6))));
    EXPECT_EQ("TIT2=x" + std::string(*row.fields ? " " : "") + row.fields, rawFrames23(v3));

    // The tag's own frames are unchanged.
    EXPECT_EQ(frames, t->render(ID3v2::v4).mid(10, frames.size()));
  }
}

TEST(ID3v2Tag, KeepsItsPropertiesThroughA23Tag)
{
  ReadTag t(tag(4, textFrame(4, "TIT2", "T\xc3\xaftle", 3) + textFrame(4, "TPE1", "A|B") +
                     textFrame(4, "TDRC", "2004-12-03T15:45") + textFrame(4, "TDOR", "1999") +
                     textFrame(4, "TCON", "Rock|Jazz") + textFrame(4, "TIPL", "PRODUCER|P|MIX|M") +
                     textFrame(4, "TMCL", "guitar|G|drums|D") +
                     frame(4, "TXXX", bytes(std::string("\3REPLAYGAIN_TRACK_GAIN\0-6.5 dB", 31))) +
                     frame(4, "COMM", bytes(std::string("\0engdesc\0text", 13)))));
  const PropertyMap properties = t->properties();
  // Each pair in TIPL and TMCL has a key of its own, which gives four; the other seven frames add
  // one each.
  ASSERT_EQ(11u, properties.size()) << properties.toString();

  const ReadTag v3(t->render(3));
  EXPECT_EQ(3u, v3->header()->majorVersion());
  // TDAT and TIME stay in the tag, read into TDRC and marked to be left out.
  PropertyMap read = v3->properties();
  EXPECT_EQ(StringList({ "UNKNOWN/TDAT", "UNKNOWN/TIME" }), read.unsupportedData());
  read.unsupportedData().clear();
  EXPECT_EQ(properties, read);
  EXPECT_EQ(String("2004-12-03T15:45"), fieldsOf(*v3.tag, "TDRC"));

  // The same properties set on a new tag (DATE as the map shows it, with a space) give
  // the same 2.3 tag, the time included.
  ID3v2::Tag fresh;
  // DATE comes out of the map as "2004-12-03 15:45" and has to be turned back into the form with T
  // for the frame. If it were not, the time would not reach TIME and would be missing after the
  // 2.3 round trip.
  fresh.setProperties(properties);
  EXPECT_EQ(String("2004-12-03T15:45"), fieldsOf(fresh, "TDRC"));
  const ReadTag freshV3(fresh.render(3));
  EXPECT_EQ(String("2004-12-03T15:45"), fieldsOf(*freshV3.tag, "TDRC"));
}

TEST(ID3v2Tag, RefusesToRenderATagTooLargeForItsSizeField)
{
  ID3v2::Tag t;
  t.setTitle("x");
  // Rendered once so that the header has version 3 and a known size, to compare with after the
  // failures.
  t.render(3);
  const unsigned tagSize = t.header()->tagSize();

  // Two frames of 2^27 bytes that share one buffer. 2.3 frame sizes are plain
  // integers, so each frame can be written, but the tag cannot hold both.
  const ByteVector half(1u << 27, 'x');
  t.addFrame(new BulkFrame(half));
  t.addFrame(new BulkFrame(half));
  // Two bodies of 2^27 bytes make 2^28, one more than the largest synch-safe size of 2^28 - 1,
  // even before their headers and the title are added.
  EXPECT_TRUE(t.render(3).isEmpty());
  EXPECT_TRUE(t.render(4).isEmpty());
  // A refused render must leave the header as it was: the version is still 3 although the last
  // attempt was for 4.
  EXPECT_EQ(tagSize, t.header()->tagSize());
  EXPECT_EQ(3u, t.header()->majorVersion());
}

TEST(ID3v2Tag, LeavesOutAFrameTooLargeForItsSizeField)
{
  // A 2.4 frame size is synch-safe (28 bits): a frame of 2^28 bytes cannot be written.
  ID3v2::Tag t;
  t.setTitle("x");
  t.addFrame(new BulkFrame(ByteVector(1u << 28, 'x')));
  const ByteVector data = t.render(4);
  // The size is that of a tag with only the title: 10 for the header, 12 for the frame and 1024
  // for padding. Unlike a tag that is too large as a whole, a single frame that does not fit is
  // skipped and the rest is written.
  EXPECT_EQ(10u + 12 + 1024, data.size());
  EXPECT_EQ(std::string("TIT2"), renderedIDs(data));
}

TEST(ID3v2Tag, WritesFramesUpToALimit)
{
  FrameList frames;
  // The frames belong to no tag, so the list itself has to delete them.
  frames.setOwning(true);
  frames.append(newText("TIT2", StringList("abc")));
  frames.append(newText("TPE1", StringList("abc")));

  ByteVector out;
  // Each frame takes 10 + 1 + 3 = 14 bytes, together 28. The limit is inclusive: 28 is enough, and
  // 27 below makes the call fail.
  EXPECT_TRUE(FrameStore::render(frames, 4, 28, out));
  EXPECT_EQ(28u, out.size());
  out.clear();
  EXPECT_FALSE(FrameStore::render(frames, 4, 27, out));
}

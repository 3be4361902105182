/*
 * Puts CHAP frames together byte by byte, lets the frame factory or the constructor parse them,
 * and compares fields, embedded frames and rendered bytes. Embedded frames are complete frames
 * with headers of their own, so their sizes depend on the tag version, and chapters can hold
 * further chapters. Parsing therefore stops at a fixed depth and keeps what lies deeper as raw
 * bytes, which still have to be written back unchanged. The remaining tests cover frames built in
 * code, their description and the search by element ID.
 */
#include "mireth/id3/v2/frames/chapterframe.h"

#include "mireth/id3/v2/frames/tableofcontentsframe.h"
#include "mireth/id3/v2/frames/textidentificationframe.h"
#include "mireth/id3/v2/frames/unknownframe.h"
#include "mireth/id3/v2/id3v2framefactory.h"

#include "id3/v2/id3v2builders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Mireth;
using namespace Mireth::ID3v2;
using ID3v2Test::bytes;
using ID3v2Test::frame;
using ID3v2Test::textFrame;

namespace {

// CHAP fields: element ID, its zero byte, the four numbers, then the embedded frames.
ByteVector chapterFields(const ByteVector &id, unsigned start, unsigned end,
                         const ByteVector &embedded = ByteVector(),
                         unsigned startOffset = 0xFFFFFFFF, unsigned endOffset = 0xFFFFFFFF)
{
  // The numbers are four bytes each, most significant byte first. With a one-letter ID the fields
  // take 1 + 1 + 16 = 18 bytes, the shortest form used here.
  ByteVector data(id);
  data.append(static_cast<char>(0));
  data.append(ByteVector::fromUInt(start));
  data.append(ByteVector::fromUInt(end));
  data.append(ByteVector::fromUInt(startOffset));
  data.append(ByteVector::fromUInt(endOffset));
  data.append(embedded);
  return data;
}

std::unique_ptr<Frame> create(const ByteVector &data, unsigned version = 4)
{
  // The data includes the frame header, and version says how to read it. The caller owns the new
  // frame, so it is wrapped at once.
  return std::unique_ptr<Frame>(FrameFactory::instance()->createFrame(data, version));
}

} // namespace

TEST(ID3v2ChapterFrame, ParsesFields)
{
  // Data that is too short leaves all fields at their defaults: at 17 bytes not even the complete
  // element ID "c" is taken. In the last row only 9 bytes follow the zero byte, where the numbers
  // need 16. Without a zero byte, "abcd" becomes the start time 0x61626364 and "efgh" the end
  // time.
  const struct
  {
    const char *name;
    ByteVector fields;
    const char *elementID;
    unsigned startTime;
    unsigned endTime;
    unsigned embedded;
  } rows[] = {
    { "17 bytes", chapterFields("c", 1, 2).mid(0, 17), "", 0, 0, 0 },
    { "18 bytes", chapterFields("c", 1, 2), "c", 1, 2, 0 },
    { "an embedded frame", chapterFields("ch1", 0, 5000, textFrame(4, "TIT2", "One")), "ch1",
      0, 5000, 1 },
    { "two embedded frames and padding",
      chapterFields("ch1", 7, 9, textFrame(4, "TIT2", "One") + textFrame(4, "TIT3", "Sub") +
                                   ByteVector(20, 0)),
      "ch1", 7, 9, 2 },
    { "a damaged embedded frame after one",
      chapterFields("ch1", 7, 9, textFrame(4, "TIT2", "One") + bytes("tit3xxxxxxxxxxxx")), "ch1",
      7, 9, 1 },
    // The numbers are then read from the start.
    { "an element ID without its zero byte", bytes("abcdefghijklmnopqrstuvwxyz"), "",
      0x61626364, 0x65666768, 0 },
    { "no room for the numbers", bytes(std::string("abcdefghij\0klmnopqrs", 20)), "", 0, 0, 0 },
  };

  for(const auto &row : rows) {
    SCOPED_TRACE(row.name);
    const auto f = create(frame(4, "CHAP", row.fields));
    // The factory makes a chapter frame even from fields it cannot use, so the cast must succeed
    // in every row.
    const auto *chapter = dynamic_cast<ChapterFrame *>(f.get());
    ASSERT_NE(nullptr, chapter);
    EXPECT_EQ(ByteVector(row.elementID), chapter->elementID());
    EXPECT_EQ(row.startTime, chapter->startTime());
    EXPECT_EQ(row.endTime, chapter->endTime());
    EXPECT_EQ(row.embedded, chapter->embeddedFrameList().size());
  }
}

TEST(ID3v2ChapterFrame, RendersWhatItRead)
{
  // A text frame, a link frame and one with an unknown ID: all must survive, the last as plain
  // bytes.
  const ByteVector embedded = textFrame(4, "TIT2", "Chapter One") +
                              frame(4, "WXXX", bytes(std::string("\0\0http://x", 10))) +
                              frame(4, "XYZW", bytes("kept as it is"));
  const ByteVector data =
    frame(4, "CHAP", chapterFields("ch1", 1000, 2000, embedded, 10, 20));

  const auto f = create(data);
  auto *chapter = dynamic_cast<ChapterFrame *>(f.get());
  ASSERT_NE(nullptr, chapter);
  EXPECT_EQ(10u, chapter->startOffset());
  EXPECT_EQ(20u, chapter->endOffset());
  ASSERT_EQ(1u, chapter->embeddedFrameList("TIT2").size());
  EXPECT_EQ(String("Chapter One"), chapter->embeddedFrameList("TIT2").front()->toString());
  // The map is keyed by frame ID, so three different IDs give three entries.
  EXPECT_EQ(3u, chapter->embeddedFrameListMap().size());
  EXPECT_EQ(data, chapter->render());

  // A new chapter reads back the same.
  ChapterFrame built("ch2\0", 5, 6, 7, 8);
  auto *title = new TextIdentificationFrame("TIT2", String::UTF8);
  title->setText(String("Zw\xc3\xb6lf", String::UTF8));
  built.addEmbeddedFrame(title);
  EXPECT_EQ(ByteVector("ch2"), built.elementID());

  const auto again = create(built.render());
  auto *read = dynamic_cast<ChapterFrame *>(again.get());
  ASSERT_NE(nullptr, read);
  EXPECT_EQ(ByteVector("ch2"), read->elementID());
  EXPECT_EQ(5u, read->startTime());
  EXPECT_EQ(6u, read->endTime());
  EXPECT_EQ(7u, read->startOffset());
  EXPECT_EQ(8u, read->endOffset());
  ASSERT_EQ(1u, read->embeddedFrameList("TIT2").size());
  EXPECT_EQ(String("Zw\xc3\xb6lf", String::UTF8), read->embeddedFrameList("TIT2").front()->toString());

  // Removal must take the frame out of both the list and the map by ID, or the two would disagree.
  built.removeEmbeddedFrame(title);
  EXPECT_TRUE(built.embeddedFrameList().isEmpty());
  EXPECT_TRUE(built.embeddedFrameList("TIT2").isEmpty());
}

TEST(ID3v2ChapterFrame, ReadsEmbeddedFramesInTheTagVersion)
{
  // 2.3 sizes are plain integers: the size 300 (00 00 01 2C) reads as 172 in 2.4.
  const ByteVector title = textFrame(3, "TIT2", std::string(299, 'a'));
  const ByteVector data = frame(4, "CHAP", chapterFields("c", 0, 1, title));

  // The chapter's own header is in 2.4 form for both objects below; only the embedded title is in
  // 2.3 form. The tag header passed in decides how the title's size is read.
  Header v3;
  v3.setMajorVersion(3);
  ChapterFrame chapter(&v3, data);
  ASSERT_EQ(1u, chapter.embeddedFrameList("TIT2").size());
  EXPECT_EQ(299u, chapter.embeddedFrameList("TIT2").front()->toString().size());

  // Without a tag header the embedded frames are read as 2.4.
  ChapterFrame v4(nullptr, data);
  ASSERT_EQ(1u, v4.embeddedFrameList("TIT2").size());
  // In 2.4 each size byte carries 7 bits, so 01 2C is 1 * 128 + 44 = 172. Less the encoding byte,
  // 171 letters remain, and the letters left over do not form a second title.
  EXPECT_EQ(171u, v4.embeddedFrameList("TIT2").front()->toString().size());
}

TEST(ID3v2ChapterFrame, WritesEmbeddedFramesAsTheTagDoes)
{
  ChapterFrame chapter("c", 0, 1, 2, 3);
  // A three-letter ID cannot go into a 2.3 or 2.4 frame header, so this frame is skipped when the
  // chapter is rendered.
  auto *v22 = new TextIdentificationFrame("TT2", String::Latin1);
  v22->setText("2.2 frame without a 2.4 form");
  auto *discarded = new TextIdentificationFrame("TLEN", String::Latin1);
  discarded->setText("100");
  // A frame with this flag set is left out on writing, though it stays in the chapter's list.
  discarded->header()->setTagAlterPreservation(true);
  auto *title = new TextIdentificationFrame("TIT2", String::Latin1);
  title->setText("Title");
  chapter.addEmbeddedFrame(v22);
  chapter.addEmbeddedFrame(discarded);
  chapter.addEmbeddedFrame(title);

  for(unsigned version : { 3u, 4u }) {
    SCOPED_TRACE(version);
    // The embedded frames follow the version of the chapter's header, so one chapter renders
    // correctly for both tag versions.
    chapter.header()->setVersion(version);
    EXPECT_EQ(frame(version, "CHAP", chapterFields("c", 0, 1, textFrame(version, "TIT2", "Title"),
                                                  2, 3)),
              chapter.render());
  }
}

TEST(ID3v2ChapterFrame, BoundsTheNestingOfChapterFrames)
{
  // Chapters inside chapters, 6 deep; tables of contents alternate with them.
  const unsigned depth = 6;
  ByteVector nested = textFrame(4, "TIT2", "innermost");
  // Built from the inside out: level 6 is wrapped around the text first and level 1 last, so odd
  // levels are chapters and even ones tables of contents. The three zero bytes after a table's ID
  // are its delimiter, its flags and a child count of 0.
  for(unsigned level = depth; level >= 1; --level) {
    const ByteVector id = ByteVector("e") + ByteVector(static_cast<char>('0' + level));
    if(level % 2 == 1)
      nested = frame(4, "CHAP", chapterFields(id, level, level, nested));
    else
      nested = frame(4, "CTOC", id + ByteVector(3, 0) + nested);
  }

  const auto f = create(nested);
  const Frame *current = f.get();
  // Each round steps one level inwards. After four rounds current is the frame at level 5, which
  // is a chapter by its ID.
  for(unsigned level = 1; level <= 4; ++level) {
    SCOPED_TRACE(level);
    ASSERT_NE(nullptr, current);
    const FrameList *embedded = nullptr;
    if(auto *chapter = dynamic_cast<const ChapterFrame *>(current))
      embedded = &chapter->embeddedFrameList();
    else if(auto *toc = dynamic_cast<const TableOfContentsFrame *>(current))
      embedded = &toc->embeddedFrameList();
    ASSERT_NE(nullptr, embedded);
    ASSERT_EQ(1u, embedded->size());
    current = embedded->front();
  }
  // The fifth level is kept as it is and written back unchanged.
  EXPECT_NE(nullptr, dynamic_cast<const UnknownFrame *>(current));
  EXPECT_EQ(ByteVector("CHAP"), current->frameID());
  // Levels 5 and 6 were never taken apart, yet the whole nesting comes back byte for byte.
  EXPECT_EQ(nested, f->render());
}

TEST(ID3v2ChapterFrame, ReadsAHugeNestingWithoutRecursingThroughIt)
{
  // 30000 chapters, each the only embedded frame of the one before; written from the
  // outside in, so the sizes are counted first.
  const unsigned levels = 30000;
  const ByteVector innermost = textFrame(4, "TIT2", "x");
  // The 10 bytes are the frame header, the 18 the fields of a chapter with a one-letter ID.
  const unsigned perLevel = 10 + 18;

  const ByteVector fields = chapterFields("c", 0, 0);
  ByteVector nested;
  for(unsigned level = levels; level >= 1; --level) {
    // Here level counts the chapters still to be written, this one included. The last has 18 + 0 +
    // 12 = 30 bytes of fields, the first 18 + 29999 * 28 + 12 = 840002.
    const unsigned fieldSize = 18 + (level - 1) * perLevel + innermost.size();
    nested.append(ByteVector("CHAP"));
    nested.append(SynchData::fromUInt(fieldSize));
    nested.append(ByteVector(2, 0));
    nested.append(fields);
  }
  nested.append(innermost);
  // Guards the arithmetic above: a wrong total would mean that the sizes in the headers do not fit
  // the data either.
  ASSERT_EQ(levels * perLevel + innermost.size(), nested.size());

  const auto f = create(nested);
  ASSERT_NE(nullptr, dynamic_cast<ChapterFrame *>(f.get()));
  // Both parsing and rendering must cope with the depth; a call per level would need 30000 nested
  // calls.
  EXPECT_EQ(nested, f->render());
}

TEST(ID3v2ChapterFrame, ElementIDLosesOneZeroByte)
{
  const struct
  {
    ByteVector given;
    ByteVector stored;
  } rows[] = {
    { bytes(std::string("ch1\0", 4)), ByteVector("ch1") },
    { bytes(std::string("ch1\0\0", 5)), bytes(std::string("ch1\0", 4)) },
    { ByteVector("ch1"), ByteVector("ch1") },
    { ByteVector(), ByteVector() },
  };
  for(const auto &row : rows) {
    ChapterFrame chapter("x", 0, 0, 0, 0);
    // The zero byte that ends the ID in the frame is not part of the stored ID. Just one is taken
    // off, so a second one counts as data and stays.
    chapter.setElementID(row.given);
    EXPECT_EQ(row.stored, chapter.elementID());
  }
}

TEST(ID3v2ChapterFrame, DescribesItself)
{
  // Offsets of 0xFFFFFFFF count as not set and are left out of the description.
  ChapterFrame chapter("ch1", 0, 5000, 0xFFFFFFFF, 0xFFFFFFFF);
  EXPECT_EQ(String("ch1: start time: 0, end time: 5000"), chapter.toString());

  // The value is above 2147483647, so it would come out negative if it were printed as a signed
  // number.
  chapter.setStartOffset(3000000000u);
  chapter.setEndOffset(12);
  chapter.addEmbeddedFrame(new TextIdentificationFrame("TIT2", String::Latin1));
  chapter.addEmbeddedFrame(new TextIdentificationFrame("TIT3", String::Latin1));
  EXPECT_EQ(String("ch1: start time: 0, end time: 5000, start offset: 3000000000, "
                   "end offset: 12, sub-frames: [ TIT2, TIT3 ]"),
            chapter.toString());

  // A chapter has no property of its own, so it is reported as unsupported data, with the element
  // ID telling chapters apart.
  const PropertyMap properties = chapter.asProperties();
  EXPECT_TRUE(properties.isEmpty());
  EXPECT_EQ(StringList("CHAP/ch1"), properties.unsupportedData());
}

TEST(ID3v2ChapterFrame, IsFoundByElementID)
{
  ID3v2::Tag tag;
  auto *first = new ChapterFrame("a", 0, 1, 0, 0);
  auto *second = new ChapterFrame("b", 1, 2, 0, 0);
  tag.addFrame(first);
  tag.addFrame(second);
  // The second chapter is asked for first, so a search that returned the first CHAP frame it met
  // would fail. No match and a null tag both give null.
  EXPECT_EQ(second, ChapterFrame::findByElementID(&tag, "b"));
  EXPECT_EQ(first, ChapterFrame::findByElementID(&tag, "a"));
  EXPECT_EQ(nullptr, ChapterFrame::findByElementID(&tag, "c"));
  EXPECT_EQ(nullptr, ChapterFrame::findByElementID(nullptr, "a"));
}

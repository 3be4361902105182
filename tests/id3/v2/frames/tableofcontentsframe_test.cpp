/*
 * Checks how a table of contents frame parses its field bytes, renders them again, edits its child
 * list, describes itself and is looked up in a tag. Raw fields are wrapped in a CTOC frame by the
 * shared builders and go through the frame factory, as when a tag is read. Rendered output is
 * either compared with bytes from the same builders or read back through the factory, so parsing
 * and rendering check one another.
 */
#include "mireth/id3/v2/frames/tableofcontentsframe.h"

#include "mireth/id3/v2/frames/textidentificationframe.h"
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

// The factory hands back a plain Frame that the caller owns. If it is of another class the cast
// gives null, the frame is deleted and the result is empty, so callers assert the pointer before
// using it.
std::unique_ptr<TableOfContentsFrame> readFields(const ByteVector &fields)
{
  Frame *f = FrameFactory::instance()->createFrame(frame(4, "CTOC", fields), 4u);
  auto *toc = dynamic_cast<TableOfContentsFrame *>(f);
  if(!toc)
    delete f;
  return std::unique_ptr<TableOfContentsFrame>(toc);
}

} // namespace

TEST(ID3v2TableOfContentsFrame, ParsesFields)
{
  // In the flag byte, bit 1 means top level and bit 0 ordered: 3 sets both, 0xFC sets neither. The
  // next byte counts the children. Five bytes are too few to parse, so even the element ID stays
  // empty.
  const struct
  {
    const char *name;
    ByteVector fields;
    const char *elementID;
    bool topLevel;
    bool ordered;
    // A count larger than the stored children yields empty ones: 3 announced with two present
    // gives "ch1,ch2,", whose last comma stands before an empty third child.
    const char *children; // joined with ','
    unsigned embedded;
  } rows[] = {
    { "5 bytes", bytes(std::string("toc\0\3", 5)), "", false, false, "", 0 },
    { "top level and ordered", bytes(std::string("toc\0\3\0", 6)), "toc", true, true, "", 0 },
    { "top level", bytes(std::string("toc\0\2\0", 6)), "toc", true, false, "", 0 },
    { "ordered", bytes(std::string("toc\0\1\0", 6)), "toc", false, true, "", 0 },
    { "other flag bits", bytes(std::string("toc\0\xFC\0", 6)), "toc", false, false, "", 0 },
    { "children", bytes(std::string("toc\0\3\2ch1\0ch2\0", 14)), "toc", true, true, "ch1,ch2", 0 },
    { "a child short", bytes(std::string("toc\0\3\3ch1\0ch2\0", 14)), "toc", true, true,
      "ch1,ch2,", 0 },
    { "flags beyond the data", bytes(std::string("abcdef\0", 7)), "abcdef", false, false, "", 0 },
    { "embedded frames",
      bytes(std::string("toc\0\3\1ch1\0", 10)) + textFrame(4, "TIT2", "Contents") +
        textFrame(4, "TIT3", "x"),
      "toc", true, true, "ch1", 2 },
  };

  for(const auto &row : rows) {
    SCOPED_TRACE(row.name);
    const auto toc = readFields(row.fields);
    ASSERT_TRUE(toc);
    EXPECT_EQ(ByteVector(row.elementID), toc->elementID());
    EXPECT_EQ(row.topLevel, toc->isTopLevel());
    EXPECT_EQ(row.ordered, toc->isOrdered());
    EXPECT_EQ(ByteVector(row.children), toc->childElements().toByteVector(","));
    EXPECT_EQ(row.embedded, toc->embeddedFrameList().size());
  }

  // Without a tag header the embedded frames are read as 2.4.
  const TableOfContentsFrame unheaded(nullptr, frame(4, "CTOC", rows[8].fields));
  // The index 8 refers to the embedded frames row, so a row inserted before it changes what is
  // checked here.
  EXPECT_EQ(2u, unheaded.embeddedFrameList().size());
}

TEST(ID3v2TableOfContentsFrame, RendersWhatItRead)
{
  const ByteVector fields =
    bytes(std::string("toc\0\2\2a\0b\0", 10)) + textFrame(4, "TIT2", "Contents");
  const auto toc = readFields(fields);
  ASSERT_TRUE(toc);
  EXPECT_EQ(frame(4, "CTOC", fields), toc->render());

  TableOfContentsFrame built("toc\0", { "a", "b" });
  built.setIsTopLevel(true);
  built.setIsOrdered(true);
  // Both setters together give the flag byte 3, and one zero byte ends the element ID.
  EXPECT_EQ(frame(4, "CTOC", bytes(std::string("toc\0\3\2a\0b\0", 10))), built.render());
}

// The child count is a single byte, so the frame holds all 300 children in memory but renders the
// first 255.
TEST(ID3v2TableOfContentsFrame, WritesAtMost255Children)
{
  TableOfContentsFrame toc("toc");
  for(unsigned i = 0; i < 300; ++i)
    toc.addChildElement(ByteVector(("c" + std::to_string(i)).c_str()));
  EXPECT_EQ(300u, toc.entryCount());

  // The first 10 bytes are the frame header; readFields builds its own around the fields that
  // remain.
  const auto read = readFields(toc.render().mid(10));
  ASSERT_TRUE(read);
  ASSERT_EQ(255u, read->entryCount());
  EXPECT_EQ(toc.childElements().front(), read->childElements().front());
  EXPECT_EQ(toc.childElements()[254], read->childElements().back());
}

TEST(ID3v2TableOfContentsFrame, EditsChildren)
{
  TableOfContentsFrame toc("toc");
  toc.setChildElements({ bytes(std::string("a\0", 2)), "b", bytes(std::string("c\0\0", 3)) });
  // Setting strips one trailing zero byte per child: "a\0" becomes "a", but "c\0\0" still ends in
  // one zero.
  EXPECT_EQ(bytes(std::string("a,b,c\0", 6)), toc.childElements().toByteVector(","));
  // Adding strips every child again.
  toc.addChildElement(bytes(std::string("d\0", 2)));
  toc.removeChildElement("b");
  // Removing a child that is not in the list changes nothing.
  toc.removeChildElement("x");
  EXPECT_EQ(ByteVector("a,c,d"), toc.childElements().toByteVector(","));
  EXPECT_EQ(3u, toc.entryCount());
}

TEST(ID3v2TableOfContentsFrame, DescribesItself)
{
  TableOfContentsFrame toc("toc", { "ch1", "ch2" });
  toc.setIsTopLevel(true);
  toc.addEmbeddedFrame(new TextIdentificationFrame("TIT2", String::Latin1));
  EXPECT_EQ(String("toc: top level: true, ordered: false, chapters: [ ch1, ch2 ], "
                   "sub-frames: [ TIT2 ]"),
            toc.toString());
  // Without children or embedded frames, both lists are left out of the text.
  EXPECT_EQ(String("e: top level: false, ordered: false"), TableOfContentsFrame("e").toString());

  const PropertyMap properties = toc.asProperties();
  EXPECT_TRUE(properties.isEmpty());
  EXPECT_EQ(StringList("CTOC/toc"), properties.unsupportedData());
}

TEST(ID3v2TableOfContentsFrame, IsFoundByElementIDAndTopLevel)
{
  ID3v2::Tag tag;
  EXPECT_EQ(nullptr, TableOfContentsFrame::findTopLevel(&tag));

  auto *sub = new TableOfContentsFrame("sub");
  auto *top = new TableOfContentsFrame("top");
  top->setIsTopLevel(true);
  // The frame that is not top level goes in first, so returning simply the first CTOC frame would
  // fail the test.
  tag.addFrame(sub);
  tag.addFrame(top);
  EXPECT_EQ(top, TableOfContentsFrame::findTopLevel(&tag));
  EXPECT_EQ(sub, TableOfContentsFrame::findByElementID(&tag, "sub"));
  EXPECT_EQ(nullptr, TableOfContentsFrame::findByElementID(&tag, "none"));
}

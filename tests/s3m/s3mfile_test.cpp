/*
 * Checks that an S3M module's texts and properties are read correctly and that a save changes
 * nothing but its 28-byte text fields. S3mBuilder lays out a small module in memory; a test may
 * then damage it or move parts of it, wrap the bytes in a stream and open S3M::File on that. The
 * comment stands for the sample names, one line per sample. After a save, the bytes are compared
 * with a copy taken before it, using offsets from the same builder, so its fields must stay as
 * they were when build() ran. Other tests use a real module, or a temporary copy of it when
 * saving.
 */
#include "mireth/s3m/s3mfile.h"

#include "mod/modtestsupport.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

using namespace Mireth;
using namespace ModTest;
using MirethTest::TempFile;

namespace {

// 48 bytes before the name, 28 of name and 4 of "SCRS". Being a multiple of 16, it keeps headers
// laid end to end on addressable places.
constexpr unsigned sampleHeaderSize = 80;

// An S3M file built field by field: the header, the order list, the sample header
// positions, and one 80-byte sample header per name (at consecutive 16-byte aligned
// places unless positions are given), followed by some sample data.
struct S3mBuilder
{
  std::string title = "Song";
  unsigned char fileType = 16;
  // 255 ends the list, so two orders are played by default.
  std::vector<unsigned char> orders = { 0, 1, 255 };
  // One byte per channel; 0xFF marks a channel as unused. The constructor turns on the first
  // eight.
  ByteVector channels = ByteVector(32, '\xFF');
  std::vector<std::string> names;
  // Sample header positions in 16-byte units; empty: computed.
  std::vector<unsigned> positions;

  S3mBuilder()
  {
    for(unsigned i = 0; i < 8; ++i)
      channels[i] = static_cast<char>(i);
  }

  // Where the position table ends: the fixed 96 bytes, one byte per order, two per sample. Three
  // orders and two names give 96 + 3 + 4 = 103.
  unsigned tableEnd() const
  {
    return 96 + static_cast<unsigned>(orders.size() + 2 * names.size());
  }

  // The positions the file gets, in 16-byte units.
  std::vector<unsigned> placedPositions() const
  {
    if(!positions.empty())
      return positions;
    std::vector<unsigned> p;
    // Rounds up to the next 16-byte unit, so that the first header clears the table: 103 gives 118
    // / 16 = 7, which is offset 112. Each further header lies 5 units on.
    const unsigned first = (tableEnd() + 15) / 16;
    for(unsigned i = 0; i < names.size(); ++i)
      p.push_back(first + i * sampleHeaderSize / 16);
    return p;
  }

  // Works for given positions as well as computed ones, since both come from placedPositions().
  unsigned nameOffset(unsigned sample) const
  {
    return 16 * placedPositions()[sample] + 48;
  }

  ByteVector build() const
  {
    ByteVector v = field(title, 28);
    v.append('\x1A').append(static_cast<char>(fileType)).append(ByteVector(2, 0));
    v.append(le16(static_cast<unsigned>(orders.size()))).append(le16(static_cast<unsigned>(names.size())));
    v.append(le16(3)).append(le16(0x10)).append(le16(0x1320)).append(le16(2)).append("SCRM");
    v.append('\x40').append('\x06').append('\x7D').append('\xB0');
    // Zeros up to offset 64, where the channel settings must start; they fill the header up to 96.
    v.resize(64, 0);
    v.append(channels);
    for(unsigned char order : orders)
      v.append(static_cast<char>(order));
    const std::vector<unsigned> p = placedPositions();
    for(unsigned position : p)
      v.append(le16(position));
    for(unsigned i = 0; i < names.size(); ++i) {
      // With given positions no headers are written, only the table that points to them; the test
      // decides what lies there.
      if(!positions.empty())
        continue;
      ByteVector header(1, 1);
      header.append(field("FILE.SMP", 13)).append(le16(0)).append(le32(64)).append(le32(0));
      header.append(le32(64)).append('\x40').append('\0').append('\0').append('\0');
      header.append(le32(8363)).append(ByteVector(12, 0)).append(field(names[i], 28)).append("SCRS");
      // The first header starts at or behind the end of v (112 against 103 with two names), so put
      // has to lengthen v here.
      put(v, 16 * p[i], header);
    }
    v.append(ByteVector(64, '\x55'));
    return v;
  }
};

// The real module fills its sample names with blanks up to 25 characters, empty names included,
// and reading must keep those blanks.
std::string padded(const char *text)
{
  std::string s(text);
  s.resize(25, ' ');
  return s;
}

} // namespace

TEST(S3mFile, ReadsARealFile)
{
  S3M::File f(MirethTest::dataPath("s3m/gd-giirm.s3m").c_str());
  ASSERT_TRUE(f.isValid());
  EXPECT_EQ(f.tag()->title(), "Goose in Israel");
  EXPECT_EQ(f.tag()->trackerName(), "ScreamTracker III");
  const char *names[] = {
    "Strings", "Flute", "rack tom", "closed hihat", "Bass", "Bassoon", "", "", "",
    "\"Goose in Israel\"", "Copyright 1999", "H. Matthew Smith", "matthew@synature.com",
    "commentary:", "", "this song was made under", "heavy semitic influence,",
    "as well as a dose of", "abigail and amelia gabble", "from Aristocats (the mov-",
    "ie thingie)", "", "greets to jt, ibrahim,", "and emzi.",
  };
  std::vector<std::string> expected;
  for(const char *name : names)
    expected.push_back(padded(name));
  EXPECT_EQ(f.tag()->comment(), lines(expected));

  const S3M::Properties *p = f.audioProperties();
  EXPECT_EQ(p->lengthInPatterns(), 9);
  EXPECT_EQ(p->channels(), 32);
  EXPECT_TRUE(p->stereo());
  EXPECT_EQ(p->sampleCount(), 24);
  EXPECT_EQ(p->patternCount(), 12);
  EXPECT_EQ(p->flags(), 0);
  EXPECT_EQ(p->trackerVersion(), 0x3215);
  EXPECT_EQ(p->fileFormatVersion(), 2);
  EXPECT_EQ(p->globalVolume(), 64);
  EXPECT_EQ(p->bpmSpeed(), 6);
  EXPECT_EQ(p->tempo(), 125);
  EXPECT_EQ(p->masterVolume(), 48);
  EXPECT_EQ(p->length() + p->lengthInMilliseconds() + p->bitrate() + p->sampleRate(), 0);
}

// An order of 254 is passed over and 255 ends the count: 0, 1, 254, 2, 255, 3 plays 0, 1 and 2, so
// the length is 3.
TEST(S3mFile, CountsChannelsAndPlayedOrders)
{
  const struct {
    const char *name;
    std::vector<unsigned char> orders;
    unsigned usedChannels;
    unsigned lengthInPatterns;
  } cases[] = {
    { "markers skipped, end stops", { 0, 1, 254, 2, 255, 3 }, 16, 3 },
    { "no end marker", { 4, 254, 5 }, 32, 2 },
    { "empty list", {}, 0, 0 },
    { "end first", { 255, 1, 2 }, 1, 0 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    S3mBuilder b;
    b.orders = c.orders;
    b.names = { "one" };
    // Clears the eight channels that the constructor turned on; otherwise the cases with 0 and 1
    // channels would count 8.
    b.channels = ByteVector(32, '\xFF');
    for(unsigned i = 0; i < c.usedChannels; ++i)
      b.channels[i] = static_cast<char>(i % 16);
    TestStream stream(b.build());
    S3M::File f(&stream);
    ASSERT_TRUE(f.isValid());
    EXPECT_EQ(f.audioProperties()->channels(), static_cast<int>(c.usedChannels));
    EXPECT_EQ(f.audioProperties()->lengthInPatterns(), c.lengthInPatterns);
    // The position table lies behind all stored orders, played or not. For 255, 1, 2 it starts at
    // 96 + 3 = 99 though the length is 0; a wrong start would lose this name.
    EXPECT_EQ(f.tag()->comment(), "one");
  }
}

TEST(S3mFile, BrokenFilesAreInvalidAndKeepWhatWasRead)
{
  S3mBuilder b;
  b.names = { "one", "two" };
  const ByteVector good = b.build();
  // Two names put the headers at 112 and 192, so the cut at 192 + 60 leaves the first header whole
  // and ends inside the second one's name.
  const unsigned secondHeader = 16 * b.placedPositions()[1];

  ByteVector wrongMark = good;
  wrongMark[28] = 0x1B;
  ByteVector wrongType = good;
  wrongType[29] = 17;
  ByteVector wrongMagic = good;
  put(wrongMagic, 44, ByteVector("SCRN"));
  ByteVector positionPastEnd = good;
  // Overwrites the last table entry, that of the second sample: 16 * 0xFFFF lies far behind the
  // end of this small file.
  put(positionPastEnd, b.tableEnd() - 2, le16(0xFFFF));
  // 65535 samples would need a table of 131070 bytes, more than the whole file has.
  ByteVector manySamples = good;
  put(manySamples, 34, le16(0xFFFF));

  const struct {
    const char *name;
    ByteVector bytes;
    const char *title;
  } cases[] = {
    { "byte 28 not 0x1A", wrongMark, "Song" },
    { "file type 17", wrongType, "Song" },
    { "no SCRM", wrongMagic, "Song" },
    { "cut in the title", good.mid(0, 20), "" },
    { "cut in the header", good.mid(0, 50), "Song" },
    { "cut in the channel settings", good.mid(0, 90), "Song" },
    { "cut in the order list", good.mid(0, 97), "Song" },
    { "cut in a sample header", good.mid(0, secondHeader + 60), "Song" },
    { "position past the end", positionPastEnd, "Song" },
    { "more samples than positions", manySamples, "Song" },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TestStream stream(c.bytes);
    S3M::File f(&stream);
    EXPECT_FALSE(f.isValid());
    EXPECT_EQ(f.tag()->title(), c.title);
    // Stays empty even when the first sample name could be read before the failure; of the texts,
    // only the title is kept.
    EXPECT_TRUE(f.tag()->comment().isEmpty());
    EXPECT_TRUE(f.tag()->trackerName().isEmpty());
    EXPECT_FALSE(f.save());
    // A refused save must not have touched the stream either.
    EXPECT_EQ(*stream.data(), c.bytes);
  }
}

// The sample headers may lie anywhere: across the first 4 KiB, far behind the tables,
// or back before a header read earlier.
TEST(S3mFile, ReadsAndWritesSampleHeadersWhereverThePositionsPoint)
{
  S3mBuilder b;
  b.names = { "near the tables", "across 4 KiB", "far behind", "back at the start" };
  ByteVector bytes = b.build();
  const std::vector<unsigned> placed = b.placedPositions();
  // The headers go from 112, 192, 272 and 352 to 192, 4080, 90000 and 112. The one at 4080 runs to
  // 4160 and so crosses 4096.
  const unsigned moved[] = { placed[1], 4080 / 16, 90000 / 16, placed[0] };
  bytes.resize(90000 + sampleHeaderSize + 64, '\x55');
  const unsigned positionsOffset = b.tableEnd() - 2 * static_cast<unsigned>(b.names.size());
  // Sample 0 moves to where sample 1 stood, so the headers are copied from this unchanged state;
  // taken from bytes, sample 1 would already be overwritten.
  const ByteVector built = bytes;
  for(unsigned i = 0; i < 4; ++i) {
    put(bytes, 16 * moved[i], built.mid(16 * placed[i], sampleHeaderSize));
    put(bytes, positionsOffset + 2 * i, le16(moved[i]));
  }
  // The places left behind hold other names, which must not be read.
  put(bytes, 16 * placed[2] + 48, field("left behind", 28));
  put(bytes, 16 * placed[3] + 48, field("left behind", 28));

  TestStream stream(bytes);
  S3M::File f(&stream);
  ASSERT_TRUE(f.isValid());
  EXPECT_EQ(f.tag()->comment(), lines(b.names));
  f.tag()->setComment("a\nb\nc\nd");
  ASSERT_TRUE(f.save());
  const ByteVector &after = *stream.data();
  EXPECT_TRUE(onlyChangedWithin(bytes, after, { { 0, 28 }, { 16 * moved[0] + 48, 28 },
                                                { 16 * moved[1] + 48, 28 }, { 16 * moved[2] + 48, 28 },
                                                { 16 * moved[3] + 48, 28 } }));
  const char *const written[] = { "a", "b", "c", "d" };
  for(unsigned i = 0; i < 4; ++i)
    EXPECT_EQ(after.mid(16 * moved[i] + 48, 28), field(written[i], 28));
}

// Texts are cut to 27 bytes, which leaves a zero at the end of each 28-byte field.
TEST(S3mFile, SaveWritesTitleAndSampleNamesInPlace)
{
  S3mBuilder b;
  b.names = { "one", "two", "three" };
  const ByteVector before = b.build();
  TestStream stream(before);
  S3M::File f(&stream);
  ASSERT_TRUE(f.isValid());
  f.tag()->setTitle("A title of more than twenty-seven bytes");
  f.tag()->setComment("uno\nA name of more than twenty-seven bytes");
  ASSERT_TRUE(f.save());

  const ByteVector &after = *stream.data();
  EXPECT_TRUE(onlyChangedWithin(before, after, { { 0, 28 }, { b.nameOffset(0), 28 },
                                                 { b.nameOffset(1), 28 }, { b.nameOffset(2), 28 } }));
  EXPECT_EQ(after.mid(0, 28), field("A title of more than twenty", 28));
  EXPECT_EQ(after.mid(b.nameOffset(0), 28), field("uno", 28));
  EXPECT_EQ(after.mid(b.nameOffset(1), 28), field("A name of more than twenty-", 28));
  // The comment has two lines for three samples, so the third name is cleared, not left as
  // "three".
  EXPECT_EQ(after.mid(b.nameOffset(2), 28), ByteVector(28, 0));
}

// A position of 0, or one inside the order list or position table, would put the
// sample name over the header: those names are read but never written.
TEST(S3mFile, SaveLeavesNamesInsideTheHeaderAlone)
{
  S3mBuilder b;
  b.orders = { 0, 255 };
  b.names = { "", "", "" };
  // The position table ends at 96 + 2 + 6 = 104. Sample 0 at 0 has its name at 48,
  // in the header; sample 2 at 3 (48) has it at 96, over the order list and the
  // positions. Sample 1 at 4 (64) has its name at 112, behind the table.
  b.positions = { 0, 4, 3 };
  ByteVector bytes = b.build();
  // Ends 16 bytes behind the header at 64, which takes up 64 to 144.
  bytes.resize(16 * 4 + 80 + 16, '\x33');
  const ByteVector before = bytes;
  TestStream stream(before);
  S3M::File f(&stream);
  // None of the three places holds an "SCRS" mark, and the file still has to count as valid.
  ASSERT_TRUE(f.isValid());
  f.tag()->setComment("zero\nfour\nthree");
  ASSERT_TRUE(f.save());
  const ByteVector &after = *stream.data();
  // Writing "three" at 96 would change bytes before 112 and be noticed here.
  EXPECT_TRUE(onlyChangedWithin(before, after, { { 0, 28 }, { 16 * 4 + 48, 28 } }));
  EXPECT_EQ(after.mid(16 * 4 + 48, 28), field("four", 28));
}

TEST(S3mFile, SavesARealFileInPlace)
{
  const TempFile temp = TempFile::copyOf(MirethTest::dataPath("s3m/gd-giirm.s3m"));
  const ByteVector before = bytesOf(temp.contents());
  {
    // The inner block closes this file before the copy's contents are compared and opened again.
    S3M::File f(temp.c_str());
    ASSERT_TRUE(f.isValid());
    f.tag()->setTitle("Goose in Jerusalem");
    f.tag()->setComment("Violins\nFlute");
    ASSERT_TRUE(f.save());
  }
  std::vector<Range> fields = { { 0, 28 } };
  // Order count, little-endian at offset 32; the position table starts that many bytes behind 96.
  const unsigned orderCount = before.toUShort(32, false);
  for(unsigned i = 0; i < 24; ++i)
    fields.push_back({ 16u * before.toUShort(96 + orderCount + 2 * i, false) + 48, 28 });
  // The name places come from the bytes before the save, so a header that moved would be noticed
  // too.
  EXPECT_TRUE(onlyChangedWithin(before, bytesOf(temp.contents()), fields));

  S3M::File f(temp.c_str());
  EXPECT_EQ(f.tag()->title(), "Goose in Jerusalem");
  // The 22 names without a comment line are cleared but still give empty lines when read back.
  std::vector<std::string> expected(24);
  expected[0] = "Violins";
  expected[1] = "Flute";
  EXPECT_EQ(f.tag()->comment(), lines(expected));
}

// One sample is enough for a save to have both a title and a name to write.
TEST(S3mFile, SaveFailsWhenReadOnlyOrWhenAWriteFails)
{
  S3mBuilder b;
  b.names = { "one" };
  expectSaveFailures<S3M::File>(b.build());
}

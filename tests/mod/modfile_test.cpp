/*
 * Checks the reading and saving of MOD files, mostly on images that modFile builds in memory, and
 * also on one real file from the test data. An image goes into a TestStream, a Mod::File is opened
 * on it, and its tag and audio properties are compared with the values that were put in. The
 * saving tests change the tag, call save and compare the new bytes with the old ones, using
 * nameOffset to say where a change is allowed. For this, modFile and nameOffset must agree on the
 * 20-byte title and the 30-byte sample header.
 */
#include "mireth/mod/modfile.h"

#include "mod/modtestsupport.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

using namespace Mireth;
using namespace ModTest;
using MirethTest::TempFile;

namespace {

// 22 bytes of name plus the 8 bytes of numbers that modFile appends after it (2 + 1 + 1 + 2 + 2).
constexpr unsigned sampleHeaderSize = 30;

// A MOD file: title, the sample headers (names from the list, then empty ones), song
// length, restart byte, order table, the format tag at 1080 when there are 31 samples,
// and some pattern data.
ByteVector modFile(const std::string &title, const std::vector<std::string> &names,
                   const char *formatTag = "M.K.", unsigned samples = 31)
{
  // field cuts a longer text as well as padding a shorter one, so the sample headers start at byte
  // 20 whatever the title is.
  ByteVector v = field(title, 20);
  for(unsigned i = 0; i < samples; ++i) {
    v.append(field(i < names.size() ? names[i] : "", 22, 0));
    v.append(be16(100 + i)).append('\x00').append('\x40').append(be16(0)).append(be16(1));
  }
  v.append('\x07').append('\x7F');
  for(unsigned i = 0; i < 128; ++i)
    v.append(static_cast<char>(i % 3));
  // With 31 samples there are now 20 + 31 * 30 + 2 + 128 = 1080 bytes, so the tag lands at its
  // fixed offset. With 15 samples there are only 600, and the pattern data follows at once.
  if(samples == 31)
    v.append(ByteVector(formatTag, 4));
  // Both layouts are filled up to 1340 bytes. The filler lies between 0xA0 and 0xAF, so it never
  // looks like an ASCII format tag.
  while(v.size() < 1084 + 256)
    v.append(static_cast<char>(0xA0 + v.size() % 16));
  return v;
}

unsigned nameOffset(unsigned sample)
{
  // Samples count from zero: sample 0 has its name at 20, sample 1 at 50 and sample 30 at 920.
  return 20 + sample * sampleHeaderSize;
}

} // namespace

TEST(ModFile, ReadsARealFile)
{
  Mod::File f(MirethTest::dataPath("mod/high-score.mod").c_str());
  ASSERT_TRUE(f.isValid());
  EXPECT_EQ(f.tag()->title(), "high-score");
  EXPECT_EQ(f.tag()->trackerName(), "ProTracker");
  // Unnamed samples still count: the comment has one line per sample, blank where the name is
  // empty.
  std::vector<std::string> names(31);
  names[0] = "music from reg";
  names[15] = "_* Original format: *";
  names[16] = "_*  NoisePacker_v3  *";
  names[27] = "_*  Converted with  *";
  names[28] = "_**   Pro-Wizard   **";
  names[29] = "_***  by Gryzor!  ***";
  EXPECT_EQ(f.tag()->comment(), lines(names));

  const Mod::Properties *p = f.audioProperties();
  EXPECT_EQ(p->channels(), 4);
  EXPECT_EQ(p->instrumentCount(), 31u);
  EXPECT_EQ(p->lengthInPatterns(), 9);
  EXPECT_EQ(p->length(), 0);
  EXPECT_EQ(p->lengthInSeconds(), 0);
  EXPECT_EQ(p->lengthInMilliseconds(), 0);
  EXPECT_EQ(p->bitrate(), 0);
  EXPECT_EQ(p->sampleRate(), 0);

  EXPECT_EQ(f.properties()["TRACKERNAME"], StringList("ProTracker"));
}

// A tag that is not recognised, such as ABCD, means the old layout with 15 samples and 4 channels.
// A tag of a known form without a digit where the channel count belongs, such as FLTX, XCHN or
// 1XCH, makes the file invalid instead.
TEST(ModFile, FormatTagTellsTrackerChannelsAndSamples)
{
  const struct {
    const char *tag;
    bool valid;
    const char *trackerName;
    int channels;
    unsigned samples;
  } cases[] = {
    { "M.K.", true, "ProTracker", 4, 31 },
    { "M!K!", true, "ProTracker", 4, 31 },
    { "M&K!", true, "ProTracker", 4, 31 },
    { "N.T.", true, "ProTracker", 4, 31 },
    { "FLT8", true, "StarTrekker", 8, 31 },
    { "TDZ6", true, "StarTrekker", 6, 31 },
    { "FLTX", false, "", 0, 0 },
    { "8CHN", true, "StarTrekker", 8, 31 },
    { "XCHN", false, "", 0, 0 },
    { "CD81", true, "Atari Oktalyzer", 8, 31 },
    { "OKTA", true, "Atari Oktalyzer", 8, 31 },
    { "12CH", true, "TakeTracker", 12, 31 },
    { "32CN", true, "TakeTracker", 32, 31 },
    { "1XCH", false, "", 0, 0 },
    { "ABCD", true, "NoiseTracker", 4, 15 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.tag);
    // The invalid cases list 0 samples but still need an image that holds their tag, so they use
    // the 31-sample layout.
    const unsigned samples = c.samples == 15 ? 15 : 31;
    TestStream stream(modFile("Title", { "first", "second" }, c.tag, samples));
    // modFile writes no tag into a 15-sample image, so the tag goes over the pattern data at the
    // offset where a 31-sample file has it.
    if(samples == 15)
      put(*stream.data(), 1080, ByteVector(c.tag, 4));
    Mod::File f(&stream);
    ASSERT_EQ(f.isValid(), c.valid);
    if(!c.valid)
      continue;
    EXPECT_EQ(f.tag()->trackerName(), c.trackerName);
    EXPECT_EQ(f.audioProperties()->channels(), c.channels);
    EXPECT_EQ(f.audioProperties()->instrumentCount(), c.samples);
    // This is the song length byte that modFile writes, not the 128 entries of the order table.
    EXPECT_EQ(f.audioProperties()->lengthInPatterns(), 7);
    EXPECT_EQ(f.tag()->title(), "Title");
    std::vector<std::string> names(c.samples);
    names[0] = "first";
    names[1] = "second";
    EXPECT_EQ(f.tag()->comment(), lines(names));
  }
}

// The tag takes bytes 1080 to 1083, so 1084 bytes is the shortest length that opens, even for a
// 15-sample file whose pattern data starts at 600.
TEST(ModFile, ShortFilesAreInvalid)
{
  const ByteVector full = modFile("Title", { "name" });
  const struct {
    const char *name;
    ByteVector bytes;
    bool valid;
  } cases[] = {
    { "empty", ByteVector(), false },
    { "no room for the format tag", full.mid(0, 1083), false },
    { "format tag complete", full.mid(0, 1084), true },
    // A 15-sample file whose data ends before offset 1084 has no format tag to read.
    { "old file cut at 1083", modFile("Title", {}, "", 15).mid(0, 1083), false },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TestStream stream(c.bytes);
    Mod::File f(&stream);
    EXPECT_EQ(f.isValid(), c.valid);
    if(!c.valid) {
      // Nothing is written into a file that is not valid.
      f.tag()->setTitle("Changed");
      EXPECT_FALSE(f.save());
      EXPECT_EQ(*stream.data(), c.bytes);
    }
  }
}

TEST(ModFile, NamesPaddedWithFFReadAsSpaces)
{
  ByteVector bytes = modFile("Title", {});
  // Six letters and 14 bytes of 0xFF come back as six letters and 14 spaces. Unlike a zero, 0xFF
  // does not end the text, and the trailing spaces are kept.
  put(bytes, 0, field("Padded", 20, '\xFF'));
  put(bytes, nameOffset(0), field("Sample", 22, '\xFF'));
  TestStream stream(bytes);
  Mod::File f(&stream);
  ASSERT_TRUE(f.isValid());
  EXPECT_EQ(f.tag()->title(), "Padded              ");
  EXPECT_EQ(f.tag()->comment().split("\n").front(), "Sample                ");
}

TEST(ModFile, SaveWritesTitleAndNamesAndNothingElse)
{
  const ByteVector before = modFile("Old title", { "one", "two", "three", "four", "five" });
  TestStream stream(before);
  Mod::File f(&stream);
  ASSERT_TRUE(f.isValid());
  f.tag()->setTitle("A title longer than twenty bytes");
  // Three lines for 31 samples: the old names "four" and "five" must be cleared to zeros, not
  // kept.
  f.tag()->setComment("first\nA name longer than twenty-two bytes\nthird");
  // The tracker name follows from the format tag, which a save leaves alone, so the file still
  // reads as ProTracker afterwards.
  f.tag()->setTrackerName("ignored");
  ASSERT_TRUE(f.save());

  const ByteVector &after = *stream.data();
  std::vector<Range> names;
  // Only the name part of each header may change; the 8 bytes of numbers behind it must survive.
  for(unsigned i = 0; i < 31; ++i)
    names.push_back({ nameOffset(i), 22 });
  names.push_back({ 0, 20 });
  EXPECT_TRUE(onlyChangedWithin(before, after, names));
  EXPECT_EQ(after.mid(0, 20), field("A title longer than ", 20));
  EXPECT_EQ(after.mid(nameOffset(0), 22), field("first", 22));
  EXPECT_EQ(after.mid(nameOffset(1), 22), field("A name longer than twe", 22));
  EXPECT_EQ(after.mid(nameOffset(2), 22), field("third", 22));
  for(unsigned i = 3; i < 31; ++i)
    EXPECT_EQ(after.mid(nameOffset(i), 22), ByteVector(22, 0));

  TestStream again(after);
  Mod::File reread(&again);
  EXPECT_EQ(reread.tag()->title(), "A title longer than ");
  EXPECT_EQ(reread.tag()->comment().split("\n").size(), 31u);
  EXPECT_EQ(reread.tag()->trackerName(), "ProTracker");
}

TEST(ModFile, SavesARealFileInPlace)
{
  const TempFile temp = TempFile::copyOf(MirethTest::dataPath("mod/high-score.mod"));
  const ByteVector before = bytesOf(temp.contents());
  {
    // This object is destroyed at the end of the block, before the contents are read again and
    // compared.
    Mod::File f(temp.c_str());
    ASSERT_TRUE(f.isValid());
    PropertyMap map;
    map["TITLE"] = StringList("New score");
    // The blank second line leaves sample 1 without a name, so the third line goes to sample 2.
    map["COMMENT"] = StringList("tune\n\nby someone");
    // An empty result means that both keys were accepted.
    EXPECT_TRUE(f.setProperties(map).isEmpty());
    ASSERT_TRUE(f.save());
  }
  std::vector<Range> names = { { 0, 20 } };
  for(unsigned i = 0; i < 31; ++i)
    names.push_back({ nameOffset(i), 22 });
  const ByteVector after = bytesOf(temp.contents());
  EXPECT_TRUE(onlyChangedWithin(before, after, names));

  Mod::File f(temp.c_str());
  ASSERT_TRUE(f.isValid());
  EXPECT_EQ(f.tag()->title(), "New score");
  std::vector<std::string> expected(31);
  expected[0] = "tune";
  expected[2] = "by someone";
  EXPECT_EQ(f.tag()->comment(), lines(expected));
}

TEST(ModFile, SaveFailsWhenReadOnlyOrWhenAWriteFails)
{
  expectSaveFailures<Mod::File>(modFile("Title", { "name" }));
}

/*
 * Checks that AIFF and AIFF-C files are recognised, that their ID3v2 tag is read, and that saving
 * changes the tag chunk without harming the sound. Real files written by other programs are copied
 * before they are edited, and small ones are assembled in memory from chunks. After a save the
 * tests walk the chunks of the result themselves and then open it again, so both the layout and
 * the tag as read back are compared. Failed saves are held to a stricter rule: the bytes must stay
 * exactly as they were.
 */
#include "mireth/riff/aiff/aifffile.h"

#include "mireth/framework/bytevectorstream.h"
#include "mireth/id3/v2/id3v2tag.h"
#include "mireth/toolkit/propertymap.h"

#include "riff/riffbuilder.h"
#include "support/failingstream.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Mireth;
using namespace MirethTest;
using AIFFFile = Mireth::RIFF::AIFF::File;

namespace {

std::string fixture(const char *name)
{
  return dataPath(std::string("riff/") + name);
}

// Puts title and artist in one string so a table row can hold both; "|" alone means that neither
// is set.
std::string titleOf(const AIFFFile &f)
{
  return f.tag()->title().to8Bit(true) + "|" + f.tag()->artist().to8Bit(true);
}

// The true asks for big-endian sizes, which FORM containers use where RIFF has little-endian ones.
std::string form(const std::string &type, const std::string &body)
{
  return container("FORM", type, body, true);
}

// The length is given because the data contains zero bytes, at the first of which a plain literal
// would end.
const std::string common = chunk("COMM", std::string("\x00\x01\x00\x00\x00\x02\x00\x10\x40\x0B\xFA\x00\x00\x00\x00\x00\x00\x00", 18), true);

} // namespace

TEST(AIFFFile, ReadsID3v2TagsOfIndependentWriters)
{
  const struct Case
  {
    const char *fixture;
    bool hasID3v2;
    const char *title;
  } cases[] = {
    {"ffmpeg-s16-stereo-id3.aiff", true, "AIFF Title|Mireth Tests"},
    {"ffmpeg-f32-mono-id3.aifc", true, "AIFC Title|"},
    {"sox-s8-mono-odd-id3.aiff", true, "Odd Title|Mireth Tests"},
    {"sox-s16-mono.aifc", false, "|"},
  };
  // A file without a tag chunk still has a tag object to ask, just an empty one.
  for(const Case &c : cases) {
    SCOPED_TRACE(c.fixture);
    const AIFFFile f(fixture(c.fixture).c_str());
    ASSERT_TRUE(f.isValid());
    EXPECT_EQ(f.hasID3v2Tag(), c.hasID3v2);
    EXPECT_EQ(titleOf(f), c.title);
  }

  AIFFFile f(fixture("sox-s8-mono-odd-id3.aiff").c_str());
  EXPECT_EQ(f.properties()["DATE"], StringList("2022"));
}

TEST(AIFFFile, SavesTheTagInPlace)
{
  using Edit = std::function<bool(AIFFFile &)>;
  // Each row names the chunks expected after the save, in file order: a new tag goes behind the
  // existing chunks, and one without content loses its chunk altogether.
  const struct Case
  {
    const char *what;
    const char *fixture;
    Edit edit;
    std::vector<std::string> chunks;
    const char *title;
  } cases[] = {
    {"a tag changed", "ffmpeg-s16-stereo-id3.aiff",
     [](AIFFFile &f) {
       f.tag()->setTitle("Changed");
       return f.save();
     },
     {"NAME", "COMM", "SSND", "ID3 "}, "Changed|Mireth Tests"},
    {"a tag removed", "ffmpeg-s16-stereo-id3.aiff",
     [](AIFFFile &f) {
       // An empty map clears the tag's fields, and hasID3v2Tag() must turn false once the save has
       // dropped the chunk.
       f.setProperties(PropertyMap());
       return f.save() && !f.hasID3v2Tag();
     },
     {"NAME", "COMM", "SSND"}, "|"},
    {"a tag added to AIFF-C", "sox-s16-mono.aifc",
     [](AIFFFile &f) {
       f.tag()->setArtist("Added");
       return f.save(ID3v2::v3) && f.hasID3v2Tag();
     },
     {"FVER", "COMM", "SSND", "ID3 "}, "|Added"},
    {"properties set on a file without a tag", "sox-s16-mono.aifc",
     [](AIFFFile &f) {
       PropertyMap properties;
       properties.insert("TITLE", StringList("Set"));
       // The empty return value says that no property was refused.
       return f.setProperties(properties).isEmpty() && f.save() && f.hasID3v2Tag();
     },
     {"FVER", "COMM", "SSND", "ID3 "}, "Set|"},
    {"behind an odd-sized sound chunk", "sox-s8-mono-odd-id3.aiff",
     [](AIFFFile &f) {
       f.tag()->setTitle("Odd");
       return f.save();
     },
     {"COMT", "COMM", "SSND", "ID3 "}, "Odd|Mireth Tests"},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string original = readFile(fixture(c.fixture));
    TempFile copy = TempFile::copyOf(fixture(c.fixture));
    {
      // The inner scope closes the file before the copy is read back.
      AIFFFile f(copy.c_str());
      ASSERT_TRUE(c.edit(f));
    }
    const ChunkList chunks = walkChunks(copy.contents(), true);
    EXPECT_EQ(namesOf(chunks), c.chunks);
    // Sound and format chunks must match the original byte for byte, whatever happened to the tag.
    EXPECT_EQ(chunkOf(chunks, "SSND"), chunkOf(walkChunks(original, true, false), "SSND"));
    EXPECT_EQ(chunkOf(chunks, "COMM"), chunkOf(walkChunks(original, true, false), "COMM"));

    const AIFFFile again(copy.c_str());
    EXPECT_EQ(titleOf(again), c.title);
    ASSERT_NE(again.audioProperties(), nullptr);
    EXPECT_EQ(again.audioProperties()->sampleFrames(),
              AIFFFile(fixture(c.fixture).c_str()).audioProperties()->sampleFrames());
  }

  // The version of the rendered tag.
  TempFile copy = TempFile::copyOf(fixture("ffmpeg-s16-stereo-id3.aiff"));
  {
    AIFFFile f(copy.c_str());
    ASSERT_TRUE(f.save(ID3v2::v3));
  }
  // The byte after "ID3" is the major version, so this shows that v3 was really written.
  EXPECT_EQ(chunkOf(walkChunks(copy.contents(), true), "ID3 ").substr(0, 4), "ID3\x03");
}

TEST(AIFFFile, RejectsOtherContainers)
{
  // The chunks themselves are well formed, and the loop at the end accepts them under AIFF and
  // AIFC, so the WAV and 8SVX rows fail by their container alone.
  const std::string body = common + chunk("SSND", std::string(12, '\0'), true);
  const struct Case
  {
    const char *what;
    std::string bytes;
  } cases[] = {
    {"a WAV file", container("RIFF", "WAVE", body)},
    {"an IFF sound that is not AIFF", form("8SVX", body)},
    {"a truncated header", "FORM\x00\x00\x00\x10" "AIF"},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ByteVectorStream stream(bytes(c.bytes));
    EXPECT_FALSE(AIFFFile::isSupported(&stream));
    AIFFFile f(&stream);
    EXPECT_FALSE(f.isValid());
    EXPECT_EQ(f.audioProperties(), nullptr);
    // An invalid file still hands out a tag, so callers can edit it without a null check; only
    // save() refuses, and the stream stays untouched.
    ASSERT_NE(f.tag(), nullptr);
    f.tag()->setTitle("T");
    EXPECT_FALSE(f.save());
    EXPECT_EQ(str(*stream.data()), c.bytes);
  }
  for(const char *type : {"AIFF", "AIFC"}) {
    ByteVectorStream stream(bytes(form(type, body)));
    EXPECT_TRUE(AIFFFile::isSupported(&stream));
  }
}

TEST(AIFFFile, OpensDamagedFiles)
{
  // Damage in one chunk must not make the file invalid: wrong sizes, missing pad bytes and empty
  // chunks are tolerated, and audioProperties() exists even with a COMM of no bytes.
  const struct Case
  {
    const char *what;
    std::string bytes;
  } cases[] = {
    {"a sound size past the end", form("AIFF", common + chunk("SSND", "abcd", true, true, 0xFFFFFFF0))},
    {"odd sizes without pad bytes", form("AIFF", chunk("COMT", "abc", true, false) + common + chunk("SSND", "abcde", true, false))},
    {"a zero-size COMM", form("AIFF", chunk("COMM", "", true) + chunk("SSND", "abcd", true))},
    {"an empty ID3 chunk", form("AIFC", common + chunk("ID3 ", "", true) + chunk("SSND", "abcd", true))},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ByteVectorStream stream(bytes(c.bytes));
    AIFFFile f(&stream);
    ASSERT_TRUE(f.isValid());
    ASSERT_NE(f.audioProperties(), nullptr);
    f.tag()->setTitle("T");
    EXPECT_TRUE(f.save());
    // Reopens the saved bytes, since a save that reports success could still leave the tag out of
    // reach behind the damaged chunk.
    ByteVectorStream again(*stream.data());
    EXPECT_EQ(AIFFFile(&again).tag()->title(), "T");
  }
}

TEST(AIFFFile, LeavesAFileThatCannotGrowAlone)
{
  // The tag chunk is last and empty, so storing a title needs a longer file.
  const std::string original = form("AIFF", common + chunk("SSND", "abcd", true) + chunk("ID3 ", "", true));
  FailingStream stream(bytes(original));
  AIFFFile f(&stream);
  ASSERT_TRUE(f.isValid());
  f.tag()->setTitle("T");
  // Armed only after opening, so that it is the save that meets the failure.
  stream.arm(1, true);
  EXPECT_FALSE(f.save());
  // The sizes in the headers count as well: had they been updated before the growth failed, the
  // file would claim data it doesn't have.
  EXPECT_EQ(str(*stream.data()), original);
}

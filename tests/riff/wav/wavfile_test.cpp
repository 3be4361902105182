/*
 * Tests the WAV file class from opening to saving, on fixture files and on containers built in
 * memory. The file offers an ID3v2 tag and an INFO tag side by side, both kept as chunks of the
 * container, and the tests set them, save or strip, and look at the result twice: as raw chunks
 * through walkChunks, which does not use the library, and by opening the saved bytes again. Files
 * that are damaged, of another format or on a stream that fails are covered too. Fixtures that get
 * edited are copied first, so the originals stay as they are.
 */
#include "mireth/riff/wav/wavfile.h"

#include "mireth/framework/bytevectorstream.h"
#include "mireth/id3/v2/id3v2tag.h"
#include "mireth/riff/info/infotag.h"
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
using WAVFile = Mireth::RIFF::WAV::File;

namespace {

// The names in the tables are relative to the riff directory of the test data.
std::string fixture(const char *name)
{
  return dataPath(std::string("riff/") + name);
}

// The seven basic fields of a tag.
struct F
{
  // The order matters, since the tables fill the struct by position: title, artist, album,
  // comment, genre, then year and track.
  std::string title, artist, album, comment, genre;
  unsigned year, track;
};

// Joins the fields with bars, so that a value in the wrong field shows up: a tag with only the
// title T gives "T|||||0|0".
std::string line(const F &f)
{
  return f.title + "|" + f.artist + "|" + f.album + "|" + f.comment + "|" + f.genre + "|" +
         std::to_string(f.year) + "|" + std::to_string(f.track);
}

// The fields of a tag as one line, for comparisons.
std::string fieldsOf(const Mireth::Tag *t)
{
  // No expected line looks like this, so a missing tag object is not taken for an empty tag.
  if(!t)
    return "<null>";
  return line(F{t->title().to8Bit(true), t->artist().to8Bit(true), t->album().to8Bit(true),
                t->comment().to8Bit(true), t->genre().to8Bit(true), t->year(), t->track()});
}

// Stands for a tag object that exists but holds nothing, which is what the file gives for a tag it
// does not contain.
const F noFields{"", "", "", "", "", 0, 0};

std::string pcmFormat()
{
  // The length is passed because the literal contains zero bytes; without it the string would end
  // at the first of them.
  return chunk("fmt ", std::string("\x01\x00\x01\x00\x40\x1F\x00\x00\x80\x3E\x00\x00\x02\x00\x10\x00", 16));
}

} // namespace

TEST(WAVFile, ReadsTagsOfIndependentWriters)
{
  const struct Case
  {
    const char *fixture;
    // Presence in the file is kept apart from the fields, because both tag objects exist even when
    // the file has neither tag.
    bool hasID3v2;
    bool hasInfo;
    F id3v2;
    F info;
  } cases[] = {
    {"ffmpeg-u8-mono-info.wav", false, true, noFields, F{"Eight Bit", "Mireth Tests", "", "", "", 0, 0}},
    {"ffmpeg-s16-stereo-info.wav", false, true, noFields,
     F{"Sixteen Bit", "Mireth Tests", "Fixtures", "Made by ffmpeg", "Test", 2021, 3}},
    {"sox-s16-stereo-id3.wav", true, false,
     F{"Mutagen Title", "Mireth Tests", "Fixtures", "Made by mutagen", "", 2022, 5}, noFields},
    {"ffmpeg-s16-mono-info-id3.wav", true, true,
     F{"ID3 Title", "Mireth Tests", "Fixtures", "Made by mutagen", "", 2022, 5}, F{"Info Title", "Info Artist", "", "", "", 0, 0}},
    {"ffmpeg-s24-stereo.wav", false, false, noFields, noFields},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.fixture);
    const WAVFile f(fixture(c.fixture).c_str());
    ASSERT_TRUE(f.isValid());
    EXPECT_EQ(f.hasID3v2Tag(), c.hasID3v2);
    EXPECT_EQ(f.hasInfoTag(), c.hasInfo);
    // The generic tag is the ID3v2 tag itself, not a copy or a union, so changes made through
    // tag() never reach the INFO tag.
    EXPECT_EQ(f.tag(), f.ID3v2Tag());
    EXPECT_EQ(fieldsOf(f.ID3v2Tag()), line(c.id3v2));
    EXPECT_EQ(fieldsOf(f.InfoTag()), line(c.info));
  }
}

TEST(WAVFile, MapsPropertiesOverBothTags)
{
  // The test works on a copy although it only changes the tags in memory and does not save.
  TempFile copy = TempFile::copyOf(fixture("ffmpeg-s16-mono-info-id3.wav"));
  WAVFile f(copy.c_str());
  // The ID3v2 tag comes first in the union.
  EXPECT_EQ(f.properties()["TITLE"], StringList("ID3 Title"));

  PropertyMap map;
  map["TITLE"].append("New");
  // A key that only the ID3v2 tag takes up here, while TITLE goes to both tags.
  map["MUSICBRAINZ_TRACKID"].append("0123");
  // The result lists what could not be stored; it is empty because one of the two tags taking a
  // key is enough.
  EXPECT_TRUE(f.setProperties(map).isEmpty());
  // Setting properties replaces the old ones: the artist "Info Artist" of the fixture is gone
  // because the map does not name it.
  EXPECT_EQ(fieldsOf(f.InfoTag()), line(F{"New", "", "", "", "", 0, 0}));
  EXPECT_EQ(f.ID3v2Tag()->properties()["MUSICBRAINZ_TRACKID"], StringList("0123"));

  // The INFO tag gives the generic mapping when the ID3v2 tag is empty.
  f.ID3v2Tag()->setProperties(PropertyMap());
  // Only TITLE is left, as the track identifier was held by the ID3v2 tag that has just been
  // emptied.
  EXPECT_EQ(f.properties().size(), 1u);
  EXPECT_EQ(f.properties()["TITLE"], StringList("New"));
}

// Each save is checked on the bytes: the container size, the pad bytes, the chunk order
// and the sample data, which must come out unchanged; then the file is opened again.
TEST(WAVFile, SavesTagsInPlace)
{
  using Edit = std::function<bool(WAVFile &)>;
  const struct Case
  {
    const char *what;
    const char *fixture;
    // Changes the tags, saves, and returns whether that worked; the loop asserts the result.
    Edit edit;
    // The names expected after the save, in file order. Written tags go behind the chunks that
    // stay, ID3v2 before INFO.
    std::vector<std::string> chunks;
    F id3v2;
    F info;
  } cases[] = {
    {"tags added to an untagged file", "ffmpeg-s24-stereo.wav",
     [](WAVFile &f) {
       // Both tag objects are there to be filled although the file has no tag chunk yet.
       f.ID3v2Tag()->setTitle("Title 2");
       f.InfoTag()->setTitle("Title I");
       f.InfoTag()->setYear(1999);
       return f.save();
     },
     {"fmt ", "data", "ID3 ", "LIST"}, F{"Title 2", "", "", "", "", 0, 0}, F{"Title I", "", "", "", "", 1999, 0}},
    {"an INFO tag changed", "ffmpeg-s16-stereo-info.wav",
     [](WAVFile &f) {
       f.InfoTag()->setTitle("Changed");
       // An emptied field must disappear while the fields not touched here, such as the artist,
       // survive the rewriting of the list.
       f.InfoTag()->setGenre("");
       return f.save(WAVFile::Info, File::StripNone);
     },
     {"fmt ", "data", "LIST"}, noFields, F{"Changed", "Mireth Tests", "Fixtures", "Made by ffmpeg", "", 2021, 3}},
    {"both tags removed", "ffmpeg-s16-mono-info-id3.wav",
     [](WAVFile &f) {
       // An empty map clears both tags, and saving an empty tag removes its chunk instead of
       // writing an empty one.
       f.setProperties(PropertyMap());
       return f.save();
     },
     {"fmt ", "data"}, noFields, noFields},
    {"an empty INFO tag: only the ID3v2 chunk is written", "sox-s16-stereo-id3.wav",
     [](WAVFile &f) {
       f.ID3v2Tag()->setTitle("Changed");
       return f.save();
     },
     {"fmt ", "data", "ID3 "}, F{"Changed", "Mireth Tests", "Fixtures", "Made by mutagen", "", 2022, 5}, noFields},
    {"ID3v2 saved, INFO stripped", "ffmpeg-s16-mono-info-id3.wav",
     [](WAVFile &f) {
       // Stripping must also clear the INFO tag in memory, or a later save would bring it back.
       // The chunk is now called "ID3 ", though this fixture has it as "id3 ", because the tag was
       // written anew.
       const bool saved = f.save(WAVFile::ID3v2, File::StripOthers);
       return saved && f.InfoTag()->isEmpty() && !f.hasInfoTag();
     },
     {"fmt ", "data", "ID3 "}, F{"ID3 Title", "Mireth Tests", "Fixtures", "Made by mutagen", "", 2022, 5}, noFields},
    {"INFO saved, ID3v2 kept", "ffmpeg-s16-mono-info-id3.wav",
     [](WAVFile &f) {
       f.InfoTag()->setAlbum("Album I");
       // The second argument false keeps the other tag. Its chunk is not rewritten, so it retains
       // the lower-case name "id3 " and its place before the new list.
       return f.save(WAVFile::Info, false);
     },
     {"fmt ", "data", "id3 ", "LIST"}, F{"ID3 Title", "Mireth Tests", "Fixtures", "Made by mutagen", "", 2022, 5},
     F{"Info Title", "Info Artist", "Album I", "", "", 0, 0}},
    {"a list behind odd-sized data", "ffmpeg-u8-mono-info.wav",
     [](WAVFile &f) {
       // This fixture has 441 samples of one byte, so a pad byte must stand between the data and
       // the list.
       f.InfoTag()->setComment("odd");
       return f.save();
     },
     {"fmt ", "data", "LIST"}, noFields, F{"Eight Bit", "Mireth Tests", "", "odd", "", 0, 0}},
    {"strip", "ffmpeg-s16-mono-info-id3.wav",
     [](WAVFile &f) { return f.strip(); }, {"fmt ", "data"}, noFields, noFields},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string original = readFile(fixture(c.fixture));
    TempFile copy = TempFile::copyOf(fixture(c.fixture));
    {
      // The block destroys f before the saved bytes are read and the same path is opened again.
      WAVFile f(copy.c_str());
      ASSERT_TRUE(c.edit(f));
    }
    const std::string saved = copy.contents();
    // Also reports a wrong container size, a missing pad byte or bytes left behind the last chunk.
    const ChunkList chunks = walkChunks(saved, false);
    EXPECT_EQ(namesOf(chunks), c.chunks);
    EXPECT_EQ(chunkOf(chunks, "data"), chunkOf(walkChunks(original, false), "data"));

    const WAVFile again(copy.c_str());
    EXPECT_EQ(fieldsOf(again.ID3v2Tag()), line(c.id3v2));
    EXPECT_EQ(fieldsOf(again.InfoTag()), line(c.info));
    // A tag should be in the file exactly when its expected fields are not all empty, so the
    // tables need no extra column for it.
    EXPECT_EQ(again.hasID3v2Tag(), line(c.id3v2) != line(noFields));
    EXPECT_EQ(again.hasInfoTag(), line(c.info) != line(noFields));
    ASSERT_NE(again.audioProperties(), nullptr);
    // The length must not change, since saving tags touches neither the format nor the samples.
    EXPECT_EQ(again.audioProperties()->lengthInMilliseconds(),
              WAVFile(fixture(c.fixture).c_str()).audioProperties()->lengthInMilliseconds());
  }
}

TEST(WAVFile, WritesTheChosenID3v2Version)
{
  const struct
  {
    std::function<bool(WAVFile &)> save;
    // The raw byte expected behind "ID3" in the tag header, not a digit. Version 4 is the default,
    // and asking for 2 gives 4 as well.
    char version;
  } cases[] = {
    {[](WAVFile &f) { return f.save(); }, 4},
    {[](WAVFile &f) { return f.save(WAVFile::AllTags, File::StripOthers, ID3v2::v3); }, 3},
    {[](WAVFile &f) { return f.save(WAVFile::AllTags, true, 3); }, 3},
    {[](WAVFile &f) { return f.save(WAVFile::AllTags, true, 2); }, 4},
  };
  for(const auto &c : cases) {
    TempFile copy = TempFile::copyOf(fixture("sox-s16-stereo-id3.wav"));
    {
      WAVFile f(copy.c_str());
      ASSERT_TRUE(c.save(f));
    }
    EXPECT_EQ(chunkOf(walkChunks(copy.contents(), false), "ID3 ").substr(0, 4),
              std::string("ID3") + c.version);
  }
}

// With no chunk at all the new chunks go right behind the container header.
TEST(WAVFile, AppendsToAnEmptyChunkList)
{
  ByteVectorStream stream(bytes(riff("")));
  WAVFile f(&stream);
  // A container without format and data chunks still counts as valid; only the header decides
  // that.
  ASSERT_TRUE(f.isValid());
  f.InfoTag()->setTitle("T");
  ASSERT_TRUE(f.save());
  const std::string saved = str(*stream.data());
  EXPECT_EQ(namesOf(walkChunks(saved, false)), std::vector<std::string>{"LIST"});
  EXPECT_EQ(saved.substr(12, 4), "LIST");
}

TEST(WAVFile, RejectsOtherContainers)
{
  // The chunks are good ones, so a refusal can only come from the container header around them.
  const std::string body = pcmFormat() + chunk("data", "abcd");
  const struct Case
  {
    const char *what;
    std::string bytes;
  } cases[] = {
    {"an AVI file", container("RIFF", "AVI ", body)},
    {"a big-endian RIFX file", container("RIFX", "WAVE", body)},
    {"an AIFF file", container("FORM", "AIFF", body, true)},
    {"a truncated header", "RIFF\x10\x00\x00\x00WAV"},
    {"an empty file", ""},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ByteVectorStream stream(bytes(c.bytes));
    EXPECT_FALSE(WAVFile::isSupported(&stream));
    WAVFile f(&stream);
    EXPECT_FALSE(f.isValid());
    EXPECT_EQ(f.audioProperties(), nullptr);
    // An invalid file still hands out tag objects, so callers may set fields without a check. The
    // refusal comes from save() and strip(), which must leave the stream untouched.
    ASSERT_NE(f.tag(), nullptr);
    ASSERT_NE(f.InfoTag(), nullptr);
    f.tag()->setTitle("T");
    EXPECT_FALSE(f.save());
    EXPECT_FALSE(f.strip());
    EXPECT_EQ(str(*stream.data()), c.bytes);
  }
  // The counterpart: the same chunks in a proper RIFF/WAVE container are accepted.
  ByteVectorStream wav(bytes(riff(body)));
  EXPECT_TRUE(WAVFile::isSupported(&wav));
}

// Damage behind the header does not make the file invalid. Zero channels are expected where the
// format or the data chunk cannot be read, and 1 where both are still found; either way, setting
// and saving both tags has to work.
TEST(WAVFile, OpensDamagedFiles)
{
  const std::string fmt = pcmFormat();
  const struct Case
  {
    const char *what;
    std::string bytes;
    int channels;
  } cases[] = {
    {"a data size past the end", riff(fmt + chunk("data", "abcd", false, true, 0x7FFFFFF0)), 0},
    {"a fmt size past the end", riff(chunk("fmt ", "abcd", false, true, 0xFFFFFFFF)), 0},
    {"odd sizes without pad bytes",
     riff(chunk("LIST", "INFOINAM\x03\x00\x00\x00" "abc", false, false) + fmt + chunk("data", "abcde", false, false)), 1},
    {"a zero-size fmt", riff(chunk("fmt ", "") + chunk("data", "abcd")), 0},
    {"an INFO field past the end of its list",
     riff(fmt + chunk("LIST", "INFOINAM\xFF\xFF\xFF\xFF" "abc") + chunk("data", "abcd")), 1},
    {"an ID3 chunk without a tag", riff(fmt + chunk("ID3 ", "") + chunk("id3 ", "garbage") + chunk("data", "abcd")), 1},
    {"an ID3 chunk with a huge tag size", riff(fmt + chunk("ID3 ", std::string("ID3\x04\x00\x00\x7F\x7F\x7F\x7F", 10)) + chunk("data", "ab")), 1},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ByteVectorStream stream(bytes(c.bytes));
    WAVFile f(&stream);
    ASSERT_TRUE(f.isValid());
    ASSERT_NE(f.audioProperties(), nullptr);
    EXPECT_EQ(f.audioProperties()->channels(), c.channels);
    // Filling both tags makes the save replace damaged tag chunks as well as append new ones.
    f.InfoTag()->setTitle("T");
    f.ID3v2Tag()->setTitle("T");
    EXPECT_TRUE(f.save());

    // Reading the result through a new stream shows that the tags can be found again after the
    // save, in spite of the damage that remains.
    ByteVectorStream again(*stream.data());
    const WAVFile reread(&again);
    EXPECT_EQ(reread.InfoTag()->title(), "T");
    EXPECT_EQ(reread.ID3v2Tag()->title(), "T");
  }
}

// A damaged file may hold a great many tag chunks; a save removes them all in one pass
// over the file rather than moving the rest of the file once for each.
TEST(WAVFile, RemovesManyTagChunks)
{
  // The tag chunks alternate with "junk" chunks that must stay, so the removal cannot be done as
  // one solid block.
  std::string body = pcmFormat();
  for(int i = 0; i < 20000; ++i)
    body += chunk("id3 ", "") + chunk("junk", "ab");
  body += chunk("data", "abcd");
  ByteVectorStream stream(bytes(riff(body)));
  WAVFile f(&stream);
  // The chunks hold no data, yet they count as a tag in the file and so have to go when the empty
  // ID3v2 tag is saved.
  ASSERT_TRUE(f.hasID3v2Tag());
  f.InfoTag()->setTitle("T");
  ASSERT_TRUE(f.save());

  const ChunkList chunks = walkChunks(str(*stream.data()), false);
  // What stays is "fmt ", 20000 times "junk" and "data", and the new "LIST" makes 20003. The
  // indexes below are the two ends of the junk run and the last two chunks.
  ASSERT_EQ(chunks.size(), 20003u);
  EXPECT_EQ(chunks[1].first, "junk");
  EXPECT_EQ(chunks[20000].first, "junk");
  EXPECT_EQ(chunks[20001].first, "data");
  EXPECT_EQ(chunks[20002].first, "LIST");
  EXPECT_FALSE(f.hasID3v2Tag());
}

TEST(WAVFile, ReportsFailedWrites)
{
  // The "id3 " chunk gives both save() and strip() something to remove, so each of them has to
  // write.
  const std::string original = riff(pcmFormat() + chunk("data", "abcd") + chunk("id3 ", "x"));
  const struct
  {
    const char *what;
    // Passed to arm() just before the save; with 0 the save meets no failure.
    unsigned long failAt;
    bool sticky;
    bool saved;
  } cases[] = {
    // An error recorded before the save (a failed seek while reading) is not the save's.
    {"an earlier error", 0, false, true},
    // The save grows the file, so it writes the new chunk first: a full disk stops it
    // before anything has changed.
    {"a full disk", 1, true, false},
    {"the second write", 2, false, false},
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The same outcome is expected of save() and strip(), each on a fresh stream because the loop
    // changes it.
    for(bool strip : {false, true}) {
      FailingStream stream(bytes(original));
      WAVFile f(&stream);
      ASSERT_TRUE(f.isValid());
      // Provokes the earlier error: the seek fails on a file that is already open. The second call
      // of arm() then sets up the failure meant for the save itself.
      stream.arm(1);
      stream.seek(0, IOStream::Beginning);
      stream.arm(c.failAt, c.sticky);
      f.InfoTag()->setTitle("T");
      EXPECT_EQ(strip ? f.strip() : f.save(), c.saved);
      // Only a failure from the first write on promises an unchanged file. When just the second
      // write fails, the first may already have altered it.
      if(c.sticky) {
        EXPECT_EQ(str(*stream.data()), original);
      }
    }
  }
}

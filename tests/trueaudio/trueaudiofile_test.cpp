/*
 * Tests reading, saving and removing tags of TrueAudio files, on fixture files and on streams put
 * together in memory. Most tests cut the audio out of a fixture with stream(), wrap it in tags of
 * their own and open the bytes through a ByteVectorStream, which also receives what save() writes.
 * Comparing whole byte vectors afterwards shows that the tags changed and the audio between them
 * did not. The stream is declared before the File that points to it, so it is destroyed after it.
 */
#include "mireth/framework/bytevectorstream.h"
#include "mireth/id3/v1/id3v1tag.h"
#include "mireth/id3/v2/id3v2tag.h"
#include "mireth/trueaudio/trueaudiofile.h"
#include "ape/apebytes.h"
#include "ape/apefiletests.h"
#include "id3/v2/id3v2builders.h"

#include <gtest/gtest.h>

#include <string>

using namespace Mireth;
using APEFileTest::fixture;
using APEFileTest::id3v1;
using APEFileTest::saveEdited;
using MirethTest::bytes;

namespace {

// The audio as TrueAudio sees it: everything between the ID3v2 and the ID3v1 tag (an
// APE tag such as ffmpeg writes included).
ByteVector stream(const ByteVector &file)
{
  return MirethTest::id3TaggedAudioData(file);
}

ByteVector id3v2Title(const std::string &title)
{
  return ID3v2Test::tag(4, ID3v2Test::textFrame(4, "TIT2", title, 3), 100);
}

} // namespace

TEST(TrueAudioFile, ReadsFilesOfFfmpegAndMutagen)
{
  struct Case
  {
    const char *name;
    int sampleRate, channels, bitsPerSample;
    // Each fixture lasts half a second: 22050 / 44100 and 24000 / 48000 both give the 500 ms
    // expected below.
    unsigned sampleFrames;
    bool id3v2, id3v1;
    const char *title;
  } cases[] = {
    {"trueaudio/ffmpeg.tta", 44100, 2, 16, 22050, false, false, ""},
    {"trueaudio/ffmpeg-24bit.tta", 48000, 1, 24, 24000, false, false, ""},
    {"trueaudio/mutagen.tta", 48000, 1, 24, 24000, true, true, "Mutagen Title"},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const ByteVector data = fixture(c.name);
    ByteVectorStream s(data);
    EXPECT_TRUE(TrueAudio::File::isSupported(&s));
    TrueAudio::File file(&s);
    ASSERT_TRUE(file.isValid());
    EXPECT_EQ(c.id3v2, file.hasID3v2Tag());
    EXPECT_EQ(c.id3v1, file.hasID3v1Tag());
    EXPECT_EQ(String(c.title), file.tag()->title());
    const TrueAudio::Properties *p = file.audioProperties();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(1, p->ttaVersion());
    EXPECT_EQ(c.sampleRate, p->sampleRate());
    EXPECT_EQ(c.channels, p->channels());
    EXPECT_EQ(c.bitsPerSample, p->bitsPerSample());
    EXPECT_EQ(c.sampleFrames, p->sampleFrames());
    EXPECT_EQ(500, p->lengthInMilliseconds());
    // Bytes times 8 over milliseconds is kbit/s, and adding 0.5 before the cast rounds to nearest:
    // 40010 bytes would give 640.16, hence 640. Tags do not count towards the size.
    EXPECT_EQ(static_cast<int>(stream(data).size() * 8.0 / 500 + 0.5), p->bitrate());
  }

  ByteVectorStream s(fixture("trueaudio/mutagen.tta"));
  TrueAudio::File file(&s);
  const PropertyMap properties = file.properties();
  EXPECT_EQ(StringList(String("Mutagen Ärtist", String::UTF8)), properties["ARTIST"]);
  EXPECT_EQ(StringList("0123"), properties["MUSICBRAINZ_ALBUMID"]);
  EXPECT_EQ(2003u, file.tag()->year());
  // Asks the ID3v1 tag directly, since the title from tag() would not show which of the two tags
  // supplied it.
  EXPECT_EQ(String("Mutagen Title"), file.ID3v1Tag()->title());
}

TEST(TrueAudioFile, SaveRoundTripKeepsTheAudio)
{
  for(const char *name : {"trueaudio/ffmpeg.tta", "trueaudio/ffmpeg-24bit.tta", "trueaudio/mutagen.tta"}) {
    SCOPED_TRACE(name);
    const ByteVector original = fixture(name);
    bool saved = false;
    const ByteVector result = saveEdited<TrueAudio::File>(original, [](TrueAudio::File &f) {
      f.tag()->setTitle(String("Titel mit Ümlaut", String::UTF8));
      f.tag()->setTrack(12);
      // The ffmpeg fixtures have no ID3v1 tag, so true is passed to have one created before the
      // album is set.
      f.ID3v1Tag(true)->setAlbum("V1 Album");
    }, &saved);
    ASSERT_TRUE(saved);
    // The tags differ in size before and after, so only the audio cut out by stream() can be
    // compared.
    EXPECT_EQ(stream(original), stream(result));
    EXPECT_TRUE(result.startsWith("ID3"));

    ByteVectorStream s(result);
    TrueAudio::File file(&s);
    EXPECT_EQ(String("Titel mit Ümlaut", String::UTF8), file.ID3v2Tag()->title());
    EXPECT_EQ(12u, file.tag()->track());
    EXPECT_EQ(String("V1 Album"), file.ID3v1Tag()->album());
    EXPECT_EQ(500, file.audioProperties()->lengthInMilliseconds());

    // Stripping both tags gives back the bare stream.
    const ByteVector stripped = saveEdited<TrueAudio::File>(result, [](TrueAudio::File &f) { f.strip(); });
    EXPECT_EQ(stream(original), stripped);
  }
}

TEST(TrueAudioFile, TagObjectsAndRemovalOfEmptyTags)
{
  const ByteVector audio = stream(fixture("trueaudio/ffmpeg-24bit.tta"));
  {
    ByteVectorStream s(audio + bytes(id3v1("V1")));
    TrueAudio::File file(&s);
    // With only an ID3v1 tag present there is no ID3v2 object, whereas the file without tags below
    // does get an empty one.
    EXPECT_EQ(nullptr, file.ID3v2Tag());
    EXPECT_NE(nullptr, file.ID3v1Tag());
  }
  {
    ByteVectorStream s(audio);
    TrueAudio::File file(&s);
    ASSERT_NE(nullptr, file.ID3v2Tag());
    EXPECT_TRUE(file.ID3v2Tag()->isEmpty());
  }
  // An emptied ID3v2 tag leaves the file, and the ID3v1 tag moves back with the audio.
  const ByteVector tagged = id3v2Title("Front") + audio + bytes(id3v1("V1"));
  ByteVectorStream s(tagged);
  TrueAudio::File file(&s);
  EXPECT_EQ(String("Front"), file.ID3v2Tag()->title());
  // The title is the tag's only content, so clearing it leaves the tag empty and save() drops it.
  file.ID3v2Tag()->setTitle("");
  ASSERT_TRUE(file.save());
  EXPECT_EQ(audio + bytes(id3v1("V1")), *s.data());
  EXPECT_FALSE(file.hasID3v2Tag());
  // The second save() runs on the same File after the audio has moved to the front. The position
  // of the ID3v1 tag must have been adjusted, or the new tag would land in the wrong place.
  file.ID3v1Tag()->setTitle("Changed");
  ASSERT_TRUE(file.save());
  EXPECT_EQ(audio + bytes(id3v1("Changed")), *s.data());
}

TEST(TrueAudioFile, ID3v2SizeBeyondTheEndIsNoLengthToReplace)
{
  // The ID3v2 header claims 2^28 - 1 bytes: replacing or removing that much would take
  // the whole stream with it. save() fails and leaves the file as it was.
  const ByteVector audio = stream(fixture("trueaudio/ffmpeg-24bit.tta"));
  // Each size byte carries 7 bits, so four times 0x7F gives 2^28 - 1. The length 10 is explicit
  // because the header contains zero bytes.
  const ByteVector data = ByteVector("ID3\x04\0\0\x7F\x7F\x7F\x7F", 10) + audio + bytes(id3v1("V1"));
  for(bool strip : {false, true}) {
    ByteVectorStream s(data);
    TrueAudio::File file(&s);
    EXPECT_TRUE(file.hasID3v2Tag());
    if(strip)
      file.strip();
    // Setting a title after strip() gives save() a new tag to write, so the bogus size matters on
    // both passes.
    file.tag()->setTitle("New");
    EXPECT_FALSE(file.save());
    EXPECT_EQ(data, *s.data());
  }
}

TEST(TrueAudioFile, IsSupportedBehindAnID3v2Tag)
{
  const ByteVector audio = stream(fixture("trueaudio/ffmpeg-24bit.tta"));
  // The signature counts at the start or right after an ID3v2 tag; one byte late, or cut short, it
  // is rejected.
  struct Case
  {
    ByteVector data;
    bool supported;
  } cases[] = {
    {audio, true},
    {id3v2Title("Front") + audio, true},
    {ByteVector("xTTA1"), false},
    {ByteVector("TT"), false},
  };
  for(const Case &c : cases) {
    ByteVectorStream s(c.data);
    EXPECT_EQ(c.supported, TrueAudio::File::isSupported(&s));
  }
}

TEST(TrueAudioFile, SaveFailsOnReadOnlyFilesAndWriteErrors)
{
  APEFileTest::expectSaveFailures<TrueAudio::File>(fixture("trueaudio/mutagen.tta"), ".tta");
}

TEST(TrueAudioFile, UntaggedFileGetsAnEmptyID3v2Tag)
{
  // Passing false asks for the tag without creating it, so a non-null result must come from
  // opening the file.
  APEFileTest::expectEmptyTagOfUntaggedFile<TrueAudio::File>(
    fixture("trueaudio/ffmpeg.tta"), [](TrueAudio::File &f) { return f.ID3v2Tag(false); },
    [](const TrueAudio::File &f) { return f.hasID3v2Tag(); });
}

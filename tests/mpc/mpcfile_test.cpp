/*
 * Checks MPC::File against stored Musepack fixtures and hand-built bytes: stream properties, tags,
 * saving, stripping and format detection. Most tests put the bytes into a ByteVectorStream and
 * open a File on it; the stream is a local object declared before the File, because the File keeps
 * using it and must not outlive it. Tests that save compare endTaggedAudioData() of the input and
 * the result, so a tag edit that disturbs the audio fails. Failing writes and untagged files are
 * left to the checks shared through APEFileTest.
 */
#include "mireth/ape/apetag.h"
#include "mireth/framework/bytevectorstream.h"
#include "mireth/id3/v1/id3v1tag.h"
#include "mireth/mpc/mpcfile.h"
#include "ape/apebytes.h"
#include "ape/apefiletests.h"

#include <gtest/gtest.h>

#include <string>

using namespace Mireth;
using APEFileTest::fixture;
using APEFileTest::id3v1;
using APEFileTest::saveEdited;
using MirethTest::bytes;
using MirethTest::endTaggedAudioData;

TEST(MPCFile, ReadsFilesOfMpcenc)
{
  // Expected values per fixture. The length follows from the samples: 38400 sample frames at 48000
  // Hz last 800 ms.
  struct Case
  {
    const char *name;
    int sampleRate, channels;
    unsigned sampleFrames;
    int lengthMs, trackGain, trackPeak;
    const char *title;
  } cases[] = {
    // mpcgain wrote the replay gain into the packet behind the stream header.
    {"mpc/mpcenc.mpc", 44100, 2, 44100, 1000, 14991, 17728, "MPC Title"},
    {"mpc/mpcenc-48k.mpc", 48000, 1, 38400, 800, 0, 0, ""},
    {"mpc/mutagen.mpc", 48000, 1, 38400, 800, 0, 0, "Mutagen Title"},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const ByteVector data = fixture(c.name);
    ByteVectorStream stream(data);
    MPC::File file(&stream);
    ASSERT_TRUE(file.isValid());
    const MPC::Properties *p = file.audioProperties();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(8, p->mpcVersion());
    EXPECT_EQ(c.sampleRate, p->sampleRate());
    EXPECT_EQ(c.channels, p->channels());
    EXPECT_EQ(c.sampleFrames, p->sampleFrames());
    EXPECT_EQ(c.lengthMs, p->lengthInMilliseconds());
    EXPECT_EQ(c.trackGain, p->trackGain());
    // One expected value serves both gains, so a fixture added to the table needs equal track and
    // album gain.
    EXPECT_EQ(c.trackGain, p->albumGain());
    EXPECT_EQ(c.trackPeak, p->trackPeak());
    const long audio = static_cast<long>(endTaggedAudioData(data).size());
    // Bytes times 8 over milliseconds gives kbit/s, and adding 0.5 before the cast rounds to the
    // nearest integer: 16000 bytes in 1000 ms are 128. Tags must not count, hence the size of the
    // audio data alone.
    EXPECT_EQ(static_cast<int>(audio * 8.0 / c.lengthMs + 0.5), p->bitrate());
    EXPECT_EQ(String(c.title), file.tag()->title());
  }
}

TEST(MPCFile, ReadsAndSavesAStreamVersion7File)
{
  const ByteVector original = fixture("mpc/sv7.mpc");
  ByteVectorStream stream(original);
  MPC::File file(&stream);
  // Asked after the File has already read from the stream, so the answer must not depend on where
  // the stream stands.
  EXPECT_TRUE(MPC::File::isSupported(&stream));
  const MPC::Properties *p = file.audioProperties();
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(7, p->mpcVersion());
  EXPECT_EQ(1000u, p->totalFrames());
  // 1000 frames of 1152 samples would be 1152000, so the count is 500 short of full frames. At
  // 44100 Hz it gives 26111 ms, rounded down.
  EXPECT_EQ(1151500u, p->sampleFrames());
  EXPECT_EQ(26111, p->lengthInMilliseconds());
  EXPECT_EQ(14034, p->trackGain());
  EXPECT_EQ(20480, p->trackPeak());
  EXPECT_EQ(String("Stream Version 7"), file.tag()->title());

  bool saved = false;
  const ByteVector result =
    saveEdited<MPC::File>(original, [](MPC::File &f) { f.tag()->setGenre("Genre"); }, &saved);
  ASSERT_TRUE(saved);
  EXPECT_EQ(endTaggedAudioData(original), endTaggedAudioData(result));
}

TEST(MPCFile, ReadsTheTagsOfMpcencAndMutagen)
{
  {
    ByteVectorStream stream(fixture("mpc/mpcenc.mpc"));
    MPC::File file(&stream);
    EXPECT_TRUE(file.hasAPETag());
    EXPECT_FALSE(file.hasID3v1Tag());
    const Tag *tag = file.tag();
    EXPECT_EQ(String("MPC Artist"), tag->artist());
    EXPECT_EQ(String("MPC Album"), tag->album());
    EXPECT_EQ(String("Jazz"), tag->genre());
    EXPECT_EQ(2011u, tag->year());
    EXPECT_EQ(4u, tag->track());
  }
  {
    // [ID3v2] stream [APE] [ID3v1]: the ID3v2 tag is skipped, never read.
    ByteVectorStream stream(fixture("mpc/mutagen.mpc"));
    MPC::File file(&stream);
    EXPECT_TRUE(file.hasAPETag());
    EXPECT_TRUE(file.hasID3v1Tag());
    const PropertyMap properties = file.properties();
    EXPECT_EQ(StringList("Mutagen Title"), properties["TITLE"]);
    StringList artists("First Artist");
    artists.append("Second Artist");
    EXPECT_EQ(artists, properties["ARTIST"]);
    EXPECT_EQ(StringList("Mutagen Album Artist"), properties["ALBUMARTIST"]);
    EXPECT_EQ(StringList("6/9"), properties["TRACKNUMBER"]);
    // The title of this file comes from its APE tag, but the album from ID3v1: tag() falls back
    // field by field, not for a whole tag.
    EXPECT_EQ(String("V1 Album"), file.tag()->album());
    EXPECT_EQ(String("V1 Title"), file.ID3v1Tag()->title());
  }
}

TEST(MPCFile, SaveRoundTripKeepsTheAudio)
{
  for(const char *name : {"mpc/mpcenc.mpc", "mpc/mpcenc-48k.mpc", "mpc/mutagen.mpc"}) {
    SCOPED_TRACE(name);
    const ByteVector original = fixture(name);
    bool saved = false;
    const ByteVector result = saveEdited<MPC::File>(original, [](MPC::File &f) {
      f.tag()->setTitle(String("Neuer Titel – ü", String::UTF8));
      f.tag()->setArtist("");
      // Passing true creates the ID3v1 tag where the file has none, as in mpcenc.mpc.
      f.ID3v1Tag(true)->setComment("comment");
    }, &saved);
    ASSERT_TRUE(saved);
    EXPECT_EQ(endTaggedAudioData(original), endTaggedAudioData(result));
    // The leading ID3v2 tag stays as it was.
    EXPECT_EQ(original.startsWith("ID3"), result.startsWith("ID3"));

    ByteVectorStream stream(result);
    MPC::File file(&stream);
    // The en dash is outside Latin-1, the usual ID3v1 encoding, so the title is checked in the APE
    // tag.
    EXPECT_EQ(String("Neuer Titel – ü", String::UTF8), file.APETag()->title());
    // Read through the combined tag, so an old artist left in either tag would show up here.
    EXPECT_EQ(String(), file.tag()->artist());
    EXPECT_EQ(String("comment"), file.ID3v1Tag()->comment());
    EXPECT_EQ(fixture("mpc/mpcenc.mpc") == original ? 1000 : 800,
              file.audioProperties()->lengthInMilliseconds());
  }
}

TEST(MPCFile, StripRemovesTheLeadingID3v2TagOnSave)
{
  const ByteVector original = fixture("mpc/mutagen.mpc");
  ByteVectorStream stream(original);
  {
    MPC::File file(&stream);
    file.strip(MPC::File::ID3v2);
    file.APETag()->setTitle("After strip");
    EXPECT_TRUE(file.save());
    // The tags at the end moved with the audio.
    EXPECT_TRUE(file.hasAPETag());
    EXPECT_TRUE(file.hasID3v1Tag());
    // The first save removed bytes at the front, which moved everything behind them. This second
    // save on the same File only works if its stored offsets moved too.
    file.ID3v1Tag()->setTitle("Second save");
    EXPECT_TRUE(file.save());
  }
  const ByteVector result = *stream.data();
  EXPECT_TRUE(result.startsWith("MPCK"));
  EXPECT_EQ(endTaggedAudioData(original), endTaggedAudioData(result));
  ByteVectorStream again(result);
  MPC::File file(&again);
  EXPECT_EQ(String("After strip"), file.APETag()->title());
  EXPECT_EQ(String("Second save"), file.ID3v1Tag()->title());
  EXPECT_EQ(800, file.audioProperties()->lengthInMilliseconds());
  EXPECT_TRUE(MPC::File::isSupported(&again));
}

TEST(MPCFile, ID3v2SizeBeyondTheEndIsNoLengthToRemove)
{
  // A damaged ID3v2 size covering more than the file: stripping must not remove the
  // audio with it. save() fails and leaves the file as it was.
  ByteVector data = fixture("mpc/mpcenc.mpc");
  // Explicit lengths keep the zero bytes in the literals. Four size bytes of 0x7F, seven bits
  // each, claim 268435455 bytes, while only 20 filler bytes follow this header before the stream.
  const ByteVector front = ByteVector("ID3\x04\x00\x00", 6) + ByteVector("\x7F\x7F\x7F\x7F", 4) +
                           ByteVector(20, 'x');
  data = front + data;
  ByteVectorStream stream(data);
  MPC::File file(&stream);
  file.strip(MPC::File::ID3v2);
  file.tag()->setTitle("x");
  EXPECT_FALSE(file.save());
  EXPECT_EQ(data, *stream.data());

  // Without strip(ID3v2) the tags at the end are saved as usual.
  MPC::File kept(&stream);
  kept.tag()->setTitle("x");
  EXPECT_TRUE(kept.save());
  // All the old bytes, the APE tag of the fixture included, are still in place, so this save may
  // only append.
  EXPECT_TRUE(stream.data()->startsWith(data));
}

TEST(MPCFile, IsSupportedOnlyAtTheStart)
{
  const ByteVector sv8 = fixture("mpc/mpcenc.mpc");
  // A File opens this one by skipping the ID3v2 tag, but isSupported() looks for the stream
  // signature at offset 0 and finds the tag.
  const ByteVector tagged = fixture("mpc/mutagen.mpc");
  struct Case
  {
    ByteVector data;
    bool supported;
  } cases[] = {
    {sv8, true},
    {ByteVector("MP+\x07", 4) + ByteVector(52, '\0'), true},
    {tagged, false},
    {ByteVector("MPC"), false},
  };
  for(const Case &c : cases) {
    ByteVectorStream stream(c.data);
    EXPECT_EQ(c.supported, MPC::File::isSupported(&stream));
  }
}

TEST(MPCFile, SaveFailsOnReadOnlyFilesAndWriteErrors)
{
  APEFileTest::expectSaveFailures<MPC::File>(fixture("mpc/mutagen.mpc"), ".mpc");
}

TEST(MPCFile, UntaggedFileGetsAnEmptyAPETag)
{
  // This fixture carries no tags; the reading test above expects an empty title from it.
  APEFileTest::expectEmptyAPETagOfUntaggedFile<MPC::File>(fixture("mpc/mpcenc-48k.mpc"));
}

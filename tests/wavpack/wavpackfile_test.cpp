/*
 * Runs WavPack::File over fixtures held in memory and checks the parsed audio properties, the tags
 * and the bytes left after saving. A ByteVectorStream wraps the fixture bytes, the file object
 * reads from that stream, and the expectations query the file. Tests that write go through
 * saveEdited, which applies an edit callback and returns the resulting bytes for parsing again.
 * endTaggedAudioData gives the reference for what is audio rather than tag, both for bitrates and
 * for proving that a save left the audio alone.
 */
#include "mireth/ape/apetag.h"
#include "mireth/framework/bytevectorstream.h"
#include "mireth/id3/v1/id3v1tag.h"
#include "mireth/wavpack/wavpackfile.h"
#include "ape/apebytes.h"
#include "ape/apefiletests.h"

#include <gtest/gtest.h>

#include <string>

using namespace Mireth;
using APEFileTest::fixture;
using APEFileTest::saveEdited;
using MirethTest::endTaggedAudioData;

TEST(WavPackFile, ReadsFilesOfWavpack)
{
  // Each row describes half a second of audio, so sampleFrames is half of sampleRate, as in 44100
  // / 2 = 22050. The fixed 500 ms expectation in the loop relies on this, so a fixture of another
  // length would need its own column.
  struct Case
  {
    const char *name;
    int sampleRate, channels, bitsPerSample;
    bool lossless;
    unsigned sampleFrames;
  } cases[] = {
    {"wavpack/lossless.wv", 44100, 2, 16, true, 22050},
    {"wavpack/hybrid.wv", 44100, 2, 16, false, 22050},
    {"wavpack/float.wv", 48000, 2, 32, true, 24000},
    {"wavpack/mono.wv", 22050, 1, 16, true, 11025},
    {"wavpack/24bit.wv", 96000, 2, 24, true, 48000},
    {"wavpack/6ch.wv", 44100, 6, 16, true, 22050},
    {"wavpack/custom.wv", 44000, 1, 16, true, 22000},
    {"wavpack/mutagen.wv", 22050, 1, 16, true, 11025},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const ByteVector data = fixture(c.name);
    ByteVectorStream stream(data);
    WavPack::File file(&stream);
    ASSERT_TRUE(file.isValid());
    EXPECT_TRUE(WavPack::File::isSupported(&stream));
    const WavPack::Properties *p = file.audioProperties();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(c.sampleRate, p->sampleRate());
    EXPECT_EQ(c.channels, p->channels());
    EXPECT_EQ(c.bitsPerSample, p->bitsPerSample());
    EXPECT_EQ(c.lossless, p->isLossless());
    EXPECT_EQ(c.sampleFrames, p->sampleFrames());
    EXPECT_EQ(500, p->lengthInMilliseconds());
    // Whole seconds are truncated, not rounded, so 500 ms gives 0.
    EXPECT_EQ(0, p->lengthInSeconds());
    EXPECT_EQ(0x410, p->version());
    const long audio = static_cast<long>(endTaggedAudioData(data).size());
    // Bits per millisecond equal kbit/s, and adding 0.5 before the cast rounds to nearest: 30040
    // bytes give 480.64, hence 481.
    EXPECT_EQ(static_cast<int>(audio * 8.0 / 500 + 0.5), p->bitrate());
  }
}

TEST(WavPackFile, ReadsTheTagsOfWavpackAndMutagen)
{
  {
    ByteVectorStream stream(fixture("wavpack/lossless.wv"));
    WavPack::File file(&stream);
    EXPECT_TRUE(file.hasAPETag());
    EXPECT_FALSE(file.hasID3v1Tag());
    EXPECT_EQ(String("WV Title"), file.tag()->title());
    EXPECT_EQ(String("WV Artist"), file.tag()->artist());
    EXPECT_EQ(String("WV Album"), file.tag()->album());
    EXPECT_EQ(2015u, file.tag()->year());
    EXPECT_EQ(2u, file.tag()->track());
  }
  {
    ByteVectorStream stream(fixture("wavpack/mutagen.wv"));
    WavPack::File file(&stream);
    EXPECT_TRUE(file.hasAPETag());
    EXPECT_TRUE(file.hasID3v1Tag());
    const PropertyMap properties = file.properties();
    // Both tags hold a title here, and the APE one must win over "V1 Title".
    EXPECT_EQ(StringList("Mutagen Title"), properties["TITLE"]);
    EXPECT_EQ(2u, properties["ARTIST"].size());
    EXPECT_EQ(StringList("1/2"), properties["DISCNUMBER"]);
    // An APE tag is present, yet the album comes from ID3v1, so tag() has to fall back field by
    // field.
    EXPECT_EQ(String("V1 Album"), file.tag()->album());
    EXPECT_EQ(String("V1 Title"), file.ID3v1Tag()->title());
    EXPECT_EQ(6u, file.ID3v1Tag()->track());
  }
  {
    ByteVectorStream stream(fixture("wavpack/hybrid.wv"));
    WavPack::File file(&stream);
    EXPECT_FALSE(file.hasAPETag());
    // The accessor still returns a tag object when the file has none; hasAPETag() is what tells
    // the two cases apart.
    ASSERT_NE(nullptr, file.APETag());
    EXPECT_TRUE(file.tag()->isEmpty());
  }
}

TEST(WavPackFile, SaveRoundTripKeepsTheAudio)
{
  for(const char *name : {"wavpack/lossless.wv", "wavpack/hybrid.wv", "wavpack/float.wv",
                          "wavpack/mono.wv", "wavpack/24bit.wv", "wavpack/mutagen.wv"}) {
    SCOPED_TRACE(name);
    const ByteVector original = fixture(name);
    bool saved = false;
    const ByteVector result = saveEdited<WavPack::File>(original, [](WavPack::File &f) {
      PropertyMap map = f.properties();
      map["TITLE"] = StringList(String("Ein längerer Titel", String::UTF8));
      map["ALBUMARTIST"] = StringList("Band");
      // setProperties returns the entries it could not store, so an empty map means that all were
      // accepted.
      EXPECT_TRUE(f.setProperties(map).isEmpty());
    }, &saved);
    ASSERT_TRUE(saved);
    EXPECT_EQ(endTaggedAudioData(original), endTaggedAudioData(result));

    ByteVectorStream stream(result);
    WavPack::File file(&stream);
    EXPECT_EQ(String("Ein längerer Titel", String::UTF8), file.APETag()->title());
    EXPECT_EQ(StringList("Band"), file.properties()["ALBUMARTIST"]);
    EXPECT_EQ(500, file.audioProperties()->lengthInMilliseconds());

    // Stripping everything gives back the bare stream.
    const ByteVector stripped = saveEdited<WavPack::File>(result, [](WavPack::File &f) { f.strip(); });
    // The stripped bytes are compared whole, so even one leftover tag byte fails.
    EXPECT_EQ(endTaggedAudioData(original), stripped);
  }
}

TEST(WavPackFile, IsSupportedOnlyAtTheStart)
{
  const ByteVector data = fixture("wavpack/mono.wv");
  ByteVectorStream plain(data);
  EXPECT_TRUE(WavPack::File::isSupported(&plain));
  // The explicit length keeps the NUL bytes, which would otherwise end the literal after four
  // characters. The audio now starts at offset 10.
  ByteVectorStream behind(ByteVector("ID3\x04\0\0\0\0\0\0", 10) + data);
  EXPECT_FALSE(WavPack::File::isSupported(&behind));
  // Three bytes are too few for the four-byte "wvpk" block marker.
  ByteVectorStream other(ByteVector("wvp"));
  EXPECT_FALSE(WavPack::File::isSupported(&other));
}

TEST(WavPackFile, SaveFailsOnReadOnlyFilesAndWriteErrors)
{
  APEFileTest::expectSaveFailures<WavPack::File>(fixture("wavpack/mutagen.wv"), ".wv");
}

TEST(WavPackFile, UntaggedFileGetsAnEmptyAPETag)
{
  // The fixture must stay untagged for this check to mean anything.
  APEFileTest::expectEmptyAPETagOfUntaggedFile<WavPack::File>(fixture("wavpack/24bit.wv"));
}

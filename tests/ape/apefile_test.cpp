/*
 * Tests APE::File, mostly on files put together in memory: small helpers build a Monkey's Audio
 * stream, a leading ID3v2 tag and an APE tag, and the tests join these with an ID3v1 block into
 * whole files. A ByteVectorStream hands the bytes to the file class. Where the result of a save
 * matters, saveEdited() opens, edits and saves, and the bytes it returns are compared with
 * expected ones or opened again. The last test does the same with two stored fixtures.
 */
#include "mireth/ape/apefile.h"
#include "mireth/ape/apetag.h"
#include "mireth/framework/bytevectorstream.h"
#include "mireth/id3/v1/id3v1tag.h"
#include "ape/apebytes.h"
#include "ape/apefiletests.h"
#include "id3/v2/id3v2builders.h"

#include <gtest/gtest.h>

#include <string>

using namespace Mireth;
using APEFileTest::id3v1;
using APEFileTest::le16;
using APEFileTest::saveEdited;
using MirethTest::apeItem;
using MirethTest::apeTag;
using MirethTest::bytes;
using MirethTest::endTaggedAudioData;
using MirethTest::le32;

namespace {

// A Monkey's Audio stream of the current layout: 2 channels, 16 bits, 44100 Hz, 738,280
// samples (16741 ms), followed by some bytes standing for the audio.
std::string macStream()
{
  // The first 52 bytes are the descriptor, whose length field says so: 4 + 2 + 2 + 4 + 40. The
  // 24-byte header behind it gives 73728 samples per frame, 1000 in the last frame and 11 frames,
  // so 10 * 73728 + 1000 = 738280 samples.
  std::string s = "MAC " + le16(3990) + le16(0) + le32(52) + std::string(40, '\0') + le16(2000) +
                  le16(0) + le32(73728) + le32(1000) + le32(11) + le16(16) + le16(2) + le32(44100);
  // As 7 is odd, the bytes run through all 256 values before they repeat, so audio moved by a few
  // bytes would not compare equal. The whole stream is 52 + 24 + 600 = 676 bytes.
  for(int i = 0; i < 600; ++i)
    s += static_cast<char>(i * 7);
  return s;
}

// An ID3v2.4 tag of exactly 1034 bytes.
std::string leadingID3v2()
{
  const ByteVector title = ID3v2Test::textFrame(4, "TIT2", "Front", 3);
  // The last argument makes up for the size of the title frame, so that 1024 bytes follow the
  // 10-byte tag header.
  const ByteVector tag = ID3v2Test::tag(4, title, 1024 - title.size());
  return std::string(tag.data(), tag.size());
}

// An APE tag with a title, as setTitle() writes it (or under another key).
std::string apeTitle(const std::string &title, const std::string &key = "TITLE")
{
  // The defaults of apeTag() give a header and a footer of 32 bytes each. For the title "New" the
  // item takes 4 + 4 + 5 + 1 + 3 = 17 bytes and the tag 81.
  return apeTag({apeItem(key, title)});
}

} // namespace

TEST(APEFile, ReadsTagsAndPropertiesBehindALeadingID3v2Tag)
{
  const std::string front = leadingID3v2();
  ASSERT_EQ(1034u, front.size());
  const std::string audio = macStream();
  const std::string ape = apeTitle("APE Title");
  // 1034 + 676 + 87 + 128 = 1925 bytes. The bit rate check below depends on these sizes: 676 * 8 /
  // 16741 ms rounds to 0 kbit/s, while the whole file would round to 1.
  const ByteVector data = bytes(front + audio + ape + id3v1("V1 Title", "1999", 4));

  ByteVectorStream stream(data);
  APE::File file(&stream);
  EXPECT_TRUE(file.isValid());
  EXPECT_TRUE(file.hasAPETag());
  EXPECT_TRUE(file.hasID3v1Tag());
  EXPECT_EQ(String("APE Title"), file.tag()->title());
  // The APE tag has only a title, so year and track come from the ID3v1 tag; for the title, which
  // both have, the APE tag wins.
  EXPECT_EQ(1999u, file.tag()->year());
  EXPECT_EQ(4u, file.tag()->track());
  EXPECT_EQ(String("V1 Title"), file.ID3v1Tag()->title());
  EXPECT_EQ(StringList("APE Title"), file.properties()["TITLE"]);

  const APE::Properties *p = file.audioProperties();
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(3990, p->version());
  EXPECT_EQ(44100, p->sampleRate());
  EXPECT_EQ(2, p->channels());
  EXPECT_EQ(16, p->bitsPerSample());
  EXPECT_EQ(738280u, p->sampleFrames());
  EXPECT_EQ(16741, p->lengthInMilliseconds());
  EXPECT_EQ(16, p->lengthInSeconds());
  // Only the stream counts for the bit rate: not the tags at either end.
  EXPECT_EQ(static_cast<int>(audio.size() * 8.0 / (738280 * 1000.0 / 44100) + 0.5), p->bitrate());

  // Saving changes the tags at the end only.
  const ByteVector saved = saveEdited<APE::File>(data, [](APE::File &f) {
    f.tag()->setTitle("A much longer title than the one before");
  });
  EXPECT_TRUE(saved.startsWith(bytes(front + audio)));
  ByteVectorStream again(saved);
  APE::File reread(&again);
  EXPECT_EQ(String("A much longer title than the one before"), reread.APETag()->title());
  // ID3v1 holds 30 characters.
  EXPECT_EQ(String("A much longer title than the o"), reread.ID3v1Tag()->title());
  EXPECT_EQ(16741, reread.audioProperties()->lengthInMilliseconds());
}

// This is about the tag objects, not the tags in the file: with no tag at all there is still an
// APE object to write to, but a file with only an ID3v1 tag has none until APETag(true) asks for
// it.
TEST(APEFile, TagObjectsAfterReading)
{
  const std::string audio = macStream();
  struct Case
  {
    const char *name;
    std::string data;
    bool ape, id3v1;
  } cases[] = {
    {"no tags", audio, true, false},
    {"ID3v1 only", audio + id3v1("x"), false, true},
    {"APE only", audio + apeTitle("t"), true, false},
    {"both", audio + apeTitle("t") + id3v1("x"), true, true},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ByteVectorStream stream(bytes(c.data));
    APE::File file(&stream);
    EXPECT_EQ(c.ape, file.APETag() != nullptr);
    EXPECT_EQ(c.id3v1, file.ID3v1Tag() != nullptr);
  }
}

// Whole files are compared byte for byte, which fixes the order audio, APE, ID3v1 and shows that a
// removed tag leaves nothing behind.
TEST(APEFile, SavePlacesAndRemovesTheEndTags)
{
  const std::string audio = macStream();
  // The ID3v1 tag that gets emptied is built with no year and track 0: with the defaults of
  // id3v1(), 2000 and 1, it would not be empty after its title is cleared.
  struct Case
  {
    const char *name;
    std::string before;
    // A plain function pointer, so the edits must be lambdas without captures.
    void (*edit)(APE::File &);
    std::string after;
  } cases[] = {
    {"new APE tag behind the audio", audio,
     [](APE::File &f) { f.tag()->setTitle("New"); }, audio + apeTitle("New")},
    {"new APE tag before the ID3v1 tag", audio + id3v1("Old"),
     [](APE::File &f) { f.APETag(true)->setTitle("New"); }, audio + apeTitle("New") + id3v1("Old")},
    {"emptied APE tag removed, ID3v1 kept", audio + apeTitle("Old") + id3v1("V1"),
     [](APE::File &f) { f.APETag()->setTitle(""); }, audio + id3v1("V1")},
    {"emptied ID3v1 tag removed, APE kept", audio + apeTitle("Old") + id3v1("V1", "", 0),
     [](APE::File &f) { f.ID3v1Tag()->setTitle(""); }, audio + apeTitle("Old")},
    {"strip all", audio + apeTitle("Old") + id3v1("V1"),
     [](APE::File &f) { f.strip(); }, audio},
    {"strip ID3v1", audio + apeTitle("Old") + id3v1("V1"),
     [](APE::File &f) { f.strip(APE::File::ID3v1); }, audio + apeTitle("Old")},
    {"strip APE", audio + apeTitle("Old") + id3v1("V1"),
     [](APE::File &f) { f.strip(APE::File::APE); }, audio + id3v1("V1")},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    bool saved = false;
    const ByteVector result = saveEdited<APE::File>(bytes(c.before), c.edit, &saved);
    EXPECT_TRUE(saved);
    EXPECT_EQ(bytes(c.after), result);
  }
}

// Code that writes through APETag() after a strip relies on this: stripping everything leaves an
// empty APE object, whereas the ID3v1 object is gone and its pointer null.
TEST(APEFile, StripKeepsAnAPETagObjectToWriteTo)
{
  ByteVectorStream stream(bytes(macStream() + apeTitle("Old") + id3v1("V1")));
  APE::File file(&stream);
  file.strip(APE::File::ID3v1);
  EXPECT_EQ(nullptr, file.ID3v1Tag());
  ASSERT_NE(nullptr, file.APETag());
  file.strip();
  ASSERT_NE(nullptr, file.APETag());
  EXPECT_TRUE(file.APETag()->isEmpty());
  EXPECT_TRUE(file.tag()->isEmpty());
}

TEST(APEFile, APETagThatWouldReachIntoTheFrontTagOrTheStartIsNotTaken)
{
  // Footers whose tag size points before the end of the ID3v2 tag, before the start of
  // the file, or below its own size: removing such a "tag" would cut audio away.
  const std::string front = leadingID3v2();
  const std::string audio = macStream();
  const std::string item = apeItem("Title", "t");
  // The tag size counts the items and the footer, so the start is the end of the footer minus that
  // size. The file has 1034 + 676 + 47 = 1757 bytes and the size is 776, which gives 981: within
  // the file, but inside the ID3v2 tag.
  const std::string intoFront = MirethTest::apeTag({item}, false, 1,
                                                   static_cast<long>(audio.size() + 100));
  const std::string beforeStart = MirethTest::apeTag({item}, false, 1, 0x7FFFFFF0);
  const std::string tooSmall = MirethTest::apeTag({item}, false, 1, 8);
  for(const std::string &ape : {intoFront, beforeStart, tooSmall}) {
    const ByteVector data = bytes(front + audio + ape);
    ByteVectorStream stream(data);
    APE::File file(&stream);
    EXPECT_FALSE(file.hasAPETag());
    // With no tag recognised there is nothing to strip, and the save must give back every byte,
    // the odd footer included.
    file.strip();
    EXPECT_TRUE(file.save());
    EXPECT_EQ(data, *stream.data());
  }
}

// The stream is found behind a 1034-byte ID3v2 tag, but behind bytes that are no tag only within a
// limited distance: 500 zero bytes pass, 1100 do not. The last case is too short for the four
// characters of "MAC ".
TEST(APEFile, IsSupportedBehindAnID3v2Tag)
{
  const std::string audio = macStream();
  struct Case
  {
    std::string data;
    bool supported;
  } cases[] = {
    {audio, true},
    {leadingID3v2() + audio, true},
    {std::string(500, '\0') + audio, true},
    {std::string(1100, '\0') + audio, false},
    {"MAC", false},
  };
  for(const Case &c : cases) {
    ByteVectorStream stream(bytes(c.data));
    EXPECT_EQ(c.supported, APE::File::isSupported(&stream));
    // The probe has to put the position back, whether or not it recognised the stream.
    EXPECT_EQ(0, stream.tell());
  }
}

TEST(APEFile, SaveFailsOnReadOnlyFilesAndWriteErrors)
{
  // The data ends in both kinds of tag, so the save that is made to fail has both to deal with.
  APEFileTest::expectSaveFailures<APE::File>(bytes(macStream() + apeTitle("T") + id3v1("V1")),
                                             ".ape");
}

TEST(APEFile, PropertiesGoToBothTags)
{
  // The file starts without an APE tag, so setProperties() has to create one for the values to go
  // to.
  ByteVectorStream stream(bytes(macStream() + id3v1("V1")));
  APE::File file(&stream);
  PropertyMap map;
  map["TITLE"] = StringList("Title");
  map["ALBUMARTIST"] = StringList("Band");
  map["ID3"] = StringList("refused");
  const PropertyMap rest = file.setProperties(map);
  // Only "ID3" comes back, a key that APE tags do not allow. ALBUMARTIST counts as stored although
  // ID3v1 has no field for it.
  EXPECT_EQ(1u, rest.size());
  EXPECT_TRUE(rest.contains("ID3"));
  EXPECT_EQ(String("Title"), file.ID3v1Tag()->title());
  // The property has another name inside the tag, with a space, and is mapped back when the
  // properties are read.
  EXPECT_EQ(String("Band"), file.APETag()->itemListMap().value("ALBUM ARTIST").toString());
  EXPECT_EQ(StringList("Band"), file.properties()["ALBUMARTIST"]);
}

// The expected lengths follow from the sample counts: 148456 / 44100 Hz is 3366 ms and 295412 /
// 22050 Hz is 13397 ms.
TEST(APEFile, ReadsAndSavesFilesOfBothLayouts)
{
  struct Case
  {
    const char *name;
    int version, sampleRate, channels, bitsPerSample;
    unsigned sampleFrames;
    int lengthMs;
    const char *title;
    bool id3v1;
  } cases[] = {
    {"ape/current.ape", 3990, 44100, 2, 16, 148456, 3366, "Current Layout", false},
    {"ape/old.ape", 3950, 22050, 1, 8, 295412, 13397, "Old Layout", true},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const ByteVector original = APEFileTest::fixture(c.name);
    ByteVectorStream stream(original);
    APE::File file(&stream);
    EXPECT_TRUE(APE::File::isSupported(&stream));
    const APE::Properties *p = file.audioProperties();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(c.version, p->version());
    EXPECT_EQ(c.sampleRate, p->sampleRate());
    EXPECT_EQ(c.channels, p->channels());
    EXPECT_EQ(c.bitsPerSample, p->bitsPerSample());
    EXPECT_EQ(c.sampleFrames, p->sampleFrames());
    EXPECT_EQ(c.lengthMs, p->lengthInMilliseconds());
    EXPECT_EQ(String(c.title), file.tag()->title());
    EXPECT_EQ(String("Synthetic"), file.APETag()->artist());
    EXPECT_EQ(c.id3v1, file.hasID3v1Tag());

    bool saved = false;
    const ByteVector result = saveEdited<APE::File>(original, [](APE::File &f) {
      f.tag()->setAlbum("Album");
      f.APETag()->addValue("ARTIST", "Second", false);
    }, &saved);
    ASSERT_TRUE(saved);
    // The edits make the tags grow, so the files differ as a whole; only the audio between the
    // tags must be equal.
    EXPECT_EQ(endTaggedAudioData(original), endTaggedAudioData(result));
    ByteVectorStream again(result);
    APE::File reread(&again);
    // Passing false to addValue() kept the first artist, and artist() joins the two values with a
    // space.
    EXPECT_EQ(String("Synthetic Second"), reread.APETag()->artist());
    EXPECT_EQ(String("Album"), reread.tag()->album());
    EXPECT_EQ(c.lengthMs, reread.audioProperties()->lengthInMilliseconds());
  }
}

/*
 * Checks that Opus files in Ogg are read, measured and saved correctly, using fixtures from two
 * taggers and streams built in memory where one value must be exact. Tests that save a fixture
 * work on a temporary copy and open it anew after each save, so the values compared come from the
 * bytes on disk. Page structure is checked with checkPhysicalStream, which returns an empty string
 * when it finds nothing wrong. The audio is compared through audioPages, which leaves out sequence
 * numbers, because a comment taking more or fewer pages renumbers the audio behind it.
 */
#include "mireth/ogg/opus/opusfile.h"

#include "mireth/flac/flacpicture.h"
#include "mireth/ogg/xiphcomment.h"
#include "ogg/oggcodectestfiles.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Mireth;
using namespace OggTest;

namespace {

// The comment header as Opus wants it: an 8-byte magic, then the comment list without the framing
// byte that Vorbis puts at its end, hence render(false).
ByteVector opusComment(const Ogg::XiphComment &comment)
{
  return ByteVector("OpusTags") + comment.render(false);
}

} // namespace

TEST(OpusFile, ReadsFilesTaggedByOpusencAndMutagen)
{
  struct Case {
    const char *name;
    const char *title;
    const char *artists;
    unsigned pictures;
    const char *description;
  };
  const Case cases[] = {
    {"ogg/opus-opusenc.opus", "Opus Title", "Opus Artist Second Artist", 1, "Front cover"},
    {"ogg/opus-mutagen.opus", "Mutagen Title", "Mutagen Artist", 2, "Front \xc3\xa9"},
  };
  for(const Case &c : cases) {
    Ogg::Opus::File file(MirethTest::dataPath(c.name).c_str());
    ASSERT_TRUE(file.isValid()) << c.name;
    const Ogg::Opus::Properties *p = file.audioProperties();
    ASSERT_NE(nullptr, p);
    // 72,312 samples in the last page, 312 of them pre-skip: 1.5 s at 48 kHz.
    EXPECT_EQ(1500, p->lengthInMilliseconds()) << c.name;
    // 1.5 s gives 1, so whole seconds are cut off, not rounded.
    EXPECT_EQ(1, p->lengthInSeconds());
    EXPECT_EQ(139, p->bitrate()) << c.name;
    EXPECT_EQ(48000, p->sampleRate());
    EXPECT_EQ(44100, p->inputSampleRate());
    EXPECT_EQ(2, p->channels());
    EXPECT_EQ(1, p->opusVersion());

    Ogg::XiphComment *tag = file.tag();
    EXPECT_EQ(String(c.title), tag->title()) << c.name;
    // artist() joins several ARTIST fields with a space; the property map checked below keeps them
    // as two values.
    EXPECT_EQ(String(c.artists), tag->artist()) << c.name;
    const List<FLAC::Picture *> pictures = tag->pictureList();
    ASSERT_EQ(c.pictures, pictures.size()) << c.name;
    EXPECT_EQ(FLAC::Picture::FrontCover, pictures[0]->type());
    EXPECT_EQ(String("image/png"), pictures[0]->mimeType());
    EXPECT_EQ(String(c.description, String::UTF8), pictures[0]->description());
    EXPECT_EQ(8, pictures[0]->width());
    EXPECT_TRUE(pictures[0]->data().startsWith("\x89PNG"));
  }
  Ogg::Opus::File file(MirethTest::dataPath("ogg/opus-opusenc.opus").c_str());
  EXPECT_EQ(2U, file.properties()["ARTIST"].size());
  EXPECT_EQ(2020U, file.tag()->year());
  EXPECT_EQ(3U, file.tag()->track());
}

TEST(OpusFile, SavesCommentsThatGrowPastAPageAndShrinkAgain)
{
  const char *fixtures[] = {"ogg/opus-opusenc.opus", "ogg/opus-mutagen.opus"};
  for(const char *name : fixtures) {
    MirethTest::TempFile temp = MirethTest::TempFile::copyOf(MirethTest::dataPath(name));
    const ByteVector original = fixture(name);
    const unsigned serial = parsePages(original)[0].serial;
    {
      // 90,000 bytes of picture become 120,000 characters of base64, more than the 65,025 bytes
      // one page can hold, so the comment packet must go on over further pages. The inner scope
      // ends the File before the copy is read back.
      Ogg::Opus::File file(temp.c_str());
      FLAC::Picture *big = new FLAC::Picture();
      big->setType(FLAC::Picture::Illustration);
      big->setMimeType("image/png");
      big->setData(ByteVector(90000, 'p'));
      file.tag()->addPicture(big);
      ASSERT_TRUE(file.save()) << name;
    }
    const ByteVector grown = fileBytes(temp.path());
    EXPECT_EQ("", checkPhysicalStream(grown)) << name;
    EXPECT_EQ(audioPages(original, serial), audioPages(grown, serial)) << name;
    {
      Ogg::Opus::File file(temp.c_str());
      ASSERT_TRUE(file.isValid());
      ASSERT_FALSE(file.tag()->pictureList().isEmpty());
      // The fixtures bring pictures of their own, so the added one is looked for at the back of
      // the list.
      EXPECT_EQ(ByteVector(90000, 'p'), file.tag()->pictureList().back()->data());
      // A last byte of 1 would be the Vorbis framing byte, which has no place in an Opus comment.
      EXPECT_NE(1, file.packet(1)[file.packet(1).size() - 1]);
      EXPECT_EQ(1500, file.audioProperties()->lengthInMilliseconds());
      file.tag()->removeAllPictures();
      file.tag()->setArtist("Only");
      ASSERT_TRUE(file.save()) << name;
    }
    const ByteVector shrunk = fileBytes(temp.path());
    EXPECT_EQ("", checkPhysicalStream(shrunk)) << name;
    EXPECT_EQ(audioPages(original, serial), audioPages(shrunk, serial)) << name;
    Ogg::Opus::File file(temp.c_str());
    EXPECT_EQ(String("Only"), file.tag()->artist());
    EXPECT_TRUE(file.tag()->pictureList().isEmpty());
  }
}

TEST(OpusFile, KeepsTheDataBehindTheCommentsThatAsksToBeKept)
{
  // Behind the comment list a comment header may carry more data: kept by a save when
  // the lowest bit of its first byte is set, dropped as padding otherwise.
  const struct {
    const char *name;
    // What is put behind the comment list, and below it what a save must leave there. The literals
    // are split after \x01 and \x00 because the letters that follow, b and d, would be read as
    // further hex digits; the length 12 is given because of the zero byte inside.
    ByteVector behind;
    ByteVector kept;
  } cases[] = {
    { "data to keep", ByteVector("\x01" "binary\x00" "data", 12), ByteVector("\x01" "binary\x00" "data", 12) },
    { "padding", ByteVector(16, '\0'), ByteVector() },
    // Behind a comment on one page, and on the pages the packet goes on to.
    { "data to keep on further pages", ByteVector("\x01", 1) + makePacket(70000, 'k'),
      ByteVector("\x01", 1) + makePacket(70000, 'k') },
    { "nothing", ByteVector(), ByteVector() },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    MirethTest::TempFile temp = MirethTest::TempFile::copyOf(MirethTest::dataPath("ogg/opus-opusenc.opus"));
    ByteVector comment;
    {
      // (opusenc pads its comment header with zero bytes: the header is made anew.)
      Ogg::Opus::File file(temp.c_str());
      comment = ByteVector("OpusTags") + file.tag()->render(false);
      file.setPacket(1, comment + c.behind);
      // The qualified call runs the base class's save, which writes packet 1 as it was set. The
      // Opus save would put the tag into the packet first and so apply the very rule under test.
      ASSERT_TRUE(file.Ogg::File::save());
    }
    {
      Ogg::Opus::File file(temp.c_str());
      ASSERT_TRUE(file.isValid());
      EXPECT_EQ(file.packet(1), comment + c.behind);
      file.tag()->setTitle("A title long enough to move what follows");
      ASSERT_TRUE(file.save());
    }
    Ogg::Opus::File file(temp.c_str());
    EXPECT_EQ(String("A title long enough to move what follows"), file.tag()->title());
    const ByteVector packet = file.packet(1);
    // Keeps the unsigned subtraction on the next line from wrapping.
    ASSERT_GE(packet.size(), c.kept.size());
    EXPECT_EQ(c.kept, packet.mid(packet.size() - c.kept.size()));
    Ogg::XiphComment fields(packet.mid(8));
    // Magic, fields and kept data must add up to the whole packet. In the padding case the
    // expected tail is empty, so it is this sum that shows the 16 zero bytes are gone.
    EXPECT_EQ(packet.size(), 8 + fields.render(false).size() + c.kept.size());
  }
}

TEST(OpusFile, MeasuresLengthFromGranulePositionsLessPreSkip)
{
  Ogg::XiphComment comment;
  struct Case {
    ByteVector identification;
    long long lastGranule;
    int length;
  };
  // Length is the last granule position less pre-skip, at 48 samples a millisecond: (480,312 -
  // 312) / 48 = 10,000. A granule position equal to the pre-skip, or -1, gives 0, and a length too
  // large for an int is clamped to INT_MAX.
  const Case cases[] = {
    {opusIdentification(2, 312, 44100), 480312, 10000},
    {opusIdentification(1, 312, 8000), 312, 0},
    {opusIdentification(1, 312, 8000), -1, 0},
    {opusIdentification(1, 0, 0), 48, 1},
    {opusIdentification(2, 312, 44100), 0x7FFFFFFFFFFFFFFFLL, INT_MAX},
    // Shorter than the 19 bytes of an identification header: nothing is read from it.
    {opusIdentification(2, 312, 44100).mid(0, 18), 480312, 0},
  };
  for(const Case &c : cases) {
    ByteVectorStream stream(codecStream({c.identification, opusComment(comment)}, c.lastGranule, 2000));
    Ogg::Opus::File file(&stream);
    ASSERT_TRUE(file.isValid());
    EXPECT_EQ(c.length, file.audioProperties()->lengthInMilliseconds()) << c.lastGranule;
    // Opus granule positions count at 48 kHz whatever input rate the header names, so this holds
    // for 44100, 8000, 0 and even the header that is too short to read.
    EXPECT_EQ(48000, file.audioProperties()->sampleRate());
    if(c.identification.size() < 19) {
      EXPECT_EQ(0, file.audioProperties()->channels());
    }
  }
}

TEST(OpusFile, RefusesOtherStreamsAndDoesNotWriteThem)
{
  Ogg::XiphComment comment;
  ByteVector vorbisHead = vorbisIdentification(2, 44100, 0);
  // The second packet is a proper Opus comment here, so the refusal has to come from the first
  // one.
  const ByteVector withoutOpusHead = codecStream({vorbisHead, opusComment(comment)}, 1000, 1000);
  const ByteVector vorbis = fixture("ogg/vorbis-oggenc.ogg");
  for(const ByteVector &bytes : {withoutOpusHead, vorbis}) {
    ByteVectorStream stream(bytes);
    Ogg::Opus::File file(&stream);
    EXPECT_FALSE(file.isValid());
    EXPECT_EQ(nullptr, file.tag());
    EXPECT_EQ(nullptr, file.audioProperties());
    EXPECT_FALSE(file.save());
    EXPECT_EQ(bytes, *stream.data());
  }
}

TEST(OpusFile, IsSupportedLooksForTheMagicInTheFirstKilobyte)
{
  const ByteVector opus = fixture("ogg/opus-mutagen.opus");
  ByteVectorStream supported(opus);
  EXPECT_TRUE(Ogg::Opus::File::isSupported(&supported));
  // 2,000 bytes in front push the magic past the first 1,024.
  ByteVectorStream late(ByteVector(2000, 'x') + opus);
  EXPECT_FALSE(Ogg::Opus::File::isSupported(&late));
  ByteVectorStream vorbis(fixture("ogg/vorbis-mutagen.ogg"));
  EXPECT_FALSE(Ogg::Opus::File::isSupported(&vorbis));
}

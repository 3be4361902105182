/*
 * Tests the Speex reader and writer against fixtures and against headers assembled field by field.
 * speexHeader() and commentPacket() make the two header packets, and codecStream() turns them into
 * a stream with a chosen last granule position, from which length and bit rate follow. Saving is
 * done on temporary copies that are reopened in between, with the page structure checked and the
 * audio pages compared with the untouched fixture.
 */
#include "mireth/ogg/speex/speexfile.h"

#include "ogg/oggcodectestfiles.h"

#include <gtest/gtest.h>

using namespace Mireth;
using namespace OggTest;

namespace {

// A Speex header (80 bytes, as speexenc writes it) with the fields that are read.
ByteVector speexHeader(unsigned sampleRate, unsigned channels, int nominal, unsigned size = 80)
{
  // The explicit length keeps 13 characters; zeros then fill the 8-byte magic and 20-byte version
  // text up to byte 28, where the numbers begin.
  ByteVector p("Speex   1.2.1", 13);
  p.resize(28, 0);
  p.append(ByteVector::fromUInt(1, false));          // version
  p.append(ByteVector::fromUInt(80, false));         // header size
  p.append(ByteVector::fromUInt(sampleRate, false));
  p.append(ByteVector::fromUInt(1, false));          // mode
  p.append(ByteVector::fromUInt(4, false));          // mode bitstream version
  p.append(ByteVector::fromUInt(channels, false));
  // -1, for an unknown rate, becomes 0xFFFFFFFF here and must be read back as signed.
  p.append(ByteVector::fromUInt(static_cast<unsigned>(nominal), false));
  p.append(ByteVector::fromUInt(320, false));        // frame size
  p.append(ByteVector::fromUInt(0, false));          // variable bit rate
  // The nine numbers end at byte 28 + 9 * 4 = 64. A size of 80 adds zeros, 64 drops nothing that
  // was written, and 63 cuts into the last number; the header size field says 80 in all three
  // cases.
  p.resize(size, 0);
  return p;
}

// A Speex comment packet has no magic before the comment but does end with the framing byte, hence
// render(true).
ByteVector commentPacket(const char *title)
{
  Ogg::XiphComment comment;
  comment.setTitle(title);
  return comment.render(true);
}

} // namespace

TEST(SpeexFile, ReadsFilesOfSpeexencAndMutagen)
{
  {
    Ogg::Speex::File file(MirethTest::dataPath("speex/speexenc.spx").c_str());
    ASSERT_TRUE(file.isValid());
    const Ogg::Speex::Properties *p = file.audioProperties();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(1000, p->lengthInMilliseconds());
    EXPECT_EQ(1, p->lengthInSeconds());
    EXPECT_EQ(1, p->length());
    EXPECT_EQ(30, p->bitrate());
    // With no nominal rate in the header, the 30 kbit/s above must be measured from the audio.
    EXPECT_EQ(-1, p->bitrateNominal());
    EXPECT_EQ(16000, p->sampleRate());
    EXPECT_EQ(1, p->channels());
    EXPECT_EQ(1, p->speexVersion());
    EXPECT_EQ(String("Speex Title"), file.tag()->title());
    EXPECT_EQ(String("Speex Album"), file.tag()->album());
    EXPECT_EQ(2008U, file.tag()->year());
    EXPECT_EQ(StringList(String("Speex Author")), file.properties()["AUTHOR"]);
    EXPECT_TRUE(file.tag()->vendorID().startsWith("Encoded with Speex"));
  }
  Ogg::Speex::File file(MirethTest::dataPath("speex/speex-mutagen.spx").c_str());
  ASSERT_TRUE(file.isValid());
  EXPECT_EQ(500, file.audioProperties()->lengthInMilliseconds());
  EXPECT_EQ(11, file.audioProperties()->bitrate());
  EXPECT_EQ(8000, file.audioProperties()->sampleRate());
  EXPECT_EQ(2, file.audioProperties()->channels());
  EXPECT_EQ(String("Mutagen Speex"), file.tag()->title());
  EXPECT_EQ(String("One Two"), file.tag()->artist());
  EXPECT_EQ(8U, file.tag()->track());
}

TEST(SpeexFile, SavesCommentsThatGrowPastAPageAndShrinkAgain)
{
  for(const char *name : {"speex/speexenc.spx", "speex/speex-mutagen.spx"}) {
    MirethTest::TempFile temp = MirethTest::TempFile::copyOf(MirethTest::dataPath(name));
    const ByteVector original = fixture(name);
    const unsigned serial = parsePages(original)[0].serial;
    {
      Ogg::Speex::File file(temp.c_str());
      file.tag()->setTitle("Grown");
      // 70,000 bytes exceed the 65,025 that one page can carry, so the comment packet must span
      // pages.
      file.tag()->addField("LYRICS", String(std::string(70000, 'l')));
      ASSERT_TRUE(file.save()) << name;
    }
    ByteVector saved = fileBytes(temp.path());
    EXPECT_EQ("", checkPhysicalStream(saved)) << name;
    EXPECT_EQ(audioPages(original, serial), audioPages(saved, serial)) << name;
    {
      Ogg::Speex::File file(temp.c_str());
      ASSERT_TRUE(file.isValid()) << name;
      EXPECT_EQ(String("Grown"), file.tag()->title()) << name;
      const ByteVector packet = file.packet(1);
      EXPECT_EQ(1, packet[packet.size() - 1]) << name;
      // Rendering the parsed comment again must give the stored packet byte for byte, so nothing
      // is lost where the pages were joined.
      EXPECT_EQ(file.tag()->render(true), packet) << name;
      file.tag()->removeFields("LYRICS");
      ASSERT_TRUE(file.save()) << name;
    }
    saved = fileBytes(temp.path());
    EXPECT_EQ("", checkPhysicalStream(saved)) << name;
    EXPECT_EQ(audioPages(original, serial), audioPages(saved, serial)) << name;
    // The 70,000 bytes must leave the file and not stay behind as padding; the 100 allow for the
    // new title.
    EXPECT_LT(saved.size(), original.size() + 100) << name;
    Ogg::Speex::File file(temp.c_str());
    EXPECT_EQ(String("Grown"), file.tag()->title()) << name;
    EXPECT_FALSE(file.tag()->contains("LYRICS")) << name;
  }
}

TEST(SpeexFile, MeasuresLengthAndBitrateFromGranulePositions)
{
  struct Case {
    const char *what;
    ByteVector header;
    long long lastGranule;
    int length, bitrate, sampleRate;
  };
  // 160000 samples at 16 kHz are 10 s, and 160000 bytes * 8 / 10000 ms give 128 kbit/s. Without a
  // length the nominal rate is used, rounded: 24600 becomes 25. A sample rate of 0 also rules out
  // a length, so 24000 gives 24. At 63 bytes the header is too short and the properties stay 0.
  const Case cases[] = {
    {"10 s at 16 kHz", speexHeader(16000, 1, 24000), 160000, 10000, 128, 16000},
    {"no last granule: the nominal bit rate", speexHeader(16000, 1, 24600), -1, 0, 25, 16000},
    {"no nominal bit rate either", speexHeader(16000, 1, -1), -1, 0, 0, 16000},
    {"no sample rate", speexHeader(0, 1, 24000), 160000, 0, 24, 0},
    {"a header of 64 bytes", speexHeader(16000, 1, 24000, 64), 160000, 10000, 128, 16000},
    {"a header of 63 bytes", speexHeader(16000, 1, 24000, 63), 160000, 0, 0, 0},
  };
  for(const Case &c : cases) {
    ByteVectorStream stream(codecStream({c.header, commentPacket("t")}, c.lastGranule, 160000));
    Ogg::Speex::File file(&stream);
    ASSERT_TRUE(file.isValid()) << c.what;
    EXPECT_EQ(c.length, file.audioProperties()->lengthInMilliseconds()) << c.what;
    EXPECT_EQ(c.bitrate, file.audioProperties()->bitrate()) << c.what;
    EXPECT_EQ(c.sampleRate, file.audioProperties()->sampleRate()) << c.what;
    EXPECT_EQ(String("t"), file.tag()->title()) << c.what;
  }

  ByteVectorStream stream(codecStream({speexHeader(8000, 1, 8000), commentPacket("t")}, 8000, 1000));
  // Passing false skips the audio properties, and the tag is still read.
  Ogg::Speex::File withoutProperties(&stream, false);
  EXPECT_EQ(nullptr, withoutProperties.audioProperties());
  EXPECT_NE(nullptr, withoutProperties.tag());
}

TEST(SpeexFile, RefusesOtherStreamsAndDoesNotWriteThem)
{
  for(const char *name : {"ogg/vorbis-oggenc.ogg", "flac/ogg-flac.oga"}) {
    const ByteVector other = fixture(name);
    ByteVectorStream stream(other);
    Ogg::Speex::File file(&stream);
    EXPECT_FALSE(file.isValid()) << name;
    EXPECT_EQ(nullptr, file.tag()) << name;
    EXPECT_EQ(nullptr, file.audioProperties()) << name;
    PropertyMap map;
    map.replace("TITLE", StringList(String("x")));
    // With no tag to store it in, the one property comes back as not accepted.
    EXPECT_EQ(1U, file.setProperties(map).size()) << name;
    EXPECT_FALSE(file.save()) << name;
    EXPECT_EQ(other, *stream.data()) << name;
  }
}

TEST(SpeexFile, IsSupportedLooksForTheMagicInTheFirstKilobyte)
{
  const ByteVector speex = fixture("speex/speexenc.spx");
  struct Case {
    const char *name;
    ByteVector bytes;
    bool supported;
  };
  // The Opus case is an Ogg stream too, so the container alone must not be enough.
  const Case cases[] = {
    {"Speex", speex, true},
    {"junk before the first page", ByteVector(2000, 'x') + speex, false},
    {"Opus", fixture("ogg/opus-opusenc.opus"), false},
    {"empty", ByteVector(), false},
  };
  for(const Case &c : cases) {
    ByteVectorStream stream(c.bytes);
    EXPECT_EQ(c.supported, Ogg::Speex::File::isSupported(&stream)) << c.name;
  }
}

/*
 * Checks that Vorbis files in Ogg are read, measured and saved correctly, using fixtures from
 * oggenc and mutagen and streams built page by page in memory. The built streams put page ends,
 * granule positions and header lengths exactly where a case needs them, and the expected comment
 * often comes from parsing the same packet in one piece. Saved results are opened through a new
 * File, so that nothing held in memory by the first one can hide a bad write. Streams of another
 * kind must be refused and left byte for byte as they were.
 */
#include "mireth/ogg/vorbis/vorbisfile.h"

#include "mireth/flac/flacpicture.h"
#include "mireth/framework/bytevectorstream.h"
#include "ogg/oggcodectestfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

using namespace Mireth;
using namespace OggTest;

namespace {

// A Vorbis comment header: the packet type 3, the word vorbis, then the comment list with its
// closing framing byte, hence render(true).
ByteVector vorbisComment(const Ogg::XiphComment &comment)
{
  return ByteVector("\x03vorbis", 7) + comment.render(true);
}

// A key that is absent gives an empty list, so the comparison fails with both lists printed.
StringList values(const PropertyMap &map, const char *key)
{
  return map.contains(key) ? map[key] : StringList();
}

StringList list(std::initializer_list<const char *> items)
{
  StringList l;
  for(const char *item : items)
    l.append(String(item, String::UTF8));
  return l;
}

} // namespace

TEST(VorbisFile, ReadsFilesTaggedByOggencAndMutagen)
{
  {
    Vorbis::File file(MirethTest::dataPath("ogg/vorbis-oggenc.ogg").c_str());
    ASSERT_TRUE(file.isValid());
    const Vorbis::Properties *p = file.audioProperties();
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(1500, p->lengthInMilliseconds());
    EXPECT_EQ(1, p->lengthInSeconds());
    EXPECT_EQ(1, p->length());
    // The measured rate in kbit/s, whereas bitrateNominal() below is the header's own figure in
    // bit/s.
    EXPECT_EQ(23, p->bitrate());
    EXPECT_EQ(44100, p->sampleRate());
    EXPECT_EQ(2, p->channels());
    EXPECT_EQ(0, p->vorbisVersion());
    EXPECT_EQ(64000, p->bitrateNominal());
    EXPECT_EQ(0, p->bitrateMaximum());
    EXPECT_EQ(0, p->bitrateMinimum());

    const Ogg::XiphComment *tag = file.tag();
    ASSERT_NE(nullptr, tag);
    EXPECT_TRUE(tag->vendorID().startsWith("Xiph.Org libVorbis"));
    EXPECT_EQ(String("Tone Title"), tag->title());
    // oggenc writes its -c fields first: the values keep the order of the file.
    EXPECT_EQ(String("Artist Two Artist One"), tag->artist());
    EXPECT_EQ(String("made by oggenc"), tag->comment());
    EXPECT_EQ(2021U, tag->year());
    EXPECT_EQ(7U, tag->track());
    const PropertyMap properties = file.properties();
    EXPECT_EQ(list({"Artist Two", "Artist One"}), values(properties, "ARTIST"));
    EXPECT_EQ(list({"Ambient"}), values(properties, "GENRE"));
  }
  {
    Vorbis::File file(MirethTest::dataPath("ogg/vorbis-mutagen.ogg").c_str());
    ASSERT_TRUE(file.isValid());
    EXPECT_EQ(1500, file.audioProperties()->lengthInMilliseconds());
    Ogg::XiphComment *tag = file.tag();
    EXPECT_EQ(String("tagged by mutagen"), tag->comment());
    EXPECT_EQ(12U, tag->track());
    const PropertyMap properties = file.properties();
    EXPECT_EQ(list({"Jazz", "Blues", "Folk"}), values(properties, "GENRE"));
    EXPECT_EQ(list({"8d3ae2b1-0ba3-4d9e-8a86-2f4fbb3e1c2a"}), values(properties, "MUSICBRAINZ_TRACKID"));
    // Pictures are left out of the text properties and are reached through pictureList().
    EXPECT_FALSE(properties.contains("METADATA_BLOCK_PICTURE"));

    const List<FLAC::Picture *> pictures = tag->pictureList();
    ASSERT_EQ(2U, pictures.size());
    EXPECT_EQ(FLAC::Picture::FrontCover, pictures[0]->type());
    EXPECT_EQ(String("image/png"), pictures[0]->mimeType());
    EXPECT_EQ(String("Front \xc3\xa9", String::UTF8), pictures[0]->description());
    EXPECT_EQ(8, pictures[0]->width());
    EXPECT_EQ(8, pictures[0]->height());
    EXPECT_EQ(24, pictures[0]->colorDepth());
    EXPECT_TRUE(pictures[0]->data().startsWith("\x89PNG"));
    EXPECT_EQ(FLAC::Picture::BackCover, pictures[1]->type());
    EXPECT_EQ(4, pictures[1]->width());
    EXPECT_EQ(2, pictures[1]->height());
  }
  {
    // A cover of 30 KB on pages of 4 KiB, most of which the file does not read until the
    // picture is asked for; a field on each side of it.
    ByteVectorStream stream(fixture("ogg/vorbis-mutagen-cover.ogg"));
    Vorbis::File file(&stream);
    ASSERT_TRUE(file.isValid());
    EXPECT_EQ(2000, file.audioProperties()->lengthInMilliseconds());
    EXPECT_EQ(String("Cover Title"), file.tag()->title());
    EXPECT_EQ(String("Cover Album"), file.tag()->album());
    const List<FLAC::Picture *> pictures = file.tag()->pictureList();
    ASSERT_EQ(1U, pictures.size());
    EXPECT_EQ(String("Noise"), pictures[0]->description());
    EXPECT_EQ(100, pictures[0]->width());
    EXPECT_TRUE(pictures[0]->data().startsWith("\x89PNG"));
    // The closing IEND chunk of a PNG with its checksum. Together with the signature checked
    // above, it shows that the picture was read through to its last page.
    EXPECT_TRUE(pictures[0]->data().endsWith(ByteVector("IEND\xAE\x42\x60\x82", 8)));
    // Rendered before the save, so that the picture read back can be compared whole, description
    // and dimensions included.
    const ByteVector cover = pictures[0]->render();

    file.tag()->setArtist("Cover Artist");
    ASSERT_TRUE(file.save());
    ByteVectorStream saved(*stream.data());
    Vorbis::File reread(&saved);
    EXPECT_EQ(String("Cover Artist"), reread.tag()->artist());
    EXPECT_EQ(String("Cover Album"), reread.tag()->album());
    ASSERT_EQ(1U, reread.tag()->pictureList().size());
    EXPECT_EQ(cover, reread.tag()->pictureList()[0]->render());
  }
}

TEST(VorbisFile, ReadsACommentWhosePagesSplitItAnywhere)
{
  // A comment packet that spans pages is read from the parts on its pages: a page ends
  // every 255 bytes of it here (and, in the second run, a page of another stream comes
  // between each two), and a longer vendor string moves every field across those ends,
  // so that lengths, keys, values and pictures are all split at every place. The
  // comment must read as the same packet read in one piece does.
  FLAC::Picture picture;
  picture.setType(FLAC::Picture::FrontCover);
  picture.setMimeType("image/png");
  picture.setDescription("cover");
  picture.setData(makePacket(500, 'p'));
  const ByteVector pictureText = picture.render().toBase64();
  // The values of 300 bytes and more are longer than a page's 255, so a page end falls inside them
  // at every vendor length (150 times U+00E9 is 300 bytes of UTF-8). The rest are odd cases: an
  // empty field, a control character in a key, a missing key, and a key one letter short of the
  // picture key.
  std::vector<ByteVector> fields = {
    ByteVector("TITLE=Short"),
    ByteVector("ARTIST=") + String(std::wstring(150, L'\x00E9')).data(String::UTF8),
    ByteVector("METADATA_BLOCK_PICTURE=") + pictureText,
    ByteVector("coverart=") + makePacket(300, 'c').toBase64(),
    ByteVector(),
    ByteVector("BAD\x01KEY=value", 13),
    ByteVector("=no key"),
    ByteVector("METADATA_BLOCK_PICTUR=near miss"),
    ByteVector("album=") + ByteVector(300, 'a'),
  };
  for(bool interleaved : {false, true}) {
    // Page ends stay at multiples of 255 while each vendor byte moves the fields on by one, so 255
    // lengths put every field byte at every place on a page. The first field's length starts at 15
    // + vendorLength: with 239 that is byte 254, so one byte of the length ends the first page and
    // three begin the next. The interleaved run takes every seventh length, 37 in all, to save
    // time.
    for(unsigned vendorLength = 0; vendorLength < 255; vendorLength += interleaved ? 7 : 1) {
      SCOPED_TRACE(::testing::Message() << "vendor " << vendorLength << (interleaved ? ", interleaved" : ""));
      ByteVector packet("\x03vorbis", 7);
      packet.append(ByteVector::fromUInt(vendorLength, false));
      packet.append(ByteVector(vendorLength, 'v'));
      packet.append(ByteVector::fromUInt(static_cast<unsigned>(fields.size()), false));
      for(const ByteVector &field : fields) {
        packet.append(ByteVector::fromUInt(field.size(), false));
        packet.append(field);
      }
      packet.append(char(1));

      const unsigned serial = 0xC0DEC;
      const unsigned other = 0x0BE5;
      unsigned sequence = 0;
      unsigned otherSequence = 0;
      ByteVector bytes = packetPage(serial, sequence++, FirstPage, 0, {vorbisIdentification(2, 44100, 128000)});
      if(interleaved)
        bytes.append(packetPage(other, otherSequence++, FirstPage, 0, {makePacket(40, 'o')}));
      // Built once and repeated behind each comment page, always with the same sequence number;
      // for this test it matters that its serial is not the one being read.
      ByteVector between;
      if(interleaved)
        between = packetPage(other, otherSequence, 0, 0, {makePacket(40, 'o')});
      // sequence is passed by reference and moves on by one for each page made, so the last page
      // below gets the number that follows. The 30-byte setup packet shares the comment's final
      // page.
      bytes.append(splitPacketPages(serial, sequence, packet, {makePacket(30, 's')}, between));
      bytes.append(packetPage(serial, sequence++, LastPage, 44100, {makePacket(1000, 'z')}));

      ByteVectorStream stream(bytes);
      Vorbis::File file(&stream);
      ASSERT_TRUE(file.isValid());
      EXPECT_EQ(packet, file.packet(1));
      // Without the 7 bytes of type and magic this is the plain comment list, in one piece.
      // Comparing against it covers the odd fields without stating here how each of them is
      // treated.
      const Ogg::XiphComment whole(packet.mid(7));
      Ogg::XiphComment &read = *file.tag();
      EXPECT_EQ(whole.vendorID(), read.vendorID());
      EXPECT_EQ(whole.fieldListMap(), read.fieldListMap());
      EXPECT_EQ(String("Short"), read.title());
      EXPECT_EQ(String(std::wstring(150, L'\x00E9')), read.artist());
      const List<FLAC::Picture *> pictures = read.pictureList();
      // One from METADATA_BLOCK_PICTURE and one from coverart; the near miss must not count. The
      // coverart value is the bare image in base64, so its data is compared, not a rendered
      // picture block.
      ASSERT_EQ(2U, pictures.size());
      EXPECT_EQ(picture.render(), pictures.front()->render());
      EXPECT_EQ(makePacket(300, 'c'), pictures.back()->data());
      EXPECT_EQ(1000, file.audioProperties()->lengthInMilliseconds());
    }
  }
}

TEST(VorbisFile, SavesCommentsThatGrowPastAPageAndShrinkAgain)
{
  const char *fixtures[] = {"ogg/vorbis-oggenc.ogg", "ogg/vorbis-mutagen.ogg"};
  for(const char *name : fixtures) {
    MirethTest::TempFile temp = MirethTest::TempFile::copyOf(MirethTest::dataPath(name));
    const ByteVector original = fixture(name);
    const unsigned serial = parsePages(original)[0].serial;
    unsigned pictures = 0;
    {
      Vorbis::File file(temp.c_str());
      // Counted before the change, since the number differs between fixtures and growing the
      // comment must not lose any.
      pictures = file.tag()->pictureList().size();
      file.tag()->addField("LYRICS", String(std::string(100000, 'l')));
      file.tag()->setTitle("Grown");
      ASSERT_TRUE(file.save()) << name;
    }
    const ByteVector grown = fileBytes(temp.path());
    EXPECT_EQ("", checkPhysicalStream(grown)) << name;
    // Two pages of the largest size, 65,025 bytes, could hold the lyrics, so this also requires
    // the packet to be cut into much smaller pages.
    EXPECT_GT(parsePages(grown).size(), parsePages(original).size() + 10) << name;
    EXPECT_EQ(audioPages(original, serial), audioPages(grown, serial)) << name;
    {
      Vorbis::File file(temp.c_str());
      ASSERT_TRUE(file.isValid());
      EXPECT_EQ(String("Grown"), file.tag()->title());
      EXPECT_EQ(100000U, file.tag()->fieldListMap().find("LYRICS")->second.front().size());
      EXPECT_EQ(pictures, file.tag()->pictureList().size());
      EXPECT_EQ(1500, file.audioProperties()->lengthInMilliseconds());
      // The framing byte must be the very last one of the packet, with no padding behind it.
      EXPECT_EQ(1, file.packet(1)[file.packet(1).size() - 1]);

      file.tag()->removeFields("LYRICS");
      file.tag()->removeAllPictures();
      ASSERT_TRUE(file.save()) << name;
    }
    const ByteVector shrunk = fileBytes(temp.path());
    EXPECT_EQ("", checkPhysicalStream(shrunk)) << name;
    // The room the lyrics took must be given back, not left in the file as padding.
    EXPECT_LT(shrunk.size(), original.size() + 100) << name;
    EXPECT_EQ(audioPages(original, serial), audioPages(shrunk, serial)) << name;
    Vorbis::File file(temp.c_str());
    EXPECT_EQ(String("Grown"), file.tag()->title());
    EXPECT_FALSE(file.tag()->contains("LYRICS"));
    EXPECT_TRUE(file.tag()->pictureList().isEmpty());
  }
}

TEST(VorbisFile, MeasuresLengthAndBitrateFromGranulePositions)
{
  Ogg::XiphComment comment;
  comment.setTitle("t");
  const std::vector<ByteVector> headers = {vorbisIdentification(2, 44100, 128000),
                                           vorbisComment(comment), makePacket(3000, 's')};
  struct Case {
    long long lastGranule;
    int length;
    int bitrate;
  };
  // 441,000 samples at 44,100 Hz are 10 s, and 160,000 bytes * 8 / 10,000 ms make 128 kbit/s.
  // Counting the 3,000 bytes of setup as well would give 130. The header's nominal rate is 128
  // too, so it is the row with 64 that tells a measured rate from the nominal one.
  const Case cases[] = {
    {441000, 10000, 128},  // 160,000 bytes in 10 s
    {-1, 0, 128},          // no usable length: the nominal bit rate
    {0, 0, 128},
    {882000, 20000, 64},
    // A granule position at the top of its 64-bit range: the length is clamped, and
    // the bit rate computed from it is 0, so the nominal one is used.
    {0x7FFFFFFFFFFFFFFFLL, INT_MAX, 128},
  };
  for(const Case &c : cases) {
    ByteVectorStream stream(codecStream(headers, c.lastGranule, 160000));
    Vorbis::File file(&stream);
    ASSERT_TRUE(file.isValid());
    EXPECT_EQ(c.length, file.audioProperties()->lengthInMilliseconds()) << c.lastGranule;
    EXPECT_EQ(c.bitrate, file.audioProperties()->bitrate()) << c.lastGranule;
    EXPECT_EQ(String("t"), file.tag()->title());
  }

  // A zero sample rate and a short identification header leave the properties 0.
  const ByteVector zeroRate = vorbisIdentification(2, 0, 0);
  // A Vorbis identification header has 30 bytes. The first 27 still contain the sample rate and
  // the nominal bit rate, yet both results below must be 0: a header cut short is not used in
  // part.
  const ByteVector shortHeader = vorbisIdentification(2, 44100, 128000).mid(0, 27);
  for(const ByteVector &ident : {zeroRate, shortHeader}) {
    ByteVectorStream stream(codecStream({ident, vorbisComment(comment), makePacket(10, 's')}, 441000, 1000));
    Vorbis::File file(&stream);
    EXPECT_TRUE(file.isValid());
    EXPECT_EQ(0, file.audioProperties()->lengthInMilliseconds());
    EXPECT_EQ(0, file.audioProperties()->bitrate());
  }

  ByteVectorStream stream(codecStream(headers, 441000, 1000));
  // With false the properties are not read and the pointer stays null, while the tag is read as
  // usual.
  Vorbis::File withoutProperties(&stream, false);
  EXPECT_EQ(nullptr, withoutProperties.audioProperties());
  EXPECT_NE(nullptr, withoutProperties.tag());
}

TEST(VorbisFile, RefusesOtherStreamsAndDoesNotWriteThem)
{
  const ByteVector opus = fixture("ogg/opus-opusenc.opus");
  ByteVectorStream stream(opus);
  Vorbis::File file(&stream);
  EXPECT_FALSE(file.isValid());
  EXPECT_EQ(nullptr, file.tag());
  EXPECT_EQ(nullptr, file.audioProperties());
  // With no tag to take them, properties can still be set without harm, and nothing is reported
  // back as unsupported.
  EXPECT_EQ(0U, file.setProperties(PropertyMap()).size());
  EXPECT_FALSE(file.save());
  EXPECT_EQ(opus, *stream.data());

  ByteVectorStream junk(ByteVector(3000, 'j'));
  EXPECT_FALSE(Vorbis::File(&junk).isValid());
}

TEST(VorbisFile, IsSupportedLooksForTheMagicInTheFirstKilobyte)
{
  const ByteVector vorbis = fixture("ogg/vorbis-oggenc.ogg");
  struct Case {
    const char *name;
    ByteVector bytes;
    bool supported;
  };
  // The Opus row shows that an Ogg page at the start is not enough: the codec's own magic has to
  // be found. The junk row moves a good file 2,000 bytes back, out of the range searched, and the
  // empty row has nothing to search at all.
  const Case cases[] = {
    {"Vorbis", vorbis, true},
    {"junk before the first page", ByteVector(2000, 'x') + vorbis, false},
    {"Opus", fixture("ogg/opus-opusenc.opus"), false},
    {"empty", ByteVector(), false},
  };
  for(const Case &c : cases) {
    ByteVectorStream stream(c.bytes);
    EXPECT_EQ(c.supported, Vorbis::File::isSupported(&stream)) << c.name;
  }
}

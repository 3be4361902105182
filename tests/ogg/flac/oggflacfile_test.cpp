/*
 * Checks reading, saving and refusing FLAC streams carried in Ogg pages, on sample files and on
 * streams built here. mappingHeader() and commentBlock() make header packets, and oggFlacStream()
 * puts each on a page of its own with audio pages behind. Save tests change the tag, save, then
 * compare the page structure, the audio pages and the tag that a second File reads. Where a save
 * must be refused, the bytes are compared with those from before.
 */
#include "mireth/ogg/flac/oggflacfile.h"

#include "flac/flactestfiles.h"
#include "mireth/flac/flacpicture.h"
#include "mireth/framework/bytevectorstream.h"
#include "ogg/oggtestpages.h"

#include <gtest/gtest.h>

using namespace Mireth;
using namespace OggTest;

namespace {

// The first packet of the current mapping: 0x7F "FLAC", version, header count, "fLaC",
// then the STREAMINFO block.
ByteVector mappingHeader(char major, char minor, bool streamInfoIsLast = false)
{
  // The literal is split because the F of FLAC would otherwise be read as part of the hex escape.
  // Later tests patch this packet by offset: the version is at 5 and 6, the header count at 7 and
  // 8, fLaC at 9 to 12, and the STREAMINFO block header starts at 13.
  ByteVector p("\x7f" "FLAC", 5);
  p.append(major);
  p.append(minor);
  // The count stays 1 even where a test adds a picture or padding block, so the last-block flag
  // has to end the metadata.
  p.append(ByteVector::fromShort(1, true));
  p.append(ByteVector("fLaC"));
  p.append(FlacTest::block(0, FlacTest::streamInfo(44100, 2, 16, 441000), streamInfoIsLast));
  return p;
}

// Block type 4 is the Vorbis comment. When it is the final metadata block, last must be set, or
// the audio packets behind it would be taken for further blocks.
ByteVector commentBlock(const char *title, bool last = false)
{
  Ogg::XiphComment comment;
  comment.setTitle(title);
  return FlacTest::block(4, comment.render(false), last);
}

// Header packets on their own pages, then audio pages.
ByteVector oggFlacStream(const std::vector<ByteVector> &headers, unsigned audioPages = 3)
{
  const unsigned serial = 0xF1AC;
  ByteVector bytes;
  unsigned sequence = 0;
  for(const ByteVector &h : headers) {
    bytes.append(packetPage(serial, sequence, sequence == 0 ? FirstPage : 0, 0, {h}));
    ++sequence;
  }
  // Three pages end at sample 12288, about 279 ms, so the 10000 ms that tests expect can come only
  // from STREAMINFO: 441000 samples at 44100 Hz.
  for(unsigned i = 0; i < audioPages; ++i) {
    bytes.append(packetPage(serial, sequence, i + 1 == audioPages ? LastPage : 0, 4096 * (i + 1),
                            {makePacket(2000, 'a'), makePacket(1500, 'b')}));
    ++sequence;
  }
  return bytes;
}

unsigned serialOf(const ByteVector &file)
{
  return parsePages(file)[0].serial;
}

} // namespace

TEST(OggFlacFile, ReadsFilesOfFlacAndMutagen)
{
  struct Case {
    const char *name;
    int sampleRate, channels, bits, length, bitrate;
    const char *title;
    // Holds the artist, or the album for a file whose tag has no artist.
    const char *artistOrAlbum;
  };
  const Case cases[] = {
    {"flac/ogg-flac.oga", 44100, 2, 16, 280, 270, "Ogg Flac Title", "Ogg Artist"},
    {"flac/ogg-mutagen.oga", 22050, 1, 8, 227, 52, "Mutagen Ogg Title", "Mutagen Ogg Album"},
  };
  for(const Case &c : cases) {
    Ogg::FLAC::File file(MirethTest::dataPath(c.name).c_str());
    ASSERT_TRUE(file.isValid()) << c.name;
    EXPECT_TRUE(file.hasXiphComment()) << c.name;
    const FLAC::Properties *p = file.audioProperties();
    ASSERT_NE(nullptr, p) << c.name;
    EXPECT_EQ(c.sampleRate, p->sampleRate()) << c.name;
    EXPECT_EQ(c.channels, p->channels()) << c.name;
    EXPECT_EQ(c.bits, p->bitsPerSample()) << c.name;
    EXPECT_EQ(c.length, p->lengthInMilliseconds()) << c.name;
    EXPECT_EQ(c.bitrate, p->bitrate()) << c.name;
    EXPECT_EQ(String(c.title), file.tag()->title()) << c.name;
    EXPECT_EQ(String(c.artistOrAlbum), file.tag()->artist().isEmpty() ? file.tag()->album() : file.tag()->artist()) << c.name;
  }
  Ogg::FLAC::File mutagen(MirethTest::dataPath("flac/ogg-mutagen.oga").c_str());
  EXPECT_EQ(2U, mutagen.properties()["GENRE"].size());
  EXPECT_EQ(3U, mutagen.tag()->track());
}

TEST(OggFlacFile, SavesTheCommentPacketAndLeavesTheAudioPages)
{
  for(const char *name : {"flac/ogg-flac.oga", "flac/ogg-mutagen.oga"}) {
    MirethTest::TempFile temp = MirethTest::TempFile::copyOf(MirethTest::dataPath(name));
    const ByteVector original = fixture(name);
    const unsigned serial = serialOf(original);
    {
      // The inner scope destroys the file before its bytes are read back from disk.
      Ogg::FLAC::File file(temp.c_str());
      file.tag()->setTitle("Grown");
      // 70000 bytes exceed the 65025 that one Ogg page can hold (255 segments of 255), so the
      // comment must spread over several pages.
      file.tag()->addField("LYRICS", String(std::string(70000, 'l')));
      file.tag()->addPicture([] {
        FLAC::Picture *picture = new FLAC::Picture();
        picture->setData(ByteVector(5000, 'p'));
        return picture;
      }());
      ASSERT_TRUE(file.save()) << name;
    }
    ByteVector saved = fileBytes(temp.path());
    EXPECT_EQ("", checkPhysicalStream(saved)) << name;
    EXPECT_EQ(audioPages(original, serial), audioPages(saved, serial)) << name;
    {
      Ogg::FLAC::File file(temp.c_str());
      ASSERT_TRUE(file.isValid()) << name;
      EXPECT_EQ(String("Grown"), file.tag()->title()) << name;
      EXPECT_EQ(1U, file.tag()->pictureList().size()) << name;
      // Packet 1 is the comment block: type 4 with the last-block bit clear, then the body length
      // as 24 bits, high byte first, then the body.
      const ByteVector packet = file.packet(1);
      EXPECT_EQ(4, packet[0]) << name;
      EXPECT_EQ(packet.size() - 4, packet.toUInt(1U, 3U, true)) << name;
      EXPECT_EQ(file.tag()->render(false), packet.mid(4)) << name;

      // Removing the large fields must give their space back: the file has to end up less than 100
      // bytes above its original size.
      file.tag()->removeFields("LYRICS");
      file.tag()->removeAllPictures();
      ASSERT_TRUE(file.save()) << name;
    }
    saved = fileBytes(temp.path());
    EXPECT_EQ("", checkPhysicalStream(saved)) << name;
    EXPECT_EQ(audioPages(original, serial), audioPages(saved, serial)) << name;
    EXPECT_LT(saved.size(), original.size() + 100) << name;
    Ogg::FLAC::File file(temp.c_str());
    EXPECT_EQ(String("Grown"), file.tag()->title()) << name;
    EXPECT_FALSE(file.tag()->contains("LYRICS")) << name;
    EXPECT_EQ(Ogg::FLAC::File(MirethTest::dataPath(name).c_str()).audioProperties()->lengthInMilliseconds(),
              file.audioProperties()->lengthInMilliseconds()) << name;
  }
}

TEST(OggFlacFile, ReadsBlocksWhosePagesSplitThem)
{
  // A picture block and a comment block that span pages of 255 bytes each: the block
  // headers and the comment are read from the parts on the pages.
  Ogg::XiphComment comment;
  comment.setTitle("Split");
  comment.addField("LYRICS", String(std::string(1000, 'l')));
  const ByteVector body = comment.render(false);
  // Varies where the picture block ends: with its four-byte header it takes 604, 704 or 858 bytes,
  // which leaves 94, 194 or 93 after whole parts of 255.
  for(unsigned lead : {0U, 100U, 254U}) {
    SCOPED_TRACE(lead);
    const unsigned serial = 0xF1AC;
    unsigned sequence = 0;
    ByteVector bytes = packetPage(serial, sequence++, FirstPage, 0, {mappingHeader(1, 0)});
    bytes.append(splitPacketPages(serial, sequence, FlacTest::block(6, makePacket(600 + lead, 'p')), {}));
    bytes.append(splitPacketPages(serial, sequence, FlacTest::block(4, body, true), {}));
    for(unsigned i = 0; i < 2; ++i)
      bytes.append(packetPage(serial, sequence++, i == 1 ? LastPage : 0, 4096 * (i + 1), {makePacket(2000, 'a')}));

    // What the file keeps of its blocks.
    struct Exposed : Ogg::FLAC::File {
      using Ogg::FLAC::File::File;
      using Ogg::FLAC::File::streamLength;
      using Ogg::FLAC::File::xiphCommentData;
    };
    ByteVectorStream stream(bytes);
    Exposed file(&stream);
    ASSERT_TRUE(file.isValid());
    EXPECT_EQ(String("Split"), file.tag()->title());
    EXPECT_EQ(1000U, file.tag()->fieldListMap().find("LYRICS")->second.front().size());
    EXPECT_EQ(body, file.xiphCommentData());
    // Only the block bodies are deducted, with 34 bytes for STREAMINFO; block headers and page
    // headers still count as stream.
    EXPECT_EQ(static_cast<long>(bytes.size()) - (34 + 600 + lead + body.size()), file.streamLength());
  }
}

TEST(OggFlacFile, AcceptsMappingVersionsOneAndMinorZero)
{
  struct Case {
    char major, minor;
    bool valid;
  };
  const Case cases[] = {{1, 0, true}, {1, 5, true}, {2, 0, true}, {2, 1, false}, {0, 3, false}};
  for(const Case &c : cases) {
    ByteVectorStream stream(oggFlacStream({mappingHeader(c.major, c.minor), commentBlock("v", true)}));
    Ogg::FLAC::File file(&stream);
    EXPECT_EQ(c.valid, file.isValid()) << int(c.major) << "." << int(c.minor);
    if(c.valid) {
      EXPECT_EQ(String("v"), file.tag()->title());
      EXPECT_EQ(10000, file.audioProperties()->lengthInMilliseconds());
    }
  }

  // The first mapping: a packet "fLaC", then STREAMINFO as a packet of its own.
  ByteVectorStream first(oggFlacStream({ByteVector("fLaC"), FlacTest::block(0, FlacTest::streamInfo(8000, 1, 8, 8000)),
                                        commentBlock("old", true)}));
  // Here STREAMINFO is packet 1 and the comment packet 2, and 8000 samples at 8000 Hz give 1000
  // ms.
  Ogg::FLAC::File file(&first);
  ASSERT_TRUE(file.isValid());
  EXPECT_EQ(String("old"), file.tag()->title());
  EXPECT_EQ(1000, file.audioProperties()->lengthInMilliseconds());
  EXPECT_EQ(8000, file.audioProperties()->sampleRate());
}

TEST(OggFlacFile, KeepsTheLastBlockFlagOfTheCommentBlock)
{
  const ByteVector padding = FlacTest::block(1, ByteVector(100, 0), true);
  struct Case {
    const char *what;
    std::vector<ByteVector> headers;
    // First byte of the block header: the low seven bits are the type, 4, and 0x80 marks the last
    // block. If a save lost that bit, readers would take audio for a block; if it set the bit
    // wrongly, they would take the padding for audio.
    char flags;
  };
  const Case cases[] = {
    {"comment then padding", {mappingHeader(1, 0), commentBlock("t"), padding}, 0x04},
    {"comment last", {mappingHeader(1, 0), commentBlock("t", true)}, static_cast<char>(0x84)},
  };
  for(const Case &c : cases) {
    ByteVectorStream stream(oggFlacStream(c.headers));
    // A copy, because save() changes the stream's own buffer.
    const ByteVector original = *stream.data();
    {
      Ogg::FLAC::File file(&stream);
      file.tag()->setArtist("a");
      ASSERT_TRUE(file.save()) << c.what;
    }
    EXPECT_EQ("", checkPhysicalStream(*stream.data())) << c.what;
    EXPECT_EQ(audioPages(original, serialOf(original)), audioPages(*stream.data(), serialOf(original))) << c.what;
    Ogg::FLAC::File file(&stream);
    ASSERT_TRUE(file.isValid()) << c.what;
    EXPECT_EQ(c.flags, file.packet(1)[0]) << c.what;
    EXPECT_EQ(String("a"), file.tag()->artist()) << c.what;
    EXPECT_EQ(10000, file.audioProperties()->lengthInMilliseconds()) << c.what;
  }
}

// A stream with STREAMINFO alone is valid and offers an empty tag, but save() has no packet to
// replace and returns false. The expected bit rate is bits divided by 10000 ms, with 5000 added
// first to round to the nearest kbit/s.
TEST(OggFlacFile, RefusesToSaveWithoutACommentBlock)
{
  // STREAMINFO is the last metadata block: there is no packet for a comment.
  ByteVectorStream stream(oggFlacStream({mappingHeader(1, 0, true)}));
  const ByteVector original = *stream.data();
  Ogg::FLAC::File file(&stream);
  ASSERT_TRUE(file.isValid());
  EXPECT_FALSE(file.hasXiphComment());
  ASSERT_NE(nullptr, file.tag());
  EXPECT_TRUE(file.tag()->isEmpty());
  // The file length less the 34 bytes of STREAMINFO.
  EXPECT_EQ(((original.size() - 34) * 8 + 5000) / 10000, static_cast<unsigned>(file.audioProperties()->bitrate()));
  file.tag()->setTitle("nowhere to go");
  EXPECT_FALSE(file.save());
  EXPECT_EQ(original, *stream.data());
}

TEST(OggFlacFile, MarksOtherStreamsInvalidWithoutWriting)
{
  ByteVector wrongMarker = mappingHeader(1, 0);
  wrongMarker[10] = 'X';
  ByteVector notStreamInfo = mappingHeader(1, 0);
  // Turns the type of the first block from STREAMINFO into a comment.
  notStreamInfo[13] = 4;
  // Empty blocks, 200 to a page, that do not end the chain before the audio pages.
  ByteVector manyBlocks = packetPage(1, 0, FirstPage, 0, {mappingHeader(1, 0)});
  for(unsigned page = 1; page <= 6; ++page)
    manyBlocks.append(packetPage(1, page, 0, 0, std::vector<ByteVector>(200, FlacTest::block(1, ByteVector()))));
  // This page does close the chain with a last block, so the stream is refused for the 1200 empty
  // header packets before it, not for lacking an end.
  manyBlocks.append(packetPage(1, 7, LastPage, 4096, {FlacTest::block(1, ByteVector(), true), makePacket(100, 'a')}));
  struct Case {
    const char *what;
    ByteVector bytes;
  };
  // The mapping header of 12 bytes ends inside fLaC, and the packet of 2 bytes is shorter than a
  // block header. With 0 audio pages, nothing follows a comment block that is not marked last.
  const Case cases[] = {
    {"Vorbis", fixture("ogg/vorbis-oggenc.ogg")},
    {"no marker", oggFlacStream({wrongMarker, commentBlock("t", true)})},
    {"no STREAMINFO first", oggFlacStream({notStreamInfo, commentBlock("t", true)})},
    {"a mapping header cut short", oggFlacStream({mappingHeader(1, 0).mid(0, 12), commentBlock("t", true)})},
    {"a header packet cut short", oggFlacStream({mappingHeader(1, 0), ByteVector("\x04\x00", 2)})},
    {"no page at all", ByteVector(500, 'x')},
    {"the header packets never end", oggFlacStream({mappingHeader(1, 0), commentBlock("t")}, 0)},
    {"more header packets than a stream has", manyBlocks},
  };
  // An invalid file returns null for the tag and the audio properties, so callers must check
  // before using them; properties() still gives an empty map.
  for(const Case &c : cases) {
    ByteVectorStream stream(c.bytes);
    Ogg::FLAC::File file(&stream);
    EXPECT_FALSE(file.isValid()) << c.what;
    EXPECT_EQ(nullptr, file.tag()) << c.what;
    EXPECT_EQ(nullptr, file.audioProperties()) << c.what;
    EXPECT_TRUE(file.properties().isEmpty()) << c.what;
    EXPECT_FALSE(file.save()) << c.what;
    EXPECT_EQ(c.bytes, *stream.data()) << c.what;
  }
}

// A FLAC block length has 24 bits, at most 16777215. The 12582912 picture bytes become 16777216 in
// base64, one too many before any other field is counted, so save() must refuse and leave the
// stream as it was.
TEST(OggFlacFile, RefusesACommentTooLongForTheLengthField)
{
  ByteVectorStream stream(oggFlacStream({mappingHeader(1, 0), commentBlock("t", true)}));
  const ByteVector original = *stream.data();
  Ogg::FLAC::File file(&stream);
  FLAC::Picture *picture = new FLAC::Picture();
  picture->setData(ByteVector(0xC00000, 'p'));  // 16 MiB in base64
  file.tag()->addPicture(picture);
  EXPECT_FALSE(file.save());
  EXPECT_EQ(original, *stream.data());
}

TEST(OggFlacFile, IsSupportedLooksForTheMarkerInTheFirstKilobyte)
{
  const ByteVector oggFlac = fixture("flac/ogg-flac.oga");
  struct Case {
    const char *name;
    ByteVector bytes;
    bool supported;
  };
  // Native FLAC has the fLaC marker without Ogg pages, and Vorbis has the pages without the
  // marker. The 2000 bytes of junk push the marker out of the range searched, so the answer is
  // false though a whole stream follows.
  const Case cases[] = {
    {"Ogg FLAC", oggFlac, true},
    {"junk before the first page", ByteVector(2000, 'x') + oggFlac, false},
    {"native FLAC", fixture("flac/no-comment.flac"), false},
    {"Vorbis", fixture("ogg/vorbis-oggenc.ogg"), false},
  };
  for(const Case &c : cases) {
    ByteVectorStream stream(c.bytes);
    EXPECT_EQ(c.supported, Ogg::FLAC::File::isSupported(&stream)) << c.name;
  }
}

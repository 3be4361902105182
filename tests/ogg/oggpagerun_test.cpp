// The pages in the middle of a long packet (a comment with a picture) that the file
// leaves unread as a run, and what happens when they prove otherwise than taken.

#include "mireth/flac/flacpicture.h"
#include "mireth/ogg/vorbis/vorbisfile.h"
#include "ogg/oggcodectestfiles.h"
#include "support/readcountingstream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Mireth;
using namespace OggTest;

namespace {

const unsigned Serial = 0xC0DEC;
const unsigned OtherSerial = 0x0BE5;

// The comment packet: a title, the picture, and behind it an artist, then a second
// picture when one is given and, when afterBytes is not 0, a lyrics field that long.
ByteVector commentPacket(const ByteVector &picture, unsigned afterBytes,
                         const ByteVector &second = ByteVector())
{
  std::vector<ByteVector> fields = {
    ByteVector("TITLE=Before"),
    ByteVector("METADATA_BLOCK_PICTURE=") + picture.toBase64(),
    ByteVector("ARTIST=After"),
  };
  if(!second.isEmpty())
    fields.push_back(ByteVector("METADATA_BLOCK_PICTURE=") + second.toBase64());
  if(afterBytes)
    fields.push_back(ByteVector("LYRICS=") + ByteVector(afterBytes, 'l'));
  ByteVector packet("\x03vorbis", 7);
  packet.append(ByteVector::fromUInt(6, false));
  packet.append(ByteVector("vendor"));
  packet.append(ByteVector::fromUInt(static_cast<unsigned>(fields.size()), false));
  for(const ByteVector &field : fields) {
    packet.append(ByteVector::fromUInt(field.size(), false));
    packet.append(field);
  }
  packet.append(char(1));
  return packet;
}

struct Layout
{
  const char *name;
  // Segments of 255 bytes on the comment's pages in turn (the last value repeats); the
  // last page holds the rest and the setup packet.
  std::vector<unsigned> segments;
  // A page of another stream behind this comment page (0: none).
  unsigned foreignAfter = 0;
  // The capture pattern of this comment page broken (0: none).
  unsigned damaged = 0;
  // Bytes of lyrics behind the picture, on the pages of the run.
  unsigned afterBytes = 0;
  // Bytes of a second picture behind the first (0: none).
  unsigned secondPicture = 0;
};

// A Vorbis stream whose comment packet lies on pages cut as the layout says.
ByteVector vorbisStream(const ByteVector &packet, const Layout &layout)
{
  unsigned sequence = 0;
  ByteVector bytes = packetPage(Serial, sequence++, FirstPage, 0, {vorbisIdentification(2, 44100, 128000)});
  bytes.append(packetPage(OtherSerial, 0, FirstPage, 0, {makePacket(40, 'o')}));
  unsigned at = 0;
  for(unsigned page = 0; at < packet.size(); ++page) {
    PageLayout p;
    p.serial = Serial;
    p.sequence = sequence++;
    p.flags = at > 0 ? Continued : 0;
    const unsigned part = 255 * layout.segments[std::min<std::size_t>(page, layout.segments.size() - 1)];
    if(at + part < packet.size()) {
      p.data = packet.mid(at, part);
      p.packetSizes = {part};
      p.lastUnfinished = true;
    }
    else {
      const ByteVector setup = makePacket(300, 's');
      p.data = packet.mid(at) + setup;
      p.packetSizes = {packet.size() - at, setup.size()};
    }
    at += part;
    ByteVector built = buildPage(p);
    if(layout.damaged && page == layout.damaged)
      built[0] = 'X';
    bytes.append(built);
    if(layout.foreignAfter && page == layout.foreignAfter)
      bytes.append(packetPage(OtherSerial, 1, 0, 0, {makePacket(100, 'f')}));
  }
  for(unsigned i = 0; i < 4; ++i)
    bytes.append(packetPage(Serial, sequence++, i == 3 ? LastPage : 0, 44100 * (i + 1) / 4, {makePacket(2000, 'a')}));
  return bytes;
}

// A front cover of that many bytes, rendered.
ByteVector coverOf(unsigned bytes)
{
  FLAC::Picture picture;
  picture.setType(FLAC::Picture::FrontCover);
  picture.setMimeType("image/jpeg");
  picture.setData(makePacket(bytes, 'p'));
  return picture.render();
}

} // namespace

TEST(OggPageRun, ReadsTheCommentAroundPagesItLeavesUnreadAsTheWholeReadingDoes)
{
  // 150 KiB of picture: about 50 pages of 16 segments. Every layout must read, measure
  // and save as a walk of every page does; the ones whose middle pages repeat one page
  // are read without those pages.
  const ByteVector cover = coverOf(150000);
  const Layout layouts[] = {
    {"pages of 16 segments", {16}},
    {"pages of 1 segment", {1}},
    {"pages of 255 segments", {255}},
    {"cut otherwise with the same bytes", {16, 16, 15, 17, 16}},
    {"a page of other size among them", {16, 16, 16, 16, 16, 16, 9, 16}},
    {"a page of another stream among them", {16}, 7},
    {"lyrics on the unread pages behind the picture", {16}, 0, 0, 9000},
    {"a second picture behind the first", {16}, 0, 0, 0, 60000},
  };
  for(const Layout &layout : layouts) {
    SCOPED_TRACE(layout.name);
    const ByteVector second = layout.secondPicture ? coverOf(layout.secondPicture) : ByteVector();
    const ByteVector packet = commentPacket(cover, layout.afterBytes, second);
    const unsigned pictureCount = second.isEmpty() ? 1 : 2;
    const ByteVector bytes = vorbisStream(packet, layout);
    MirethTest::ReadCountingStream stream(bytes);
    Vorbis::File file(&stream);
    ASSERT_TRUE(file.isValid());
    const Ogg::XiphComment whole(packet.mid(7));
    EXPECT_EQ(whole.fieldListMap(), file.tag()->fieldListMap());
    EXPECT_EQ(String("After"), file.tag()->artist());
    // The bit rate counts the file less the three header packets, over one second.
    EXPECT_EQ(packet.size(), file.packetSize(1));
    const long long streamBytes =
      static_cast<long long>(bytes.size()) - file.packetSize(0) - packet.size() - file.packetSize(2);
    EXPECT_EQ(static_cast<int>(streamBytes * 8 / 1000.0 + 0.5), file.audioProperties()->bitrate());
    if(layout.segments.size() == 1 && layout.segments[0] == 16 && !layout.foreignAfter && !layout.afterBytes) {
      EXPECT_LT(stream.bytesRead, packet.size() / 2);
    }

    const List<FLAC::Picture *> pictures = file.tag()->pictureList();
    ASSERT_EQ(pictureCount, pictures.size());
    EXPECT_EQ(cover, pictures.front()->render());
    if(pictureCount == 2) {
      EXPECT_EQ(second, pictures.back()->render());
    }
    EXPECT_EQ(packet, file.packet(1));

    file.tag()->setTitle("Changed");
    ASSERT_TRUE(file.save());
    const ByteVector saved = *stream.data();
    EXPECT_EQ("", checkPhysicalStream(saved));
    ByteVectorStream again(saved);
    Vorbis::File reread(&again);
    ASSERT_TRUE(reread.isValid());
    EXPECT_EQ(String("Changed"), reread.tag()->title());
    EXPECT_EQ(String("After"), reread.tag()->artist());
    ASSERT_EQ(pictureCount, reread.tag()->pictureList().size());
    EXPECT_EQ(cover, reread.tag()->pictureList().front()->render());
    if(pictureCount == 2) {
      EXPECT_EQ(second, reread.tag()->pictureList().back()->render());
    }
  }
}

TEST(OggPageRun, ADamagedPageItDidNotReadLosesThePictureAndStopsTheSave)
{
  // A page in the middle of the picture is damaged (one the end of the run is not
  // looked for at). The fields around the picture read; the picture does not, the
  // packet reads as one cut short by a damaged page does, and a save, which would lose
  // the picture, writes nothing. (The file's validity is what opening it found.)
  const ByteVector cover = coverOf(60000);
  const Layout layout{"damaged", {16}, 0, 6};
  const ByteVector packet = commentPacket(cover, 0);
  const ByteVector bytes = vorbisStream(packet, layout);
  {
    ByteVectorStream stream(bytes);
    Vorbis::File file(&stream);
    ASSERT_TRUE(file.isValid());
    EXPECT_EQ(String("Before"), file.tag()->title());
    EXPECT_EQ(String("After"), file.tag()->artist());
    EXPECT_TRUE(file.tag()->pictureList().isEmpty());
    EXPECT_TRUE(file.packet(1).isEmpty());
    EXPECT_EQ(0U, file.packetSize(1));
    file.tag()->setTitle("Changed");
    EXPECT_FALSE(file.save());
    EXPECT_EQ(bytes, *stream.data());
  }
  {
    // The same without asking for the pictures first.
    ByteVectorStream stream(bytes);
    Vorbis::File file(&stream);
    ASSERT_TRUE(file.isValid());
    file.tag()->setTitle("Changed");
    EXPECT_FALSE(file.save());
    EXPECT_EQ(bytes, *stream.data());
  }
  {
    // The damaged page lies among long lyrics behind the picture, which the comment
    // needs: the file reads every page again, and the damaged page ends the stream
    // there, as it does for a file read page by page.
    const ByteVector withLyrics = commentPacket(cover, 40000);
    const Layout lyrics{"damaged lyrics", {16}, 0, (withLyrics.size() - 20000) / 4080, 40000};
    ByteVectorStream stream(vorbisStream(withLyrics, lyrics));
    Vorbis::File file(&stream);
    EXPECT_FALSE(file.isValid());
  }
}

TEST(OggPageRun, ASaveReadsTheUnreadPagesBeforeItMovesThem)
{
  // The identification packet grows, so the comment's pages move: the picture's parts
  // that were left unread are read before, and stay what they were.
  const ByteVector cover = coverOf(60000);
  const ByteVector packet = commentPacket(cover, 0);
  ByteVectorStream stream(vorbisStream(packet, {"moved", {16}}));
  Vorbis::File file(&stream);
  ASSERT_TRUE(file.isValid());
  file.setPacket(0, file.packet(0) + ByteVector(5000, 'x'));
  ASSERT_TRUE(file.Ogg::File::save());
  ASSERT_EQ(1U, file.tag()->pictureList().size());
  EXPECT_EQ(cover, file.tag()->pictureList().front()->render());

  // A save whose reads fail before the unread pages are read writes nothing.
  const ByteVector bytes = vorbisStream(packet, {"unreadable", {16}});
  MirethTest::ReadCountingStream failing(bytes);
  Vorbis::File other(&failing);
  ASSERT_TRUE(other.isValid());
  other.setPacket(0, other.packet(0) + ByteVector(5000, 'x'));
  failing.failReads = true;
  EXPECT_FALSE(other.Ogg::File::save());
  failing.failReads = false;
  EXPECT_EQ(bytes, *failing.data());
}

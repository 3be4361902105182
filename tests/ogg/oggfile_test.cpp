#include "mireth/ogg/oggfile.h"

#include "mireth/framework/filestream.h"
#include "mireth/ogg/oggpageheader.h"
#include "ogg/oggtestpages.h"
#include "support/readcountingstream.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>


using namespace Mireth;
using namespace OggTest;

namespace {

const unsigned Serial = 0x51;

// A stream like the headers of a Vorbis file: packet 0 alone on the first page,
// packets 1 and 2 on the second, then audio pages.
struct Stream
{
  std::vector<ByteVector> packets;
  ByteVector bytes;
};

Stream vorbisLikeStream(unsigned commentSize, unsigned audioPages = 3)
{
  Stream s;
  s.packets = {makePacket(30, 'i'), makePacket(commentSize, 'c'), makePacket(3000, 's')};
  s.bytes = packetPage(Serial, 0, FirstPage, 0, {s.packets[0]});
  s.bytes.append(packetPage(Serial, 1, 0, 0, {s.packets[1], s.packets[2]}));
  for(unsigned i = 0; i < audioPages; ++i) {
    const ByteVector audio = makePacket(400 + (i * 7919) % 8000, static_cast<char>('A' + i % 50));
    s.packets.push_back(audio);
    s.bytes.append(packetPage(Serial, 2 + i, i + 1 == audioPages ? LastPage : 0,
                              1000 * (i + 1), {audio}));
  }
  return s;
}

ByteVector saved(const ByteVector &bytes, const std::vector<std::pair<unsigned, ByteVector>> &changes,
                 bool *result = nullptr)
{
  ByteVectorStream stream(bytes);
  PacketFile file(&stream);
  for(const auto &change : changes)
    file.setPacket(change.first, change.second);
  const bool ok = file.save();
  if(result)
    *result = ok;
  return *stream.data();
}

} // namespace

TEST(OggFile, AssemblesPacketsAcrossPages)
{
  // Packet 1 starts on page 1 and ends on page 3; packet 2 follows it there.
  const ByteVector p1 = makePacket(510 + 255 + 100, 'p');
  const ByteVector p2 = makePacket(50, 'q');
  PageLayout a;
  a.serial = Serial;
  a.sequence = 1;
  a.packetSizes = {510};
  a.lastUnfinished = true;
  a.data = p1.mid(0, 510);
  PageLayout b = a;
  b.sequence = 2;
  b.flags = Continued;
  b.packetSizes = {255};
  b.data = p1.mid(510, 255);
  PageLayout c;
  c.serial = Serial;
  c.sequence = 3;
  c.flags = Continued | LastPage;
  c.packetSizes = {100, 50};
  c.data = p1.mid(765) + p2;

  ByteVector bytes = ByteVector("leading junk") + packetPage(Serial, 0, FirstPage, 0, {makePacket(30, 'i')});
  bytes.append(buildPage(a) + buildPage(b) + buildPage(c));
  ByteVectorStream stream(bytes);
  PacketFile file(&stream);
  EXPECT_EQ(makePacket(30, 'i'), file.packet(0));
  EXPECT_EQ(p1, file.packet(1));
  EXPECT_EQ(p2, file.packet(2));
  EXPECT_TRUE(file.packet(3).isEmpty());
  ASSERT_NE(nullptr, file.firstPageHeader());
  ASSERT_NE(nullptr, file.lastPageHeader());
  EXPECT_EQ(0, file.firstPageHeader()->pageSequenceNumber());
  EXPECT_EQ(3, file.lastPageHeader()->pageSequenceNumber());
}

// A packet of many pages (a comment with a picture) is read back whole, its size is
// known from the page headers, and its bytes are read from the stream about once: the
// pages are walked in a block that grows to hold the packet, which packet() then takes
// the packet from. Pages of another stream among its pages take the path that reads
// each part.
TEST(OggFile, ReadsAPacketOfManyPagesOnce)
{
  const ByteVector comment = makePacket(300000, 'c');
  const Stream s = vorbisLikeStream(40, 3);
  const ByteVector grown = saved(s.bytes, {{1, comment}});
  std::vector<ParsedPage> pages = parsePages(grown);
  ASSERT_GT(pages.size(), 30U);

  ByteVector mixed;
  for(std::size_t k = 0; k < pages.size(); ++k) {
    mixed.append(pages[k].bytes);
    if(k == 10)
      mixed.append(packetPage(Serial + 1, 0, FirstPage, 0, {makePacket(700, 'x')}));
  }

  for(const ByteVector &bytes : {grown, mixed}) {
    MirethTest::ReadCountingStream stream(bytes);
    PacketFile file(&stream);
    EXPECT_EQ(300000U, file.packetSize(1));
    EXPECT_EQ(s.packets[2].size(), file.packetSize(2));
    EXPECT_EQ(comment, file.packet(1));
    EXPECT_EQ(s.packets[2], file.packet(2));
    EXPECT_EQ(s.packets[0], file.packet(0));
    EXPECT_EQ(0U, file.packetSize(9));
    if(bytes == grown) {
      EXPECT_LT(stream.bytesRead, bytes.size() * 13 / 10) << "the packet's pages were read again";
    }
  }
}

TEST(OggFile, WithoutPagesHasNoPacketsAndSavesNothing)
{
  ByteVectorStream stream(ByteVector(5000, 'x'));
  PacketFile file(&stream);
  EXPECT_EQ(nullptr, file.firstPageHeader());
  EXPECT_EQ(nullptr, file.lastPageHeader());
  EXPECT_TRUE(file.packet(0).isEmpty());
  file.setPacket(1, "new");
  EXPECT_TRUE(file.save());
  EXPECT_EQ(ByteVector(5000, 'x'), *stream.data());
}

TEST(OggFile, FindsTheFirstAndLastPagesBeyondTheBlocksItReads)
{
  // Pages are read in blocks: the first page may lie behind the first block or across
  // its end, and the last page may begin blocks before the end of the file, its capture
  // pattern across the boundary of two blocks of the backward search.
  const unsigned junkSizes[] = {0, 16382, 20000};
  const unsigned lastPacketSizes[] = {10, 16295, 16296, 16297, 40000, 65024};
  for(const unsigned junk : junkSizes) {
    for(const unsigned lastSize : lastPacketSizes) {
      const ByteVector comment = makePacket(100, 'c');
      const ByteVector last = makePacket(lastSize, 'L');
      ByteVector bytes = ByteVector(junk, 'j');
      bytes.append(packetPage(Serial, 0, FirstPage, 0, {makePacket(30, 'i')}));
      bytes.append(packetPage(Serial, 1, 0, 0, {comment, makePacket(3000, 's')}));
      bytes.append(packetPage(Serial, 2, 0, 1000, {makePacket(500, 'a')}));
      bytes.append(packetPage(Serial, 3, LastPage, 777777, {last}));
      ByteVectorStream stream(bytes);
      PacketFile file(&stream);
      const std::string what = std::to_string(junk) + " bytes in front, last packet of " +
                               std::to_string(lastSize) + " bytes";
      EXPECT_EQ(comment, file.packet(1)) << what;
      EXPECT_EQ(last, file.packet(4)) << what;
      ASSERT_NE(nullptr, file.firstPageHeader()) << what;
      EXPECT_EQ(0, file.firstPageHeader()->pageSequenceNumber()) << what;
      ASSERT_NE(nullptr, file.lastPageHeader()) << what;
      EXPECT_EQ(3, file.lastPageHeader()->pageSequenceNumber()) << what;
      EXPECT_EQ(777777, file.lastPageHeader()->absoluteGranularPosition()) << what;
    }
  }
}

TEST(OggFile, GrowingAPacketRepaginatesAndRenumbersTheFollowingPages)
{
  const Stream before = vorbisLikeStream(100);
  const ByteVector comment = makePacket(70000, 'C');
  const ByteVector after = saved(before.bytes, {{1, comment}});

  EXPECT_EQ("", checkPhysicalStream(after));
  const std::vector<ParsedPage> pages = parsePages(after);
  // 70000 + 3000 bytes need 287 lacing values: one page per 8160-byte chunk.
  ASSERT_EQ(1U + 9 + 1 + 3, pages.size());
  EXPECT_EQ(audioPages(before.bytes, Serial), audioPages(after, Serial));

  ByteVectorStream stream(after);
  PacketFile file(&stream);
  EXPECT_EQ(before.packets[0], file.packet(0));
  EXPECT_EQ(comment, file.packet(1));
  EXPECT_EQ(before.packets[2], file.packet(2));
  EXPECT_EQ(before.packets[5], file.packet(5));
}

TEST(OggFile, ShrinkingAPacketBackToOnePageRenumbersAgain)
{
  const Stream original = vorbisLikeStream(100);
  const ByteVector grown = saved(original.bytes, {{1, makePacket(200000, 'G')}});
  const ByteVector shrunk = saved(grown, {{1, makePacket(80, 'S')}});
  EXPECT_EQ("", checkPhysicalStream(shrunk));
  // The setup packet now has a page of its own: 27 bytes more, 20 bytes less comment.
  EXPECT_EQ(original.bytes.size() - 20 + 27, shrunk.size());
  EXPECT_EQ(1U + 2 + 3, parsePages(shrunk).size());
  EXPECT_EQ(audioPages(original.bytes, Serial), audioPages(shrunk, Serial));
  ByteVectorStream stream(shrunk);
  PacketFile file(&stream);
  EXPECT_EQ(makePacket(80, 'S'), file.packet(1));
  EXPECT_EQ(original.packets[2], file.packet(2));
}

TEST(OggFile, RenumbersPagesAcrossTheBlocksInWhichALargeFileIsMoved)
{
  // About 1.3 MB of audio pages of odd sizes, so that pages straddle the 1 MiB blocks
  // in which the data behind the comment is moved; comments that grow by less and by
  // more than one block (and by more than two), and one that shrinks. A file on disk
  // is read into blocks that are used again, other streams give new ones: both save
  // the same bytes.
  const Stream before = vorbisLikeStream(5000, 300);
  const unsigned sizes[] = {70000, 1200 * 1024, 2500 * 1024, 100};
  for(unsigned size : sizes) {
    const ByteVector comment = makePacket(size, 'L');
    const ByteVector after = saved(before.bytes, {{1, comment}});
    MirethTest::TempFile temp =
      MirethTest::TempFile::fromBytes(std::string(before.bytes.data(), before.bytes.size()), ".ogg");
    {
      FileStream stream(temp.c_str());
      PacketFile file(&stream);
      file.setPacket(1, comment);
      EXPECT_TRUE(file.save()) << size;
    }
    EXPECT_EQ(std::string(after.data(), after.size()), temp.contents()) << size;
    EXPECT_EQ("", checkPhysicalStream(after)) << size;
    EXPECT_EQ(audioPages(before.bytes, Serial), audioPages(after, Serial)) << size;
    ByteVectorStream stream(after);
    PacketFile file(&stream);
    EXPECT_EQ(comment, file.packet(1)) << size;
    EXPECT_EQ(before.packets[2], file.packet(2)) << size;
  }
}

TEST(OggFile, RenumbersWhenTheStreamGivesShortReads)
{
  // Reads of at most 1000 bytes: pages straddle many blocks, and the rest of a page
  // can be longer than the next block.
  class ShortReads : public ByteVectorStream
  {
  public:
    explicit ShortReads(const ByteVector &data) : ByteVectorStream(data) {}
    ByteVector readBlock(unsigned long length) override
    {
      return ByteVectorStream::readBlock(length < 1000 ? length : 1000);
    }
  };
  const Stream before = vorbisLikeStream(100, 20);
  for(unsigned size : {70000U, 50U}) {
    ShortReads stream(before.bytes);
    PacketFile file(&stream);
    file.setPacket(1, makePacket(size, 'r'));
    ASSERT_TRUE(file.save());
    EXPECT_EQ("", checkPhysicalStream(*stream.data())) << size;
    EXPECT_EQ(audioPages(before.bytes, Serial), audioPages(*stream.data(), Serial)) << size;
  }
}

TEST(OggFile, KeepsTheEndOfStreamFlagOfARewrittenLastPage)
{
  // A stream that ends on its header page: the new last page still ends the stream.
  ByteVector bytes = packetPage(Serial, 0, FirstPage, 0, {makePacket(30, 'i')});
  bytes.append(packetPage(Serial, 1, LastPage, 0, {makePacket(100, 'c'), makePacket(50, 's')}));
  for(unsigned size : {70000U, 10U}) {
    const ByteVector after = saved(bytes, {{1, makePacket(size, 'n')}});
    EXPECT_EQ("", checkPhysicalStream(after)) << size;
    const std::vector<ParsedPage> pages = parsePages(after);
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(static_cast<unsigned>(LastPage), pages.back().flags & LastPage) << size;
    for(std::size_t i = 0; i + 1 < pages.size(); ++i)
      EXPECT_EQ(0U, pages[i].flags & LastPage) << size;
  }
}

TEST(OggFile, ReplacingAPacketOfTheSamePageCountLeavesLaterPagesAlone)
{
  const Stream before = vorbisLikeStream(100);
  const ByteVector after = saved(before.bytes, {{1, makePacket(900, 'n')}});
  EXPECT_EQ("", checkPhysicalStream(after));
  const std::vector<ParsedPage> oldPages = parsePages(before.bytes);
  const std::vector<ParsedPage> newPages = parsePages(after);
  ASSERT_EQ(oldPages.size(), newPages.size());
  for(std::size_t i = 2; i < oldPages.size(); ++i)
    EXPECT_EQ(oldPages[i].bytes, newPages[i].bytes);
}

TEST(OggFile, WritesTheLastValueSetForAPacketAndReadsItBack)
{
  const Stream before = vorbisLikeStream(100);
  ByteVectorStream stream(before.bytes);
  PacketFile file(&stream);
  file.setPacket(1, makePacket(10, 'x'));
  file.setPacket(1, makePacket(20, 'y'));
  EXPECT_EQ(makePacket(20, 'y'), file.packet(1));
  file.setPacket(40, makePacket(20, 'z'));  // no such packet: ignored
  ASSERT_TRUE(file.save());
  EXPECT_EQ(makePacket(20, 'y'), file.packet(1));
  EXPECT_EQ(before.packets[2], file.packet(2));
  EXPECT_EQ("", checkPhysicalStream(*stream.data()));
}

TEST(OggFile, KeepsZeroLengthPacketsWhenRepaginating)
{
  // Packet 2 is empty; after packet 1 grows past a page it must still be there (a
  // lacing value 0), or every later packet would move down by one.
  std::vector<ByteVector> packets = {makePacket(30, 'i'), makePacket(10, 'c'), ByteVector(),
                                     makePacket(40, 'x')};
  ByteVector bytes = packetPage(Serial, 0, FirstPage, 0, {packets[0]});
  bytes.append(packetPage(Serial, 1, 0, 0, {packets[1], packets[2], packets[3]}));
  bytes.append(packetPage(Serial, 2, LastPage, 500, {makePacket(300, 'a')}));
  const ByteVector after = saved(bytes, {{1, makePacket(70000, 'C')}});
  EXPECT_EQ("", checkPhysicalStream(after));
  ByteVectorStream stream(after);
  PacketFile file(&stream);
  EXPECT_EQ(70000U, file.packet(1).size());
  EXPECT_TRUE(file.packet(2).isEmpty());
  EXPECT_EQ(packets[3], file.packet(3));
  EXPECT_EQ(makePacket(300, 'a'), file.packet(4));
}

TEST(OggFile, FollowsAndRenumbersOnlyItsOwnStream)
{
  // Two Vorbis streams encoded by ffmpeg: their pages interleave and the second
  // stream's last page lies behind the first stream's end.
  const ByteVector before = fixture("ogg/two-streams.ogg");
  const std::vector<ParsedPage> oldPages = parsePages(before);
  ASSERT_EQ(7U, oldPages.size());
  const unsigned first = oldPages[0].serial;
  const unsigned second = oldPages[1].serial;
  ASSERT_NE(first, second);

  ByteVectorStream stream(before);
  PacketFile file(&stream);
  EXPECT_TRUE(file.packet(1).startsWith(ByteVector("\x03vorbis", 7)));
  EXPECT_TRUE(file.packet(2).startsWith(ByteVector("\x05vorbis", 7)));
  EXPECT_FALSE(file.packet(3).startsWith(ByteVector("\x01vorbis", 7)));
  ASSERT_NE(nullptr, file.lastPageHeader());
  EXPECT_EQ(first, file.lastPageHeader()->streamSerialNumber());
  EXPECT_EQ(8000, file.lastPageHeader()->absoluteGranularPosition());

  file.setPacket(1, ByteVector("\x03vorbis", 7) + makePacket(100000, 'v'));
  ASSERT_TRUE(file.save());
  const ByteVector after = *stream.data();
  EXPECT_EQ("", checkPhysicalStream(after));
  EXPECT_EQ(audioPages(before, first), audioPages(after, first));
  // The other stream's pages are unchanged byte for byte, BOS flag included.
  std::vector<ByteVector> oldOther, newOther;
  for(const ParsedPage &p : streamPages(oldPages, second))
    oldOther.push_back(p.bytes);
  for(const ParsedPage &p : streamPages(parsePages(after), second))
    newOther.push_back(p.bytes);
  EXPECT_EQ(oldOther, newOther);
  EXPECT_EQ(100007U, file.packet(1).size());
}

TEST(OggFile, KeepsPagesOfOtherStreamsThatLieBetweenTheOldPagesOfAPacket)
{
  const unsigned other = 0x99;
  PageLayout a;
  a.serial = Serial;
  a.sequence = 1;
  a.packetSizes = {510};
  a.lastUnfinished = true;
  PageLayout b;
  b.serial = Serial;
  b.sequence = 2;
  b.flags = Continued;
  b.packetSizes = {20, 30};
  ByteVector bytes = packetPage(Serial, 0, FirstPage, 0, {makePacket(30, 'i')});
  bytes.append(packetPage(other, 0, FirstPage, 0, {makePacket(19, 'o')}));
  bytes.append(buildPage(a));
  const ByteVector foreign = packetPage(other, 1, 0, 0, {makePacket(60, 'f')});
  bytes.append(foreign);
  bytes.append(buildPage(b));
  bytes.append(packetPage(Serial, 3, LastPage, 100, {makePacket(70, 'a')}));
  bytes.append(packetPage(other, 2, LastPage, 100, {makePacket(80, 'b')}));

  const ByteVector after = saved(bytes, {{1, makePacket(5000, 'n')}});
  EXPECT_EQ("", checkPhysicalStream(after));
  ByteVectorStream stream(after);
  PacketFile file(&stream);
  EXPECT_EQ(makePacket(5000, 'n'), file.packet(1));
  EXPECT_EQ(30U, file.packet(2).size());
  EXPECT_EQ(makePacket(70, 'a'), file.packet(3));
  EXPECT_EQ(3U, streamPages(parsePages(after), other).size());
  EXPECT_NE(-1, after.find(foreign));
}

TEST(OggFile, SurvivesDamagedStreams)
{
  const Stream good = vorbisLikeStream(100);
  const std::vector<ParsedPage> pages = parsePages(good.bytes);

  // Wrong CRC on the comment page: never verified, so the packets are still read.
  ByteVector wrongChecksum = good.bytes;
  wrongChecksum[static_cast<int>(pages[1].offset) + 22] ^= 0x55;

  // A segment table that claims more data than the file holds.
  ByteVector overrun = good.bytes.mid(0, static_cast<unsigned>(pages[1].offset));
  PageLayout big;
  big.serial = Serial;
  big.sequence = 1;
  big.lacing = std::vector<unsigned char>(255, 255);
  overrun.append(buildPage(big).mid(0, 27 + 255 + 1000));

  // A packet that never ends: every page continues it, up to the end of the file.
  ByteVector neverEnds = good.bytes.mid(0, static_cast<unsigned>(pages[1].offset));
  for(unsigned seq = 1; seq < 200; ++seq) {
    PageLayout layout;
    layout.serial = Serial;
    layout.sequence = seq;
    layout.flags = seq > 1 ? Continued : 0;
    layout.lacing = {255, 255};
    neverEnds.append(buildPage(layout));
  }

  // A segment count of 0 and a truncated header behind the first page.
  ByteVector noSegments = good.bytes.mid(0, static_cast<unsigned>(pages[1].offset));
  ByteVector header = good.bytes.mid(static_cast<unsigned>(pages[1].offset), 27);
  header[26] = 0;
  noSegments.append(header);
  noSegments.append(good.bytes.mid(static_cast<unsigned>(pages[1].offset) + 27));

  struct Case {
    const char *name;
    ByteVector bytes;
    bool comment;  // packet 1 can be read
  };
  const Case cases[] = {
    {"wrong CRC", wrongChecksum, true},
    {"segment table overruns the file", overrun, false},
    {"packet never ends", neverEnds, false},
    {"no segments", noSegments, false},
    {"cut inside a header", good.bytes.mid(0, static_cast<unsigned>(pages[1].offset) + 20), false},
  };
  for(const Case &c : cases) {
    ByteVectorStream stream(c.bytes);
    PacketFile file(&stream);
    EXPECT_EQ(good.packets[0], file.packet(0)) << c.name;
    EXPECT_EQ(c.comment, file.packet(1) == good.packets[1]) << c.name;
    EXPECT_EQ(c.comment ? good.packets[2] : ByteVector(), file.packet(2)) << c.name;
    file.setPacket(1, makePacket(90000, 'X'));
    EXPECT_TRUE(file.save()) << c.name;
    if(c.comment)
      EXPECT_EQ("", checkPhysicalStream(*stream.data())) << c.name;
    else
      EXPECT_EQ(c.bytes, *stream.data()) << c.name;
  }
}

TEST(OggFile, GivesUpOnAPacketThatSpansTooManyPages)
{
  // Packet 1 runs over 70,000 pages of 255 bytes before it ends: more pages than one
  // packet may span, so it is not assembled (its pages are not all kept in memory).
  ByteVector bytes = packetPage(Serial, 0, FirstPage, 0, {makePacket(30, 'i')});
  PageLayout layout;
  layout.serial = Serial;
  layout.lacing = {255};
  layout.data = makePacket(255, 'n');
  ByteVector page = buildPage(layout);
  const unsigned count = 70000;
  ByteVector pages(page.size() * count, 0);
  for(unsigned seq = 1; seq <= count; ++seq) {
    page[5] = static_cast<char>(seq > 1 ? Continued : 0);
    const ByteVector number = ByteVector::fromUInt(seq, false);
    for(unsigned i = 0; i < 4; ++i)
      page[18 + i] = number[i];
    for(unsigned i = 22; i < 26; ++i)
      page[i] = 0;
    const ByteVector crc = ByteVector::fromUInt(page.checksum(), false);
    for(unsigned i = 0; i < 4; ++i)
      page[22 + i] = crc[i];
    std::copy(page.begin(), page.end(), pages.begin() + (seq - 1) * page.size());
  }
  bytes.append(pages);
  PageLayout last;
  last.serial = Serial;
  last.sequence = count + 1;
  last.flags = Continued | LastPage;
  last.lacing = {10};
  bytes.append(buildPage(last));

  ByteVectorStream stream(bytes);
  PacketFile file(&stream);
  EXPECT_EQ(30U, file.packet(0).size());
  EXPECT_TRUE(file.packet(1).isEmpty());
}

TEST(OggFile, SaveFailsOnReadOnlyFilesAndWriteErrors)
{
  const Stream s = vorbisLikeStream(100);
  MirethTest::TempFile temp = MirethTest::TempFile::fromBytes(
    std::string(s.bytes.data(), s.bytes.size()), ".ogg");

  {
    // Opened read-only (a chmod would not stop root, who runs the suite in CI).
    FileStream readOnly(temp.c_str(), true);
    PacketFile file(&readOnly);
    ASSERT_TRUE(file.readOnly());
    file.setPacket(1, makePacket(70000, 'x'));
    EXPECT_FALSE(file.save());
  }
  EXPECT_EQ(std::string(s.bytes.data(), s.bytes.size()), temp.contents());

  // A stream whose writes fail.
  class FailingStream : public ByteVectorStream
  {
  public:
    explicit FailingStream(const ByteVector &data) : ByteVectorStream(data) {}
    void writeBlock(const ByteVector &) override { failed = true; }
    bool hasError() const override { return failed; }
    void clearError() override { failed = false; }
    bool failed = false;
  };
  FailingStream stream(s.bytes);
  PacketFile file(&stream);
  file.setPacket(1, makePacket(70000, 'x'));
  EXPECT_FALSE(file.save());

  // A packet larger than reading accepts is refused, and the file stays as it was.
  ByteVectorStream tooLarge(s.bytes);
  PacketFile large(&tooLarge);
  const std::string huge(Ogg::File::maxPacketSize() + 1, 'x');
  large.setPacket(1, ByteVector(huge.data(), static_cast<unsigned>(huge.size())));
  EXPECT_FALSE(large.save());
  EXPECT_EQ(s.bytes, *tooLarge.data());
}

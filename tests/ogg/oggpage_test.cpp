/*
 * Tests Ogg pages as units: parsed from a stream, built from packets, and produced in groups by
 * Page::paginate(). The checks follow a packet through its lacing values, since these decide the
 * page size, whether a packet ends on the page, and how many pages a group needs. Header flags,
 * granule positions and checksums are then compared with values worked out by hand or by the
 * helper functions.
 */
#include "mireth/ogg/oggpage.h"

#include "mireth/ogg/oggpageheader.h"
#include "ogg/oggtestpages.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Mireth;
using namespace Mireth::Ogg;
using namespace OggTest;

namespace {

// Each packet is filled with the next letter, so packets of equal size still differ in content.
ByteVectorList packetList(const std::vector<unsigned> &sizes)
{
  ByteVectorList list;
  char tag = 'a';
  for(unsigned size : sizes)
    list.append(makePacket(size, tag++));
  return list;
}

// Frees the pages that paginate() returns as raw pointers, even when a failed ASSERT leaves the
// test early.
struct OwnedPages
{
  explicit OwnedPages(const List<Page *> &list) : pages(list.begin(), list.end()) {}
  ~OwnedPages()
  {
    for(Page *p : pages)
      delete p;
  }
  std::vector<Page *> pages;
};

} // namespace

TEST(OggPage, ContainsPacketByPosition)
{
  struct Case {
    unsigned count;
    bool continued;
    bool completed;
    int flags[5];  // for packet indexes 4 to 8; the first packet has index 5
  };
  // B and E mark the first and last position on the page, even for a packet that is only partly
  // there. C needs the whole packet: a single packet continued from the page before gives B | E
  // without C.
  const int B = Page::BeginsWithPacket, E = Page::EndsWithPacket, C = Page::CompletePacket;
  const Case cases[] = {
    {3, true, false, {0, B, C, E, 0}},
    {3, false, true, {0, B | C, C, E | C, 0}},
    {1, false, true, {0, B | E | C, 0, 0, 0}},
    {1, true, true, {0, B | E, 0, 0, 0}},
    {1, false, false, {0, B | E, 0, 0, 0}},
    {2, true, true, {0, B, E | C, 0, 0}},
  };
  for(const Case &c : cases) {
    ByteVectorList packets;
    // A packet that goes on to the next page must fill its lacing values, hence 255 bytes for an
    // unfinished last packet and 10 for the others.
    for(unsigned i = 0; i < c.count; ++i)
      packets.append(makePacket(c.completed || i + 1 < c.count ? 10 : 255, 'x'));
    Page page(packets, 1, 3, c.continued, c.completed, false);
    page.setFirstPacketIndex(5);
    for(int index = 4; index <= 8; ++index)
      EXPECT_EQ(c.flags[index - 4], page.containsPacket(index))
        << "count " << c.count << " index " << index;
  }
}

TEST(OggPage, RendersWithChecksumAndReproducesPagesReadFromAFile)
{
  PageLayout layout;
  layout.serial = 77;
  layout.sequence = 4;
  layout.granule = 123456;
  layout.packetSizes = {100, 600, 510};
  // The unfinished 510 bytes take two lacing values of 255 and no closing 0. With 1 for 100 bytes
  // and 3 for 600, that makes 6, so packet data starts at 27 + 6.
  layout.lastUnfinished = true;
  const ByteVector bytes = buildPage(layout);

  ByteVectorStream stream(ByteVector("xx") + bytes);
  PacketFile file(&stream);
  Page page(&file, 2);
  EXPECT_EQ(2, page.fileOffset());
  EXPECT_EQ(static_cast<int>(bytes.size()), page.size());
  EXPECT_EQ(3U, page.packetCount());
  EXPECT_EQ(bytes, page.render());

  const ByteVectorList packets = page.packets();
  ASSERT_EQ(3U, packets.size());
  EXPECT_EQ(bytes.mid(27 + 6, 100), packets[0]);
  EXPECT_EQ(510U, packets[2].size());

  // A built page: the CRC field holds the checksum of the page with that field zero.
  Page built(packetList({5, 0, 300}), 9, 1, false, true, false);
  const ByteVector rendered = built.render();
  ByteVector zeroed(rendered.data(), rendered.size());
  for(unsigned i = 22; i < 26; ++i)
    zeroed[i] = 0;
  EXPECT_EQ(crc32(zeroed), rendered.toUInt(22, false));
  EXPECT_EQ(zeroed.checksum(), rendered.toUInt(22, false));
  // The 27-byte header, then 4 lacing values (one for 5, one for the empty packet, two for 300),
  // then 305 bytes of data.
  EXPECT_EQ(27U + 4 + 305, rendered.size());
}

// The granule is -1 if no packet ends on the page and 0 if one does. In the third page the 10-byte
// packet ends, so the unfinished one behind it doesn't matter. The first-page flag needs both
// sequence number 0 and a packet that is not continued.
TEST(OggPage, BuiltPagesTakeFlagsAndGranuleFromTheirPackets)
{
  Page unfinished(packetList({255}), 1, 2, true, false, false);
  EXPECT_EQ(-1, unfinished.header()->absoluteGranularPosition());
  Page finished(packetList({10}), 1, 2, true, true, false);
  EXPECT_EQ(0, finished.header()->absoluteGranularPosition());
  Page two(packetList({10, 255}), 1, 2, false, false, false);
  EXPECT_EQ(0, two.header()->absoluteGranularPosition());

  Page first(packetList({10}), 1, 0, false, true, true);
  EXPECT_TRUE(first.header()->firstPageOfStream());
  EXPECT_TRUE(first.header()->lastPageOfStream());
  Page firstContinued(packetList({10}), 1, 0, true, true, false);
  EXPECT_FALSE(firstContinued.header()->firstPageOfStream());
  EXPECT_EQ(-1, first.fileOffset());
  // A page built in memory has no file offset, and asking it for a renumbered copy gives null.
  EXPECT_EQ(nullptr, first.getCopyWithNewPageSequenceNumber(5));
}

TEST(OggPage, PaginatesSmallGroupsOnOnePage)
{
  OwnedPages result(Page::paginate(packetList({100, 100, 100}), Page::SinglePagePerGroup, 5, 3,
                                   true, false, false));
  ASSERT_EQ(1U, result.pages.size());
  const PageHeader *h = result.pages[0]->header();
  const List<int> sizes = h->packetSizes();
  EXPECT_EQ((std::vector<int>{100, 100, 100}), std::vector<int>(sizes.begin(), sizes.end()));
  EXPECT_EQ(3, h->pageSequenceNumber());
  EXPECT_TRUE(h->firstPacketContinued());
  EXPECT_FALSE(h->lastPacketCompleted());
}

// 70000 bytes need 275 lacing values, so even SinglePagePerGroup has to split them. Each full page
// carries 32 * 255 = 8160 bytes; eight of them hold 65280 and the ninth the remaining 4720. The
// packet ends on the ninth page, which therefore alone has granule 0 and the end-of-stream flag.
TEST(OggPage, RepaginatesPacketsThatNeedMoreThan255LacingValues)
{
  OwnedPages result(Page::paginate(packetList({70000}), Page::SinglePagePerGroup, 5, 10,
                                   false, true, true));
  ASSERT_EQ(9U, result.pages.size());
  for(std::size_t i = 0; i < result.pages.size(); ++i) {
    const PageHeader *h = result.pages[i]->header();
    const bool last = i + 1 == result.pages.size();
    EXPECT_EQ(static_cast<int>(10 + i), h->pageSequenceNumber());
    EXPECT_EQ(last ? 4720 : 8160, h->dataSize());
    EXPECT_EQ(i != 0, h->firstPacketContinued());
    EXPECT_EQ(last, h->lastPacketCompleted());
    EXPECT_EQ(last, h->lastPageOfStream());
    EXPECT_EQ(last ? 0 : -1, h->absoluteGranularPosition());
  }
}

TEST(OggPage, RepaginationKeepsZeroLengthPackets)
{
  // Each packet, the empty one too, gets its own page; the empty one is one lacing
  // value 0, so the packets behind it keep their positions.
  OwnedPages result(Page::paginate(packetList({10, 0, 20}), Page::Repaginate, 5, 0));
  ASSERT_EQ(3U, result.pages.size());
  const ByteVector empty = result.pages[1]->render();
  // 27 header bytes and one lacing value. Byte 26 is the segment count and byte 27 that single
  // value, 0.
  EXPECT_EQ(28U, empty.size());
  EXPECT_EQ(1, empty[26]);
  EXPECT_EQ(0, empty[27]);
  EXPECT_EQ(20U, result.pages[2]->packets()[0].size());
}

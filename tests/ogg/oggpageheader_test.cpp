/*
 * Checks page headers in both directions: parsed from bytes that buildPage() lays out without the
 * library's header code, and rendered from values given to the setters. Both halves rest on the
 * lacing rule of Ogg, where a packet goes on for as long as its segments are 255 bytes long and
 * ends at the first shorter one.
 */
#include "mireth/ogg/oggpageheader.h"

#include "ogg/oggtestpages.h"

#include <gtest/gtest.h>

using namespace Mireth;
using namespace Mireth::Ogg;
using namespace OggTest;

namespace {

std::vector<int> toVector(const List<int> &list)
{
  return std::vector<int>(list.begin(), list.end());
}

// Byte 26 of a page holds the number of segments and the table starts at byte 27, so rendered must
// hold a whole header. The casts matter where char is signed: 255 would otherwise read as -1.
std::vector<unsigned char> lacingOf(const ByteVector &rendered)
{
  std::vector<unsigned char> lacing;
  const unsigned count = static_cast<unsigned char>(rendered[26]);
  for(unsigned i = 0; i < count; ++i)
    lacing.push_back(static_cast<unsigned char>(rendered[27 + i]));
  return lacing;
}

} // namespace

TEST(OggPageHeader, ReadsFieldsAndPacketSizesFromLacing)
{
  struct Case {
    std::vector<unsigned char> lacing;
    std::vector<int> sizes;
    bool completed;
  };
  // Sizes are sums up to a value below 255: 255 + 255 + 10 gives 520, and the 0 after it is an
  // empty packet of its own. With {255, 255} no shorter value follows, so 510 bytes are counted
  // but the packet is unfinished.
  const Case cases[] = {
    {{255, 255, 10, 0}, {520, 0}, true},
    {{255, 255}, {510}, false},
    {{30}, {30}, true},
    {{0}, {0}, true},
    {{10, 255, 255}, {10, 510}, false},
  };
  for(const Case &c : cases) {
    PageLayout layout;
    layout.serial = 0xCAFEBABE;
    layout.sequence = 7;
    layout.flags = Continued | LastPage;
    layout.granule = -1;
    layout.lacing = c.lacing;
    ByteVectorStream stream(ByteVector("junk") + buildPage(layout));
    PacketFile file(&stream);
    const PageHeader header(&file, 4);
    ASSERT_TRUE(header.isValid());
    EXPECT_EQ(c.sizes, toVector(header.packetSizes()));
    EXPECT_EQ(c.completed, header.lastPacketCompleted());
    EXPECT_TRUE(header.firstPacketContinued());
    EXPECT_FALSE(header.firstPageOfStream());
    EXPECT_TRUE(header.lastPageOfStream());
    EXPECT_EQ(-1, header.absoluteGranularPosition());
    EXPECT_EQ(0xCAFEBABEU, header.streamSerialNumber());
    EXPECT_EQ(7, header.pageSequenceNumber());
    EXPECT_EQ(27 + static_cast<int>(c.lacing.size()), header.size());
  }
}

TEST(OggPageHeader, IsInvalidWhenCutShortOrWithoutSegments)
{
  PageLayout layout;
  layout.lacing = {10, 20, 30};
  // 27 fixed bytes, 3 lacing values and 60 bytes of data: a cut at 29 leaves two of the three
  // lacing values.
  const ByteVector page = buildPage(layout);
  ByteVector noSegments = page.mid(0, 27);
  noSegments[26] = 0;
  ByteVector wrongPattern = page;
  wrongPattern[0] = 'o';
  const ByteVector cases[] = {
    page.mid(0, 26),           // fixed part cut short
    page.mid(0, 29),           // segment table cut short
    noSegments,
    wrongPattern,
    ByteVector(),
  };
  for(const ByteVector &bytes : cases) {
    ByteVectorStream stream(bytes);
    PacketFile file(&stream);
    EXPECT_FALSE(PageHeader(&file, 0).isValid());
  }
  EXPECT_FALSE(PageHeader().isValid());
  EXPECT_EQ(-1, PageHeader().pageSequenceNumber());
}

TEST(OggPageHeader, RendersLacingFromPacketSizes)
{
  struct Case {
    std::vector<int> sizes;
    bool completed;
    std::vector<unsigned char> lacing;
  };
  // 600 is 2 * 255 + 90; when the packet goes on, the 90 is left out because a value below 255
  // would end it. A finished packet of 510 bytes needs the closing 0 for the same reason.
  const Case cases[] = {
    {{600}, true, {255, 255, 90}},
    {{600}, false, {255, 255}},
    {{510}, true, {255, 255, 0}},
    {{0, 3}, true, {0, 3}},
    {{3, 0}, true, {3, 0}},
  };
  for(const Case &c : cases) {
    PageHeader header;
    List<int> sizes;
    for(int s : c.sizes)
      sizes.append(s);
    header.setPacketSizes(sizes);
    header.setLastPacketCompleted(c.completed);
    header.setPageSequenceNumber(3);
    const ByteVector rendered = header.render();
    EXPECT_EQ(c.lacing, lacingOf(rendered));
    EXPECT_EQ(27 + c.lacing.size(), rendered.size());
  }
}

TEST(OggPageHeader, RendersFirstPageFlagFromSequenceNumberOnly)
{
  struct Case {
    int sequence;
    bool firstPageOfStream;
    unsigned char flags;
  };
  // The value given to the setter has no effect: sequence 0 gives 0x02 even with false, and
  // sequence 1 gives 0x00 even with true.
  const Case cases[] = {{0, false, 0x02}, {0, true, 0x02}, {1, true, 0x00}, {5, false, 0x00}};
  for(const Case &c : cases) {
    PageHeader header;
    header.setPageSequenceNumber(c.sequence);
    header.setFirstPageOfStream(c.firstPageOfStream);
    EXPECT_EQ(c.flags, static_cast<unsigned char>(header.render()[5]));
  }

  PageHeader header;
  header.setFirstPacketContinued(true);
  header.setLastPageOfStream(true);
  header.setPageSequenceNumber(9);
  header.setStreamSerialNumber(0x01020304);
  header.setAbsoluteGranularPosition(0x0102030405060708LL);
  const ByteVector rendered = header.render();
  EXPECT_EQ(ByteVector("OggS"), rendered.mid(0, 4));
  EXPECT_EQ(0, rendered[4]);
  // Continued (1) plus LastPage (4); sequence 9 keeps FirstPage (2) out.
  EXPECT_EQ(0x05, rendered[5]);
  EXPECT_EQ(0x0102030405060708LL, rendered.toLongLong(6, false));
  EXPECT_EQ(0x01020304U, rendered.toUInt(14, false));
  EXPECT_EQ(9U, rendered.toUInt(18, false));
  // The checksum stays 0 here, since the CRC of a page also covers its data, which the header does
  // not have.
  EXPECT_EQ(0U, rendered.toUInt(22, false));
}

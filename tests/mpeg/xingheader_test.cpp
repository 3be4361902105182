#include "mireth/mpeg/xingheader.h"

#include <gtest/gtest.h>

#include "mpeg/mpegbytes.h"

using namespace Mireth;
using namespace MirethTest;

TEST(XingHeader, FindsSummaryBlocks)
{
  const std::string side(32, '\0');
  const struct {
    const char *name;
    std::string data;
    MPEG::XingHeader::HeaderType type;
    bool valid;
    unsigned frames, size;
  } cases[] = {
    { "Xing", mpeg1Layer3 + side + xingBlock(1000, 4000000), MPEG::XingHeader::Xing, true, 1000,
      4000000 },
    { "Info", mpeg1Layer3 + side + xingBlock(12, 5000, "Info"), MPEG::XingHeader::Xing, true, 12,
      5000 },
    { "VBRI", mpeg1Layer3 + side + vbriBlock(77, 9999), MPEG::XingHeader::VBRI, true, 77, 9999 },
    { "all counts at the top of the range", xingBlock(0xFFFFFFFF, 0xFFFFFFFF),
      MPEG::XingHeader::Xing, true, 0xFFFFFFFF, 0xFFFFFFFF },
    { "Xing without the byte count, good Info", xingBlock(10, 10, "Xing", 0x01) +
      xingBlock(10, 10, "Info"), MPEG::XingHeader::Invalid, false, 0, 0 },
    { "Xing cut at 15 bytes", side + xingBlock(10, 10).substr(0, 15), MPEG::XingHeader::Invalid,
      false, 0, 0 },
    { "Xing of exactly 16 bytes", side + xingBlock(10, 10).substr(0, 16), MPEG::XingHeader::Xing,
      true, 10, 10 },
    { "Xing with no frames", xingBlock(0, 10), MPEG::XingHeader::Xing, false, 0, 10 },
    { "VBRI 20 bytes before the end", side + vbriBlock(10, 10).substr(0, 20),
      MPEG::XingHeader::Invalid, false, 0, 0 },
    { "VBRI of exactly 32 bytes", side + vbriBlock(10, 10), MPEG::XingHeader::VBRI, true, 10, 10 },
    { "no block", mpeg1Layer3 + side, MPEG::XingHeader::Invalid, false, 0, 0 },
    { "empty", "", MPEG::XingHeader::Invalid, false, 0, 0 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const MPEG::XingHeader h(toBytes(c.data));
    EXPECT_EQ(h.type(), c.type);
    EXPECT_EQ(h.isValid(), c.valid);
    EXPECT_EQ(h.totalFrames(), c.frames);
    EXPECT_EQ(h.totalSize(), c.size);
  }
  EXPECT_EQ(MPEG::XingHeader::xingHeaderOffset(MPEG::Header::Version2, MPEG::Header::Stereo), 0);
}

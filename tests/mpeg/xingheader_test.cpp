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

// A frame of the given length whose bytes are first letters of the magics followed by
// the wrong letters ("Xin", "Inf", "VBR" and single ones), so that every candidate a
// search looks at must be checked and turned down.
static std::string decoyFrame(unsigned length)
{
  static const char pattern[] = "XinIVBXInfVBRaIX";
  std::string frame(length, '\0');
  for(unsigned i = 0; i < length; ++i)
    frame[i] = pattern[i % 16];
  return frame;
}

TEST(XingHeader, FindsABlockAtAnyOffsetOfAFrameOfAnyLength)
{
  // Frames up to a few times the sixteen and sixty-four bytes that the search takes at
  // once, with the block at every offset where it fits and just past it.
  const struct {
    const char *name;
    std::string block;
    unsigned needed;
    MPEG::XingHeader::HeaderType type;
  } blocks[] = {
    { "Xing", xingBlock(1000, 2000).substr(0, 16), 16, MPEG::XingHeader::Xing },
    { "Info", xingBlock(1000, 2000, "Info").substr(0, 16), 16, MPEG::XingHeader::Xing },
    { "VBRI", vbriBlock(1000, 2000), 32, MPEG::XingHeader::VBRI },
  };
  for(const auto &b : blocks) {
    SCOPED_TRACE(b.name);
    for(unsigned length = 4; length <= 200; ++length) {
      for(unsigned offset = 0; offset + 4 <= length; ++offset) {
        std::string frame = decoyFrame(length);
        frame.replace(offset, std::min<size_t>(b.block.size(), length - offset),
                      b.block.substr(0, length - offset));
        const MPEG::XingHeader h(toBytes(frame));
        const bool fits = offset + b.needed <= length;
        ASSERT_EQ(h.type(), fits ? b.type : MPEG::XingHeader::Invalid)
          << "length " << length << ", offset " << offset;
        ASSERT_EQ(h.totalFrames(), fits ? 1000u : 0u) << "length " << length << ", offset " << offset;
        ASSERT_EQ(h.totalSize(), fits ? 2000u : 0u) << "length " << length << ", offset " << offset;
      }
    }
  }
}

TEST(XingHeader, TakesXingBeforeInfoBeforeVBRIWhereverTheyLie)
{
  const std::string xing = xingBlock(1, 11).substr(0, 16);
  const std::string xing2 = xingBlock(2, 22).substr(0, 16);
  const std::string info = xingBlock(3, 33, "Info").substr(0, 16);
  const std::string info2 = xingBlock(4, 44, "Info").substr(0, 16);
  const std::string vbri = vbriBlock(5, 55);
  const std::string vbri2 = vbriBlock(6, 66);
  const std::string gap = decoyFrame(70);
  const struct {
    const char *name;
    std::string data;
    unsigned frames, size;
  } cases[] = {
    { "Info, then Xing far behind", info + gap + gap + xing, 1, 11 },
    { "VBRI, then Info", vbri + gap + info, 3, 33 },
    { "VBRI, then Xing in the last bytes", vbri + gap + xing, 1, 11 },
    { "two Xing blocks", gap + xing + gap + xing2, 1, 11 },
    { "two Info blocks", info + gap + info2, 3, 33 },
    { "two VBRI blocks", vbri + gap + vbri2, 5, 55 },
    { "an Info cut short hides no Xing", gap + xing + info.substr(0, 8), 1, 11 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const MPEG::XingHeader h(toBytes(c.data));
    EXPECT_EQ(h.totalFrames(), c.frames);
    EXPECT_EQ(h.totalSize(), c.size);
  }
}

TEST(XingHeader, AXingCutShortInTheLastBytesHidesAnInfoBeforeIt)
{
  // A Xing block that the frame cuts short is no block, and no Info block is looked for
  // behind it; the last bytes of a frame are searched as well as the others.
  const std::string info = xingBlock(3, 33, "Info").substr(0, 16);
  for(unsigned length = 20; length <= 150; ++length) {
    for(unsigned tail = 4; tail < 16 && 16 + tail <= length; ++tail) {
      std::string frame = decoyFrame(length);
      frame.replace(0, info.size(), info);
      frame.replace(length - tail, 4, "Xing");
      const MPEG::XingHeader h(toBytes(frame));
      ASSERT_EQ(h.type(), MPEG::XingHeader::Invalid) << "length " << length << ", tail " << tail;
      // Without the Xing the Info block is found.
      frame.replace(length - tail, 4, "Xinx");
      ASSERT_EQ(MPEG::XingHeader(toBytes(frame)).totalFrames(), 3u)
        << "length " << length << ", tail " << tail;
    }
  }
}

/*
 * Checks the fixed 32-byte block that opens or closes an APE tag, in both directions. The first
 * test decodes built blocks and compares the accessors; the second decodes one, renders it as
 * footer and as header, then changes its fields and renders again.
 */
#include "mireth/ape/apefooter.h"

#include <gtest/gtest.h>

#include "ape/apebytes.h"

using namespace Mireth;
using namespace MirethTest;

TEST(APEFooter, ParsesFlagsAndSizes)
{
  // The stored size leaves out the header, so the complete size is 32 more when the header flag is
  // set: 100 gives 132, while 64 without the flag stays 64. Data of 31 bytes is refused whole and
  // leaves the defaults, among them a footer counted as present.
  const struct {
    const char *name;
    std::string data;
    unsigned version, tagSize, itemCount;
    bool headerPresent, footerPresent, isHeader;
    long completeTagSize;
  } cases[] = {
    { "footer of a tag with a header", apeBlock(100, 3, apeHasHeader), 2000, 100, 3, true, true,
      false, 132 },
    { "header", apeBlock(100, 3, apeHasHeader | apeIsHeader), 2000, 100, 3, true, true, true, 132 },
    { "footer only (APEv1)", apeBlock(64, 1, 0, 1000), 1000, 64, 1, false, true, false, 64 },
    { "no footer flag", apeBlock(64, 1, 1u << 30), 2000, 64, 1, false, false, false, 64 },
    { "size at the top of the range does not wrap", apeBlock(0xFFFFFFFF, 0, apeHasHeader), 2000,
      0xFFFFFFFF, 0, true, true, false, 0xFFFFFFFFL + 32 },
    { "too short: defaults", apeBlock(64, 1, apeHasHeader).substr(0, 31), 0, 0, 0, false, true,
      false, 0 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const APE::Footer footer(bytes(c.data));
    EXPECT_EQ(footer.version(), c.version);
    EXPECT_EQ(footer.tagSize(), c.tagSize);
    EXPECT_EQ(footer.itemCount(), c.itemCount);
    EXPECT_EQ(footer.headerPresent(), c.headerPresent);
    EXPECT_EQ(footer.footerPresent(), c.footerPresent);
    EXPECT_EQ(footer.isHeader(), c.isHeader);
    EXPECT_EQ(footer.completeTagSize(), c.completeTagSize);
  }
}

TEST(APEFooter, RendersHeaderAndFooter)
{
  // The version 1000 and the stray bits 0x12345 read here must not reach the output, which carries
  // version 2000 and just the header flags.
  APE::Footer footer(bytes(apeBlock(77, 5, apeHasHeader | 0x12345, 1000)));
  EXPECT_EQ(footer.renderFooter(), bytes(apeBlock(77, 5, apeHasHeader)));
  EXPECT_EQ(footer.renderHeader(), bytes(apeBlock(77, 5, apeHasHeader | apeIsHeader)));

  footer.setHeaderPresent(false);
  footer.setTagSize(40);
  footer.setItemCount(1);
  EXPECT_EQ(footer.renderFooter(), bytes(apeBlock(40, 1, 0)));
  EXPECT_TRUE(footer.renderHeader().isEmpty());
  EXPECT_EQ(APE::Footer::size(), 32u);
  EXPECT_EQ(APE::Footer::fileIdentifier(), ByteVector("APETAGEX"));
}

/*
 * Feeds hand-built tag headers to Header and checks the version, flags and sizes it reports, then
 * the bytes it renders. Most sizes are synch-safe, with seven bits to a byte, so the bytes 02 01
 * stand for 2 * 128 + 1 = 257. Footer is checked against the header it is rendered from, and
 * ExtendedHeader by the size it reads. The tests share the byte builders but no state.
 */
#include "mireth/id3/v2/id3v2extendedheader.h"
#include "mireth/id3/v2/id3v2footer.h"
#include "mireth/id3/v2/id3v2header.h"

#include <gtest/gtest.h>

#include <string>

using Mireth::ByteVector;
using Mireth::ID3v2::ExtendedHeader;
using Mireth::ID3v2::Footer;
using Mireth::ID3v2::Header;

namespace {

// Takes the length from the string, so zero bytes inside the data are kept.
ByteVector bytes(const std::string &s)
{
  return ByteVector(s.data(), static_cast<unsigned>(s.size()));
}

// A tag header with the given version, flags byte and four size bytes.
ByteVector tagHeader(unsigned char version, unsigned char flags, const std::string &size)
{
  // Three marker bytes, version, revision 0 and flags make six bytes; four size bytes complete the
  // ten of a header. A shorter size string gives a header that is cut short.
  ByteVector data("ID3");
  data.append(static_cast<char>(version));
  data.append(char(0));
  data.append(static_cast<char>(flags));
  data.append(bytes(size));
  return data;
}

} // namespace

TEST(ID3v2Header, ParsesVersionFlagsAndSize)
{
  const struct
  {
    unsigned char version;
    unsigned char flags;
    bool unsynchronisation, extendedHeader, experimental, footer;
  } cases[] = {
    { 2, 0x00, false, false, false, false },
    { 3, 0x80, true, false, false, false },
    { 3, 0x40, false, true, false, false },
    { 4, 0x20, false, false, true, false },
    { 4, 0x10, false, false, false, true },
    { 4, 0xFF, true, true, true, true },
  };
  for(const auto &c : cases) {
    ByteVector data = tagHeader(c.version, c.flags, std::string("\x00\x00\x02\x01", 4));
    // Byte 4 is the revision, which tagHeader sets to 0.
    data[4] = 7;
    const Header header(data);
    EXPECT_EQ(c.version, header.majorVersion());
    EXPECT_EQ(7u, header.revisionNumber());
    EXPECT_EQ(c.unsynchronisation, header.unsynchronisation());
    EXPECT_EQ(c.extendedHeader, header.extendedHeader());
    EXPECT_EQ(c.experimental, header.experimentalIndicator());
    EXPECT_EQ(c.footer, header.footerPresent());
    EXPECT_EQ(257u, header.tagSize());
    // The complete size adds 10 bytes for the header and 10 more for a footer: 257 + 10 + 10 =
    // 277.
    EXPECT_EQ(c.footer ? 277u : 267u, header.completeTagSize());
  }
}

TEST(ID3v2Header, InvalidOrShortDataKeepsThePreviousValues)
{
  // A size byte with its high bit set: size 0, version and flags unchanged.
  Header header(tagHeader(3, 0x40, std::string("\x00\x00\x00\x80", 4)));
  EXPECT_EQ(0u, header.tagSize());
  // The data says version 3, so 4 is the value a new header starts with.
  EXPECT_EQ(4u, header.majorVersion());
  EXPECT_FALSE(header.extendedHeader());
  EXPECT_EQ(10u, header.completeTagSize());

  header.setData(tagHeader(3, 0x00, std::string("\x00\x00\x01\x00", 4)));
  ASSERT_EQ(128u, header.tagSize());
  // Nine bytes, one too few: version 2 and flag 0x80 must not be taken over, not even in part.
  header.setData(tagHeader(2, 0x80, std::string("\x00\x00\x01", 3)));
  EXPECT_EQ(128u, header.tagSize());
  EXPECT_EQ(3u, header.majorVersion());
  EXPECT_FALSE(header.unsynchronisation());
}

TEST(ID3v2Header, RendersOnlyTheExperimentalFlag)
{
  Header header(tagHeader(4, 0xF0, std::string("\x00\x00\x02\x01", 4)));
  header.setTagSize(300);
  // 300 is 2 * 128 + 44, written as 02 2C. Of the four flags set in 0xF0, 0x20 remains, and the
  // getters below show that the header object has dropped the others too.
  EXPECT_EQ(tagHeader(4, 0x20, std::string("\x00\x00\x02\x2C", 4)), header.render());
  EXPECT_FALSE(header.footerPresent());
  EXPECT_FALSE(header.unsynchronisation());
  EXPECT_FALSE(header.extendedHeader());
  EXPECT_EQ(310u, header.completeTagSize());

  Header plain;
  plain.setMajorVersion(3);
  EXPECT_EQ(tagHeader(3, 0x00, std::string(4, '\0')), plain.render());
}

TEST(ID3v2Header, FooterIsTheHeaderWithItsOwnMarker)
{
  Header header;
  header.setTagSize(257);
  const ByteVector footer = Footer().render(&header);
  // From byte 3 on, the footer repeats the header: version, flags and size.
  EXPECT_EQ(header.render().mid(3), footer.mid(3));
  EXPECT_EQ(ByteVector("3DI"), footer.mid(0, 3));
  EXPECT_EQ(10u, Footer::size());
  EXPECT_TRUE(Footer().render(nullptr).isEmpty());
}

TEST(ID3v2ExtendedHeader, ReadsItsSynchSafeSize)
{
  const struct
  {
    std::string data;
    unsigned size;
  } cases[] = {
    { std::string("\x00\x00\x00\x06\x01\x02", 6), 6 },
    { std::string("\x00\x00\x01\x00", 4), 128 },
    { std::string("\x00\x06", 2), 6 },
    { "", 0 },
  };
  for(const auto &c : cases) {
    ExtendedHeader extended;
    // At most four bytes count, and shorter data is not padded at its end: 00 06 gives 6.
    extended.setData(bytes(c.data));
    EXPECT_EQ(c.size, extended.size()) << bytes(c.data).toHex();
  }
}

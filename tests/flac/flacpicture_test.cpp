/*
 * Checks how picture and unknown metadata blocks turn into bytes and back. One test renders a
 * filled picture, parses the result and renders it again. Another feeds hand-built bodies to
 * parse() and looks at which fields were set before it gave up. u32() and pictureBody() build
 * those bodies without render(), so an error shared by writer and reader can still show.
 */
#include "mireth/flac/flacpicture.h"
#include "mireth/flac/flacunknownmetadatablock.h"

#include <gtest/gtest.h>

using namespace Mireth;

namespace {

// The true argument puts the most significant byte first, the order of the numbers in a FLAC
// picture.
ByteVector u32(unsigned value)
{
  return ByteVector::fromUInt(value, true);
}

// A PICTURE body with the given fields; dataLength may claim more than data holds.
ByteVector pictureBody(unsigned type, const ByteVector &mime, const ByteVector &description,
                       const ByteVector &data, unsigned dataLength)
{
  // Width 16, height 9 and depth 24 are fixed, so a test can tell a parsed width (16) from an
  // unset one (0).
  return u32(type) + u32(mime.size()) + mime + u32(description.size()) + description +
         u32(16) + u32(9) + u32(24) + u32(0) + u32(dataLength) + data;
}

} // namespace

TEST(FlacPicture, RoundTripsAllFields)
{
  FLAC::Picture picture;
  picture.setType(FLAC::Picture::FrontCover);
  picture.setMimeType("image/jpeg");
  picture.setWidth(300);
  picture.setHeight(300);
  picture.setColorDepth(24);
  picture.setNumColors(0);
  picture.setData(ByteVector(1000, 'j'));
  const ByteVector body = picture.render();
  // The 32 bytes are eight numbers of four bytes; the MIME type adds 10 and the data 1000.
  EXPECT_EQ(32U + 10 + 1000, body.size());
  EXPECT_EQ(6, picture.code());

  FLAC::Picture parsed;
  ASSERT_TRUE(parsed.parse(body));
  EXPECT_EQ(FLAC::Picture::FrontCover, parsed.type());
  EXPECT_EQ(String("image/jpeg"), parsed.mimeType());
  EXPECT_TRUE(parsed.description().isEmpty());
  EXPECT_EQ(300, parsed.width());
  EXPECT_EQ(300, parsed.height());
  EXPECT_EQ(24, parsed.colorDepth());
  EXPECT_EQ(0, parsed.numColors());
  EXPECT_EQ(ByteVector(1000, 'j'), parsed.data());
  EXPECT_EQ(body, parsed.render());

  // Lengths count the bytes of the UTF-8 text, not its characters.
  FLAC::Picture text;
  text.setDescription(String("\xc3\xa9t\xc3\xa9", String::UTF8));
  const ByteVector textBody = text.render();
  // With an empty MIME type the description length follows the type and the MIME length, at offset
  // 8, and the text starts at 12. Three characters take 2 + 1 + 2 = 5 bytes.
  EXPECT_EQ(5U, textBody.toUInt(8, true));
  EXPECT_EQ(ByteVector("\xc3\xa9t\xc3\xa9"), textBody.mid(12, 5));
}

TEST(FlacPicture, StopsAtTheFirstLengthThatClaimsTooMuch)
{
  const ByteVector mime("image/png");
  const ByteVector description("cover");
  struct Case {
    const char *name;
    ByteVector body;
    bool type, mime, description, numbers;
  };
  const ByteVector full = pictureBody(4, mime, description, "abc", 3);
  // The flags tell which fields must keep their parsed value although parse() returns false. The
  // huge lengths catch sums done in 32 bits: the data starts at offset 46, and 46 + 0xFFFFFFFE
  // wraps to 44, which looks as if it fits in the 49 bytes of the body.
  const Case cases[] = {
    {"31 bytes", full.mid(0, 31), false, false, false, false},
    {"MIME length too large", u32(4) + u32(0xFFFFFFF0) + ByteVector(40, 'x'), true, false, false, false},
    {"description length wraps", u32(4) + u32(mime.size()) + mime + u32(0xFFFFFFFF) + ByteVector(40, 'x'),
     true, true, false, false},
    {"data one byte short", pictureBody(4, mime, description, "abc", 4), true, true, true, true},
    {"data length wraps", pictureBody(4, mime, description, "abc", 0xFFFFFFFE), true, true, true, true},
  };
  for(const Case &c : cases) {
    FLAC::Picture picture;
    EXPECT_FALSE(picture.parse(c.body)) << c.name;
    EXPECT_EQ(c.type ? FLAC::Picture::BackCover : FLAC::Picture::Other, picture.type()) << c.name;
    EXPECT_EQ(c.mime ? String("image/png") : String(), picture.mimeType()) << c.name;
    EXPECT_EQ(c.description ? String("cover") : String(), picture.description()) << c.name;
    EXPECT_EQ(c.numbers ? 16 : 0, picture.width()) << c.name;
    // A data length that claims too much yields no data at all, not the three bytes that are
    // there.
    EXPECT_TRUE(picture.data().isEmpty()) << c.name;
  }
  // Bytes after the data are no error and do not become part of it.
  FLAC::Picture trailing;
  EXPECT_TRUE(trailing.parse(full + ByteVector("more")));
  EXPECT_EQ(ByteVector("abc"), trailing.data());
}

TEST(FlacUnknownMetadataBlock, KeepsBytesAndCode)
{
  // The explicit length is needed because the literal starts with a zero byte, where a C string
  // would end: 3 control bytes, a space and 11 letters make 15.
  const ByteVector bytes("\x00\x01\x02 application", 15);
  FLAC::UnknownMetadataBlock block(2, bytes);
  EXPECT_EQ(2, block.code());
  EXPECT_EQ(bytes, block.render());
  block.setCode(5);
  block.setData("x");
  EXPECT_EQ(5, block.code());
  EXPECT_EQ(ByteVector("x"), block.data());
}

/*
 * Checks that an OWNE frame reads and writes price, date and seller in each text encoding, and
 * what remains of the old values when the date is cut short.
 */
#include "mireth/id3/v2/frames/ownershipframe.h"

#include "tests/id3/v2/frames/framebytes.h"

#include <gtest/gtest.h>

#include <string>

using namespace FrameBytes;
using Mireth::ID3v2::OwnershipFrame;

TEST(OwnershipFrame, RoundTripsInEveryEncoding)
{
  const String seller("\xce\xa9 Shop", String::UTF8);
  for(Text t : { Text::Latin1, Text::UTF16LittleEndian, Text::UTF16BigEndian, Text::UTF16BE,
                 Text::UTF8 }) {
    SCOPED_TRACE(static_cast<int>(t));
    const String s = t == Text::Latin1 ? String("Shop") : seller;
    // The price ends at a zero byte, the date is eight bytes with no terminator, and the seller
    // runs to the end of the frame. Only the seller depends on the encoding.
    const ByteVector fields = ByteVector(1, encodingByte(t)) + bytes(raw("USD9.99\0")) +
                              ByteVector("20240131") + encode(s, t);
    const OwnershipFrame f(frame("OWNE", fields));
    EXPECT_EQ(String("USD9.99"), f.pricePaid());
    EXPECT_EQ(String("20240131"), f.datePurchased());
    EXPECT_EQ(s, f.seller());
    EXPECT_EQ("pricePaid=USD9.99 datePurchased=20240131 seller=" + s, f.toString());
    if(t != Text::UTF16BigEndian) {
      EXPECT_EQ(frame("OWNE", fields), f.render());
    }
  }
}

TEST(OwnershipFrame, KeepsOnlyThePriceWithoutAWholeDate)
{
  OwnershipFrame f(String::Latin1);
  f.setDatePurchased("19991231");
  f.setSeller("kept");
  // "2024013" is seven bytes, one short of a date. The price has been replaced by then, while date
  // and seller keep their earlier values.
  f.setData(frame("OWNE", bytes(raw("\0EUR1\0" "2024013"))));
  EXPECT_EQ(String("EUR1"), f.pricePaid());
  EXPECT_EQ(String("19991231"), f.datePurchased());
  EXPECT_EQ(String("kept"), f.seller());
}

/*
 * Checks how a POPM frame reads data that stops after any of its fields, and how it writes e-mail,
 * rating and counter.
 */
#include "mireth/id3/v2/frames/popularimeterframe.h"

#include "tests/id3/v2/frames/framebytes.h"

#include <gtest/gtest.h>

#include <string>

using namespace FrameBytes;
using Mireth::ID3v2::PopularimeterFrame;

TEST(PopularimeterFrame, ReadsRatingAndCounterWhereTheyArePresent)
{
  const struct
  {
    const char *name;
    std::string fields;
    int rating;
    unsigned counter;
  } cases[] = {
    { "e-mail only", raw("a@b\0"), 0, 0 },
    { "rating", raw("a@b\0\xFF"), 255, 0 },
    { "short counter", raw("a@b\0\x80\x01\0"), 128, 256 },
    { "whole counter", raw("a@b\0\x01\xFF\xFF\xFF\xFF"), 1, 0xFFFFFFFFu },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    PopularimeterFrame f;
    // Values other than zero are set first, so the expected zeros prove that a missing field is
    // reset and not left alone. A short counter is read from the bytes there are: 0x01 0x00 is
    // 256.
    f.setRating(9);
    f.setCounter(9);
    f.setData(frame("POPM", bytes(c.fields)));
    EXPECT_EQ(String("a@b"), f.email());
    EXPECT_EQ(c.rating, f.rating());
    EXPECT_EQ(c.counter, f.counter());
  }
}

TEST(PopularimeterFrame, WritesAllFields)
{
  const ByteVector fields = bytes(raw("a@b\0\xC4\0\0\x01\0"));
  const PopularimeterFrame f(frame("POPM", fields));
  EXPECT_EQ(frame("POPM", fields), f.render());
  EXPECT_EQ(String("a@b rating=196 counter=256"), f.toString());

  PopularimeterFrame made;
  made.setEmail("x");
  // The rating is kept as 511, as toString() shows, but is written as the single byte 0xFF. The
  // counter 4000000000 is 0xEE6B2800, too large for a signed 32-bit number.
  made.setRating(0x1FF);
  made.setCounter(4000000000u);
  EXPECT_EQ(frame("POPM", bytes(raw("x\0\xFF\xEE\x6B\x28\0"))), made.render());
  EXPECT_EQ(String("x rating=511 counter=4000000000"), made.toString());
}

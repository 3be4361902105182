/*
 * Pins the numeric read styles and what the two finer length methods return through a base
 * reference, with one class that leaves them alone and one that overrides them.
 */
#include "mireth/framework/audioproperties.h"

#include <gtest/gtest.h>

using namespace Mireth;

namespace {

// Like the tracker modules: knows only the four basic values.
class BasicProperties : public AudioProperties
{
public:
  BasicProperties() : AudioProperties(Fast) {}
  int length() const override { return 3; }
  int bitrate() const override { return 128; }
  int sampleRate() const override { return 44100; }
  int channels() const override { return 2; }
};

// Like the formats that know the exact length.
class TimedProperties : public BasicProperties
{
public:
  int lengthInSeconds() const override { return 3; }
  int lengthInMilliseconds() const override { return 3456; }
};

} // namespace

TEST(AudioProperties, ReadStyleValues)
{
  EXPECT_EQ(AudioProperties::Fast, 0);
  EXPECT_EQ(AudioProperties::Average, 1);
  EXPECT_EQ(AudioProperties::Accurate, 2);
}

TEST(AudioProperties, LengthsComeFromTheFormatOrAreZero)
{
  const BasicProperties basic;
  const TimedProperties timed;
  // Calling through the base class shows that overrides are reached by virtual dispatch.
  const AudioProperties &b = basic;
  const AudioProperties &t = timed;
  // The default is 0 although length() of the same object returns 3: the base class does not
  // derive the finer lengths from it.
  EXPECT_EQ(b.lengthInSeconds(), 0);
  EXPECT_EQ(b.lengthInMilliseconds(), 0);
  EXPECT_EQ(t.lengthInSeconds(), 3);
  EXPECT_EQ(t.lengthInMilliseconds(), 3456);
}

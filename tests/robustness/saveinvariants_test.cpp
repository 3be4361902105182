// What every format's save() must keep, checked on each fixture after a growing and a
// shrinking edit: the audio bytes, the values written, the values not touched, and a
// second save without changes that changes nothing.

#include "robustness/fixtures.h"

#include "mireth/framework/audioproperties.h"
#include "mireth/framework/bytevectorstream.h"
#include "mireth/framework/file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace MirethTest;
using namespace Mireth;

namespace {

struct Edit
{
  const char *name;
  // The values written (null: the format's own); the keys not listed keep what the
  // file had.
  PropertyMap (*values)();
  // True when the edit replaces the whole map (the old values go).
  bool replaceAll;
};

PropertyMap nothing()
{
  return PropertyMap();
}

const Edit edits[] = {
  {"growing", nullptr, false},
  {"emptying", &nothing, true},
};

struct AudioSummary
{
  int length, bitrate, sampleRate, channels;
  // The Ogg codecs without a nominal rate take the bit rate from the stream's size,
  // which counts the page headers of the comment packet: a few bytes more or less on a
  // save.
  bool operator==(const AudioSummary &o) const
  {
    const int slack = std::max(3, std::abs(bitrate) / 50);
    return length == o.length && std::abs(bitrate - o.bitrate) <= slack &&
           sampleRate == o.sampleRate && channels == o.channels;
  }
};

AudioSummary summaryOf(const File *file)
{
  const AudioProperties *p = file->audioProperties();
  if(!p)
    return {-1, -1, -1, -1};
  return {p->lengthInMilliseconds(), p->bitrate(), p->sampleRate(), p->channels()};
}

class SaveInvariants : public testing::TestWithParam<Fixture>
{
};

TEST_P(SaveInvariants, KeepAudioValuesAndBytes)
{
  const Fixture &fixture = GetParam();
  const FileFormat &format = *fixture.format;
  const ByteVector original = fixtureBytes(fixture);
  const ByteVector audio = format.audioData(original);
  ASSERT_FALSE(audio.isEmpty()) << "no audio data found in " << fixture.path;

  for(const Edit &edit : edits) {
    SCOPED_TRACE(edit.name);
    ByteVectorStream stream(original);
    PropertyMap before;
    PropertyMap written = edit.values ? edit.values() : editValuesOf(format);
    PropertyMap refused;
    PropertyMap inMemory;
    AudioSummary audioBefore;
    ByteVector saved;
    {
      FileRef ref = format.open(&stream);
      File *file = ref.file();
      ASSERT_TRUE(file && file->isValid());
      before = file->properties();
      audioBefore = summaryOf(file);
      PropertyMap map = edit.replaceAll ? PropertyMap() : before;
      for(const auto &entry : written)
        map.replace(entry.first, entry.second);
      refused = file->setProperties(map);
      ASSERT_TRUE(file->save());
      saved = *stream.data();
      inMemory = file->properties();
      // (4) Saving again without a change writes the same bytes.
      ASSERT_TRUE(file->save());
      EXPECT_EQ(saved, *stream.data()) << "second save changed the file";
    }
    // (1) The audio data did not change.
    EXPECT_EQ(audio, format.audioData(saved)) << "audio data changed";

    ByteVectorStream again(saved);
    FileRef ref = format.open(&again);
    File *file = ref.file();
    ASSERT_TRUE(file && file->isValid());
    const PropertyMap after = file->properties();
    // (2) What was written and stored comes back.
    for(const auto &entry : written) {
      if(!refused.contains(entry.first)) {
        EXPECT_EQ(entry.second, after.value(entry.first)) << entry.first.to8Bit(true);
      }
    }
    // (3) What was not touched survives, and so do the audio properties. The reopened
    // file shows the values that the saved one did (the list of unsupported data may
    // differ: a save can convert or drop frames that no property stands for).
    if(!edit.replaceAll) {
      EXPECT_EQ(inMemory.size(), after.size());
      for(const auto &entry : inMemory) {
        EXPECT_EQ(entry.second, after.value(entry.first)) << entry.first.to8Bit(true);
      }
      for(const auto &entry : before) {
        if(!written.contains(entry.first)) {
          EXPECT_EQ(entry.second, after.value(entry.first)) << entry.first.to8Bit(true);
        }
      }
    }
    const AudioSummary audioAfter = summaryOf(file);
    EXPECT_TRUE(audioBefore == audioAfter)
      << "audio properties changed: length " << audioBefore.length << " -> " << audioAfter.length
      << " ms, bit rate " << audioBefore.bitrate << " -> " << audioAfter.bitrate
      << ", sample rate " << audioBefore.sampleRate << " -> " << audioAfter.sampleRate
      << ", channels " << audioBefore.channels << " -> " << audioAfter.channels;
    // (4) Saving the reopened file without a change writes the same bytes.
    ASSERT_TRUE(file->save());
    EXPECT_EQ(saved, *again.data()) << "save of the reopened file changed it";
  }
}

TEST_P(SaveInvariants, PropertyRoundTripsChangeNothing)
{
  // A tagger sets the whole map for every edit: the map a file shows, set back and
  // saved, shows the same values, keeps the content no property stands for, and a
  // second round trip writes the same bytes as the first.
  const Fixture &fixture = GetParam();
  const FileFormat &format = *fixture.format;
  ByteVectorStream stream(fixtureBytes(fixture));
  PropertyMap before;
  ByteVector once;
  {
    FileRef ref = format.open(&stream);
    File *file = ref.file();
    ASSERT_TRUE(file && file->isValid());
    before = file->properties();
    file->setProperties(before);
    ASSERT_TRUE(file->save());
    once = *stream.data();
  }
  ByteVectorStream again(once);
  FileRef ref = format.open(&again);
  File *file = ref.file();
  ASSERT_TRUE(file && file->isValid());
  PropertyMap after = file->properties();
  for(const String &item : before.unsupportedData()) {
    // An ID3v2 save writes 2.4 frames: the 2.3 frames that have no 2.4 form go.
    if(!item.startsWith("UNKNOWN/")) {
      EXPECT_TRUE(after.unsupportedData().contains(item)) << "lost " << item.to8Bit(true);
    }
  }
  before.unsupportedData().clear();
  after.unsupportedData().clear();
  EXPECT_EQ(before, after) << before.toString().to8Bit(true) << "became\n" << after.toString().to8Bit(true);
  file->setProperties(file->properties());
  ASSERT_TRUE(file->save());
  EXPECT_EQ(once, *again.data()) << "the second round trip changed the file";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SaveInvariants, testing::ValuesIn(savableFixtures()),
                         [](const testing::TestParamInfo<Fixture> &info) {
                           return testName(info.param.path);
                         });

} // namespace

/*
 * Checks Mod::Tag on its own, without a file: which fields it stores, and how they pass to and
 * from a PropertyMap. Title, comment and tracker name are kept, while the setters for the other
 * basic fields have no effect.
 */
#include "mireth/mod/modtag.h"

#include "mod/modtestsupport.h"

#include <gtest/gtest.h>

using namespace Mireth;
using ModTest::latin1;

TEST(ModTag, HasNoArtistAlbumGenreYearOrTrack)
{
  Mod::Tag tag;
  tag.setArtist("a");
  tag.setAlbum("b");
  tag.setGenre("c");
  tag.setYear(1999);
  tag.setTrack(3);
  EXPECT_TRUE(tag.artist().isEmpty());
  EXPECT_TRUE(tag.album().isEmpty());
  EXPECT_TRUE(tag.genre().isEmpty());
  EXPECT_EQ(tag.year(), 0u);
  EXPECT_EQ(tag.track(), 0u);
  EXPECT_TRUE(tag.isEmpty());

  // A tracker name alone does not make the tag count as filled; a comment does.
  tag.setTrackerName("ProTracker");
  EXPECT_TRUE(tag.isEmpty());
  tag.setComment("x");
  EXPECT_FALSE(tag.isEmpty());
}

TEST(ModTag, PropertiesAlwaysHoldTitleAndComment)
{
  Mod::Tag tag;
  // Title and comment are present even when unset, each with an empty string as its value, but
  // TRACKERNAME appears only once it has been set.
  PropertyMap expected;
  expected["TITLE"] = StringList(String());
  expected["COMMENT"] = StringList(String());
  EXPECT_EQ(tag.properties(), expected);

  tag.setTitle("Song");
  tag.setComment("one\ntwo");
  tag.setTrackerName("Impulse Tracker");
  expected["TITLE"] = StringList("Song");
  expected["COMMENT"] = StringList("one\ntwo");
  expected["TRACKERNAME"] = StringList("Impulse Tracker");
  EXPECT_EQ(tag.properties(), expected);
}

TEST(ModTag, SetPropertiesStoresFirstValuesAndReturnsTheRest)
{
  const struct {
    const char *name;
    // Pairs rather than a PropertyMap, so that the table can hold a key in lower case; the
    // leftovers are still expected under the upper-case key.
    std::vector<std::pair<const char *, StringList>> input;
    const char *title, *comment, *trackerName;
    std::vector<std::pair<const char *, StringList>> rest;
  } cases[] = {
    { "all three", { { "TITLE", { "t" } }, { "COMMENT", { "c" } }, { "TRACKERNAME", { "n" } } },
      "t", "c", "n", {} },
    { "second value not stored", { { "COMMENT", { "a", "b" } } }, "", "a", "", { { "COMMENT", { "b" } } } },
    { "foreign key clears the fields", { { "ARTIST", { "x" } } }, "", "", "", { { "ARTIST", { "x" } } } },
    { "empty values are dropped", { { "TITLE", {} }, { "GENRE", {} }, { "TRACKERNAME", { "n" } } },
      "", "", "n", {} },
    { "keys in any case", { { "title", { "t", "u", "v" } } }, "t", "", "", { { "TITLE", { "u", "v" } } } },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Mod::Tag tag;
    // Old values in all three fields show that setProperties replaces the whole tag: a field whose
    // key is missing or has no values ends up empty.
    tag.setTitle("old title");
    tag.setComment("old comment");
    tag.setTrackerName("old tracker");
    PropertyMap input, rest;
    for(const auto &entry : c.input)
      input[entry.first] = entry.second;
    for(const auto &entry : c.rest)
      rest[entry.first] = entry.second;
    // The result holds what was not stored: foreign keys, and the values after the first. From {
    // "a", "b" } the comment takes "a" and "b" comes back.
    EXPECT_EQ(tag.setProperties(input), rest);
    EXPECT_EQ(tag.title(), latin1(c.title));
    EXPECT_EQ(tag.comment(), latin1(c.comment));
    EXPECT_EQ(tag.trackerName(), latin1(c.trackerName));
  }
}

/*
 * Checks the fixed table of 192 genres from both directions, number to name and name to number. A
 * genre's number is its position in the list, so the list, the map and both lookups must change
 * together. Numbers outside the table give an empty string, and names that are not found give 255.
 */
#include "mireth/id3/v1/id3v1genres.h"

#include <gtest/gtest.h>

using Mireth::String;
namespace ID3v1 = Mireth::ID3v1;

TEST(ID3v1Genres, ListMapAndLookupAgree)
{
  const Mireth::StringList names = ID3v1::genreList();
  const ID3v1::GenreMap map = ID3v1::genreMap();
  ASSERT_EQ(192u, names.size());
  // Equal sizes also show that no name occurs twice, since a repeated name would take one map
  // entry.
  ASSERT_EQ(192u, map.size());

  int number = 0;
  for(const String &name : names) {
    EXPECT_FALSE(name.isEmpty());
    EXPECT_EQ(name, ID3v1::genre(number));
    EXPECT_EQ(number, ID3v1::genreIndex(name)) << name.to8Bit();
    EXPECT_EQ(number, map.value(name, -1)) << name.to8Bit();
    ++number;
  }
}

TEST(ID3v1Genres, NamesAtTheEdgesOfTheList)
{
  const struct
  {
    int number;
    const char *name;
  } cases[] = {
    { 0, "Blues" },       { 14, "R&B" },         { 17, "Rock" },
    { 79, "Hard Rock" },  { 80, "Folk" },        { 125, "Dancehall" },
    { 147, "Synthpop" },  { 190, "Garage Rock" }, { 191, "Psybient" },
    { 192, "" },          { 254, "" },            { 255, "" },
    { -1, "" },           { 100000, "" },
  };
  for(const auto &c : cases)
    EXPECT_EQ(String(c.name), ID3v1::genre(c.number)) << c.number;
}

TEST(ID3v1Genres, IndexKnowsOtherSpellingsButNotOtherCase)
{
  const struct
  {
    const char *name;
    int number;
  } cases[] = {
    { "Jazz+Funk", 29 },  { "Jazz-Funk", 29 },  { "Folk/Rock", 81 },
    { "Bebob", 85 },      { "Avantgarde", 90 }, { "Dance Hall", 125 },
    { "Hardcore", 129 },  { "BritPop", 132 },   { "Negerpunk", 133 },
    { "jazz-funk", 255 }, { "Rock ", 255 },     { "", 255 },
    { "Unknown", 255 },
  };
  // Apart from the listed spellings the match is exact: "Jazz-Funk" gives 29, while "jazz-funk"
  // and "Rock " with its trailing space give 255.
  for(const auto &c : cases)
    EXPECT_EQ(c.number, ID3v1::genreIndex(c.name)) << c.name;
}

/*
 * Checks the behaviour Tag builds on seven plain fields: the property map it reports, the
 * properties it stores or hands back, emptiness, and copying between tags. FieldTag serves as the
 * concrete tag. Tables of Entries become PropertyMaps through makeMap(), and fields() flattens a
 * tag into one string, so a single comparison covers all its fields. A year or track of 0 counts
 * as not set.
 */
#include "mireth/framework/tag.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework/testtags.h"
#include "mireth/toolkit/propertymap.h"

using namespace Mireth;
using MirethTest::FieldTag;

namespace {

using Entries = std::vector<std::pair<const char *, std::vector<const char *>>>;

PropertyMap makeMap(const Entries &entries)
{
  PropertyMap map;
  for(const auto &e : entries) {
    StringList values;
    for(const char *v : e.second)
      values.append(v);
    // A key with an empty value list is still inserted, which the case of keys without values
    // relies on.
    map.insert(e.first, values);
  }
  return map;
}

// All seven fields in one line, for comparing tags.
std::string fields(const Tag &t)
{
  return (t.title() + "|" + t.artist() + "|" + t.album() + "|" + t.comment() + "|" +
          t.genre() + "|" + String::number(static_cast<int>(t.year())) + "|" +
          String::number(static_cast<int>(t.track()))).to8Bit(true);
}

// Each text field gets its own suffix, so two fields swapped by the code under test cannot compare
// equal.
void fill(Tag &t, const char *text, unsigned year, unsigned track)
{
  t.setTitle(String(text) + "-title");
  t.setArtist(String(text) + "-artist");
  t.setAlbum(String(text) + "-album");
  t.setComment(String(text) + "-comment");
  t.setGenre(String(text) + "-genre");
  t.setYear(year);
  t.setTrack(track);
}

} // namespace

TEST(Tag, GenericPropertiesAndIsEmpty)
{
  FieldTag empty;

  FieldTag yearOnly;
  yearOnly.setYear(2001);

  FieldTag full;
  fill(full, "x", 1999, 7);

  FieldTag commentOnly;
  commentOnly.setComment("c");

  const struct {
    const char *name;
    const Tag *tag;
    Entries expected;
  } cases[] = {
    { "empty", &empty, {} },
    { "year only", &yearOnly, { { "DATE", { "2001" } } } },
    { "comment only", &commentOnly, { { "COMMENT", { "c" } } } },
    { "all fields", &full,
      { { "TITLE", { "x-title" } }, { "ARTIST", { "x-artist" } }, { "ALBUM", { "x-album" } },
        { "COMMENT", { "x-comment" } }, { "GENRE", { "x-genre" } }, { "DATE", { "1999" } },
        { "TRACKNUMBER", { "7" } } } },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.tag->properties(), makeMap(c.expected));
    // One table column drives both checks: a tag is empty exactly when it has no properties to
    // report. A year alone is enough to make it non-empty.
    EXPECT_EQ(c.tag->isEmpty(), c.expected.empty());
  }
}

TEST(Tag, GenericSetProperties)
{
  const struct {
    const char *name;
    // Keys match whatever their case: "title" fills the title.
    Entries input;
    const char *fields;
    // What setProperties() could not store. From TITLE { a, b } the field takes "a" and "b" comes
    // back; DATE { x } is no number, so the year becomes 0 and the value is returned.
    Entries rest;
  } cases[] = {
    { "empty map clears everything", {}, "|||||0|0", {} },
    { "further values, bad date and unknown keys are returned",
      { { "TITLE", { "a", "b" } }, { "DATE", { "x" } }, { "FOO", { "y" } } },
      "a|||||0|0",
      { { "TITLE", { "b" } }, { "DATE", { "x" } }, { "FOO", { "y" } } } },
    { "all fields stored",
      { { "title", { "t" } }, { "ARTIST", { "ar" } }, { "ALBUM", { "al" } },
        { "COMMENT", { "c" } }, { "GENRE", { "g" } }, { "DATE", { "2020" } },
        { "TRACKNUMBER", { "3", "4" } } },
      "t|ar|al|c|g|2020|3",
      { { "TRACKNUMBER", { "4" } } } },
    { "keys without values count as absent",
      { { "TITLE", {} }, { "ARTIST", { "ar" } } }, "|ar||||0|0", {} },
    { "negative or trailing-space numbers are not stored",
      { { "DATE", { "-5" } }, { "TRACKNUMBER", { "2 " } } }, "|||||0|0",
      { { "DATE", { "-5" } }, { "TRACKNUMBER", { "2 " } } } },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FieldTag tag;
    // Old values in all the fields prove that a property absent from the input clears its field
    // instead of leaving it alone.
    fill(tag, "old", 1, 2);
    const PropertyMap rest = tag.setProperties(makeMap(c.input));
    EXPECT_EQ(fields(tag), c.fields);
    EXPECT_EQ(rest, makeMap(c.rest));
  }
}

TEST(Tag, SetPropertiesReturnsNoUnsupportedData)
{
  PropertyMap input = makeMap({ { "TITLE", { "a" } } });
  input.unsupportedData().append("APIC");
  FieldTag tag;
  // The title was stored, so nothing remains to be returned, and the caller's own map keeps its
  // unsupported entry.
  EXPECT_EQ(tag.setProperties(input), PropertyMap());
  EXPECT_EQ(input.unsupportedData().size(), 1u);
}

TEST(Tag, Duplicate)
{
  FieldTag source;
  fill(source, "src", 2000, 5);

  // Title and track are set and the year is 0, so copying without overwriting has both filled and
  // unfilled fields to meet.
  FieldTag partial("keep", 0, 9);
  partial.setGenre("own genre");

  FieldTag overwritten("keep", 0, 9);

  // With false only unset fields are copied: the year goes from 0 to 2000, while "keep", "own
  // genre" and track 9 stay.
  Tag::duplicate(&source, &partial, false);
  EXPECT_EQ(fields(partial), "keep|src-artist|src-album|src-comment|own genre|2000|9");

  Tag::duplicate(&source, &overwritten, true);
  EXPECT_EQ(fields(overwritten), fields(source));

  // A null source or target makes the call do nothing, even with overwriting asked for.
  Tag::duplicate(nullptr, &overwritten, true);
  Tag::duplicate(&source, nullptr, true);
  EXPECT_EQ(fields(overwritten), fields(source));
}

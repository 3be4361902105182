/*
 * Exercises the ASF tag purely in memory; no file is opened. The tests write through one side of
 * the tag and read through another: attributes added by name come back from accessors such as
 * track() and album(), and setters are judged by the attribute lists they leave behind. The later
 * tests turn a filled tag into a PropertyMap and a PropertyMap into tag content, including entries
 * that have no counterpart on the other side. Tags are local to their tests, so the tests can run
 * in any order.
 */
#include "mireth/asf/asftag.h"

#include <gtest/gtest.h>

using namespace Mireth;

namespace {

String s(const char *text)
{
  return String(text, String::Latin1);
}

StringList list(std::initializer_list<const char *> values)
{
  StringList l;
  for(const char *v : values)
    l.append(s(v));
  return l;
}

} // namespace

TEST(AsfTag, TrackYearAlbumAndGenreComeFromAttributes)
{
  const struct {
    const char *name;
    ASF::Attribute value;
    unsigned track;
  } cases[] = {
    { "WM/TrackNumber", ASF::Attribute(s("7")), 7 },
    { "WM/TrackNumber", ASF::Attribute(7u), 7 },
    { "WM/TrackNumber", ASF::Attribute(s("-3")), 0 },
    { "WM/Track", ASF::Attribute(6u), 6 },
  };
  // A fresh tag per case keeps the names apart, so the 6 can only come from WM/Track. The text
  // "-3" has to read as 0 because the track is unsigned.
  for(const auto &c : cases) {
    ASF::Tag tag;
    tag.setAttribute(s(c.name), c.value);
    EXPECT_EQ(tag.track(), c.track) << c.name;
  }

  ASF::Tag tag;
  EXPECT_EQ(tag.track(), 0u);
  EXPECT_EQ(tag.year(), 0u);
  EXPECT_TRUE(tag.album().isEmpty());
  tag.addAttribute("WM/AlbumTitle", ASF::Attribute(s("first")));
  tag.addAttribute("WM/AlbumTitle", ASF::Attribute(s("second")));
  tag.addAttribute("WM/Year", ASF::Attribute(s("1999")));
  tag.addAttribute("WM/Genre", ASF::Attribute(s("Jazz")));
  EXPECT_EQ(tag.album(), "first");
  EXPECT_EQ(tag.year(), 1999u);
  EXPECT_EQ(tag.genre(), "Jazz");

  // The setter replaces the whole list, so the two albums added above become one. Year 0 below is
  // stored as the text "0"; it does not remove the attribute.
  tag.setAlbum(s("only"));
  EXPECT_EQ(tag.attribute("WM/AlbumTitle").size(), 1u);
  tag.setYear(0);
  tag.setTrack(12);
  EXPECT_EQ(tag.attribute("WM/Year").front().toString(), "0");
  EXPECT_EQ(tag.attribute("WM/TrackNumber").front().toString(), "12");
  EXPECT_EQ(tag.attribute("WM/TrackNumber").front().type(), ASF::Attribute::UnicodeType);
}

TEST(AsfTag, AttributeOfAnAbsentNameLeavesTheMapAlone)
{
  ASF::Tag tag;
  // The lookup must not insert an empty list under "X", or contains() and the map would show it
  // afterwards.
  EXPECT_TRUE(tag.attribute("X").isEmpty());
  EXPECT_FALSE(tag.contains("X"));
  EXPECT_TRUE(tag.attributeListMap().isEmpty());
  EXPECT_TRUE(tag.isEmpty());

  tag.setRating(s("3"));
  EXPECT_FALSE(tag.isEmpty());
  // The rating is emptied first, so that attribute X alone decides whether the tag counts as
  // empty.
  tag.setRating(String());
  tag.addAttribute("X", ASF::Attribute(1u));
  EXPECT_FALSE(tag.isEmpty());
  tag.removeItem("X");
  EXPECT_TRUE(tag.isEmpty());
}

TEST(AsfTag, PropertiesMapFieldsAndKnownAttributes)
{
  ASF::Tag tag;
  tag.setTitle(s("T"));
  tag.setCopyright(s("C"));
  tag.setRating(s("R"));
  tag.addAttribute("WM/TrackNumber", ASF::Attribute(5u));
  tag.addAttribute("WM/BeatsPerMinute", ASF::Attribute(120u));
  tag.addAttribute("WM/Genre", ASF::Attribute(s("Jazz")));
  tag.addAttribute("WM/Genre", ASF::Attribute(s("Blues")));
  tag.addAttribute("MusicBrainz/Track Id", ASF::Attribute(s("id")));
  tag.addAttribute("Test/Unknown", ASF::Attribute(s("u")));
  tag.addAttribute("WM/Picture", ASF::Attribute(ASF::Picture()));

  const PropertyMap map = tag.properties();
  EXPECT_EQ(map["TITLE"], list({ "T" }));
  EXPECT_EQ(map["COPYRIGHT"], list({ "C" }));
  EXPECT_EQ(map["TRACKNUMBER"], list({ "5" }));
  EXPECT_EQ(map["BPM"], list({ "120" }));
  EXPECT_EQ(map["GENRE"], list({ "Jazz", "Blues" }));
  EXPECT_EQ(map["MUSICBRAINZ_TRACKID"], list({ "id" }));
  EXPECT_FALSE(map.contains("ARTIST"));
  // The six keys are those checked above: both genres share one key, and the rating shows up
  // neither here nor among the unsupported names.
  EXPECT_EQ(map.size(), 6u);
  EXPECT_EQ(map.unsupportedData(), list({ "Test/Unknown", "WM/Picture" }));

  tag.removeUnsupportedProperties(map.unsupportedData());
  EXPECT_FALSE(tag.contains("Test/Unknown"));
  EXPECT_FALSE(tag.contains("WM/Picture"));
  EXPECT_TRUE(tag.contains("WM/Genre"));
}

TEST(AsfTag, SetPropertiesStoresWhatItCanAndReturnsTheRest)
{
  ASF::Tag tag;
  tag.setArtist(s("old artist"));
  tag.setComment(s("old comment"));
  tag.addAttribute("WM/Composer", ASF::Attribute(s("old composer")));
  tag.addAttribute("Test/Unknown", ASF::Attribute(s("kept")));

  PropertyMap map;
  // A field that holds one string gets the values joined with a space, giving "a b", while
  // ALBUMARTIST keeps "x" and "y" as two attributes.
  map.insert("TITLE", list({ "a", "b" }));
  map.insert("COMMENT", StringList());
  map.insert("DATE", list({ "2001" }));
  map.insert("ALBUMARTIST", list({ "x", "y" }));
  map.insert("NOSUCHKEY", list({ "z" }));

  // Known names that the map lacks, such as the artist and the composer, are cleared just like
  // COMMENT with its empty list. Test/Unknown stays because it has no property key.
  const PropertyMap ignored = tag.setProperties(map);
  EXPECT_EQ(tag.title(), "a b");
  EXPECT_TRUE(tag.artist().isEmpty());
  EXPECT_TRUE(tag.comment().isEmpty());
  EXPECT_FALSE(tag.contains("WM/Composer"));
  EXPECT_TRUE(tag.contains("Test/Unknown"));
  EXPECT_EQ(tag.year(), 2001u);
  ASSERT_EQ(tag.attribute("WM/AlbumArtist").size(), 2u);
  EXPECT_EQ(tag.attribute("WM/AlbumArtist").back().toString(), "y");
  EXPECT_EQ(ignored.size(), 1u);
  EXPECT_EQ(ignored["NOSUCHKEY"], list({ "z" }));
}

/*
 * Checks how APE tags are read, located, changed and rendered, mostly by building raw bytes with
 * the apebytes.h helpers and comparing them with what APE::Tag makes of them. Reading tests pass
 * the bytes to readTag, which points the tag at the last 32 bytes, and then compare its keys,
 * properties or rendered form. Tests of changes start from an empty tag and look at its item map,
 * which is keyed by upper-cased names. Order matters where a tag was read from bytes: asking for
 * the item map changes how later answers are produced, so some checks run both before and after
 * that call.
 */
#include "mireth/ape/apetag.h"

#include <gtest/gtest.h>

#include "ape/apebytes.h"
#include "framework/testfile.h"
#include "mireth/ape/apefooter.h"
#include "mireth/ape/apetaglocation_p.h"

using namespace Mireth;
using namespace MirethTest;

namespace {

// The tag read from data whose footer is the last 32 bytes.
std::unique_ptr<APE::Tag> readTag(const std::string &data)
{
  // The file is gone once this function returns, so the callers' checks rest on what the tag's
  // constructor took from it.
  MemoryFile file(bytes(data));
  // The cast keeps the subtraction signed: the 20 bytes of the "footer cut short" case give -12, a
  // position before the file, instead of a huge unsigned number.
  return std::make_unique<APE::Tag>(&file, static_cast<long>(data.size()) - 32);
}

// Lists the keys in map order, which is sorted and not the order of storage. The call to
// itemListMap() also makes a tag that was read from bytes build its items.
StringList keys(const APE::Tag &tag)
{
  StringList list;
  for(const auto &entry : tag.itemListMap())
    list.append(entry.first);
  return list;
}

} // namespace

// Rendering writes the items sorted by key, so ARTIST comes first although the title was set
// first. The items take 21 + 19 = 40 bytes, the stored tag size is 72 because it counts the footer
// but not the header, and the complete tag is 104 bytes.
TEST(APETag, RenderRoundTrip)
{
  APE::Tag tag;
  tag.setTitle("Title");
  tag.setArtist("Artist");
  const ByteVector data = tag.render();

  const std::string items = apeItem("ARTIST", "Artist") + apeItem("TITLE", "Title");
  EXPECT_EQ(data, bytes(apeTag({ apeItem("ARTIST", "Artist"), apeItem("TITLE", "Title") })));
  EXPECT_EQ(data.size(), 32 + items.size() + 32);
  EXPECT_EQ(tag.footer()->completeTagSize(), static_cast<long>(data.size()));

  // Five bytes in front make sure positions are counted from the footer and not from the start of
  // the file: with 109 bytes the footer is at 77, the items at 37 and the header at 5.
  const auto read = readTag(std::string("audio") + std::string(data.data(), data.size()));
  EXPECT_EQ(read->title(), "Title");
  EXPECT_EQ(read->artist(), "Artist");
  EXPECT_TRUE(read->footer()->headerPresent());
  EXPECT_EQ(read->footer()->version(), 2000u);
  EXPECT_EQ(read->render(), data);
}

// Reading keeps what comes before the damage. The item count is an upper limit, so 5 for two items
// gives two and 1 gives the first. A value that runs past the item area ends the reading, while an
// invalid key skips just its own item. A header counts as present when it is really there: with 40
// filler bytes in front of the items, or nothing at all, the footer's flag alone is not enough.
TEST(APETag, ReadsDamagedTags)
{
  const std::string title = apeItem("Title", "T");
  const std::string artist = apeItem("Artist", "A");
  const struct {
    const char *name;
    std::string data;
    StringList keys;
    bool headerPresent;
  } cases[] = {
    { "count larger than the items", apeTag({ title, artist }, true, 5), { "ARTIST", "TITLE" },
      true },
    { "count smaller than the items", apeTag({ artist, title }, true, 1), { "ARTIST" }, true },
    { "later duplicate key wins", apeTag({ title, apeItem("TITLE", "U") }), { "TITLE" }, true },
    { "item value past the tag area", apeTag({ artist, apeItem("Title", "T", 0, 2) }),
      { "ARTIST" }, true },
    { "value length at the top of the range",
      apeTag({ artist, apeItem("Title", "T", 0, 0xFFFFFFFF) }), { "ARTIST" }, true },
    { "invalid keys skipped",
      apeTag({ apeItem("T", "x"), apeItem("ID3", "x"), apeItem("K\x7f", "x"), artist }),
      { "ARTIST" }, true },
    { "footer only", apeTag({ title }, false), { "TITLE" }, false },
    { "header flag without a header", std::string(40, 'x') + title +
      apeBlock(static_cast<unsigned>(title.size() + 32), 1, apeHasHeader), { "TITLE" }, false },
    { "header flag at the start of the file", title +
      apeBlock(static_cast<unsigned>(title.size() + 32), 1, apeHasHeader), { "TITLE" }, false },
    { "tag size larger than the file", apeTag({ title }, true, -1, 100000), {}, true },
    { "tag size of the footer alone", apeTag({}, false, 1, 32), {}, false },
    { "footer alone with a header flag but no header", std::string(40, 'x') +
      apeBlock(32, 0, apeHasHeader), {}, false },
    { "no items", apeTag({ title }, true, 0), {}, true },
    { "footer cut short", apeTag({ title }).substr(0, 20), {}, false },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto tag = readTag(c.data);
    EXPECT_EQ(keys(*tag), c.keys);
    EXPECT_EQ(tag->footer()->headerPresent(), c.headerPresent);
  }

  // A tag size that reaches before the start of the file: no items, and the tag
  // location check refuses it.
  const std::string tooBig = apeTag({ title }, false, 1, 0xFFFFFFF0);
  // The title item is 15 bytes, so the footer starts at 256 + 15 = 271 and ends at 303. The
  // claimed size is close to the top of 32 bits: computed in that width, 303 - 0xFFFFFFF0 would
  // wrap to 319, a start that looks like a valid positive offset.
  MemoryFile file(bytes(std::string(0x100, 'x') + tooBig));
  const APE::Tag tag(&file, 0x100 + static_cast<long>(title.size()));
  EXPECT_TRUE(tag.isEmpty());
}

// Keys of common and of other spellings: the map holds them upper-cased, each item keeps
// its key as stored.
TEST(APETag, ItemsKeepTheirStoredKeys)
{
  const auto tag = readTag(apeTag({ apeItem("Title", "T"), apeItem("ARTIST", "A"),
                                    apeItem("Custom key", "C"), apeItem("Year", "2001") }));
  // Upper-casing happens in the map key alone; the loop below checks that key() still returns the
  // stored spelling, which a later save needs to leave untouched items as they were.
  EXPECT_EQ(keys(*tag), StringList({ "ARTIST", "CUSTOM KEY", "TITLE", "YEAR" }));
  const struct {
    const char *mapKey;
    const char *storedKey;
  } cases[] = {
    { "TITLE", "Title" }, { "ARTIST", "ARTIST" }, { "CUSTOM KEY", "Custom key" }, { "YEAR", "Year" },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.mapKey);
    const auto it = tag->itemListMap().find(c.mapKey);
    ASSERT_NE(it, tag->itemListMap().end());
    EXPECT_EQ(it->second.key(), c.storedKey);
  }
  const PropertyMap properties = tag->properties();
  EXPECT_EQ(properties["TITLE"], StringList("T"));
  // The item is named Year, but the property map calls it DATE; year() reads the same item.
  EXPECT_EQ(properties["DATE"], StringList("2001"));
  EXPECT_EQ(properties["CUSTOM KEY"], StringList("C"));
  EXPECT_EQ(tag->year(), 2001u);
}

// findTag must refuse a tag that starts before dataStart, since those bytes belong to the front
// tags. With the tag at 100, a dataStart of 100 is accepted and 101 is refused. Sizes below the 32
// bytes of the footer are refused too; a size of 0 with the header flag is the tricky one, because
// adding 32 for the header would make it look like a footer alone.
TEST(APETag, LocationCheck)
{
  const std::string title = apeItem("Title", "T");
  const std::string tag = apeTag({ title });
  const long tagLength = static_cast<long>(tag.size());
  const struct {
    const char *name;
    std::string data;
    long dataStart;
    long location;
  } cases[] = {
    { "tag behind the audio", std::string(100, 'x') + tag, 10, 100 },
    { "tag right behind the front tags", std::string(100, 'x') + tag, 100, 100 },
    { "tag reaching into the front tags", std::string(100, 'x') + tag, 101, -1 },
    { "tag at the start", tag, 0, 0 },
    { "size reaching before the start", apeTag({ title }, false, 1, 5000), 0, -1 },
    { "size below the footer", apeTag({}, false, 0, 16), 0, -1 },
    { "size zero with a header flag", std::string(64, 'x') + apeBlock(0, 0, apeHasHeader), 0, -1 },
    { "no footer", std::string(200, 'x'), 0, -1 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFile file(bytes(c.data));
    // The 7s are values no case expects, so a refusal passes only if findTag itself sets the
    // location to -1 and the size to 0.
    long location = 7, size = 7;
    // findTag hands back a new tag that the caller owns, or null when it finds none.
    std::unique_ptr<APE::Tag> found(APE::findTag(&file, -1, c.dataStart, location, size));
    EXPECT_EQ(location, c.location);
    EXPECT_EQ(found != nullptr, c.location >= 0);
    EXPECT_EQ(size, c.location >= 0 ? tagLength : 0);
  }

  // An empty tag whose footer claims a header that is not there is the footer alone:
  // taking the header as present would put 32 bytes of audio into the tag.
  {
    MemoryFile file(bytes(std::string(100, 'x') + apeBlock(32, 0, apeHasHeader)));
    long location = -1, size = 0;
    std::unique_ptr<APE::Tag> found(APE::findTag(&file, -1, 0, location, size));
    EXPECT_TRUE(found);
    // Believing the flag would give location 68 and size 64 instead.
    EXPECT_EQ(location, 100);
    EXPECT_EQ(size, 32);
  }

  // Before an ID3v1 tag.
  const std::string id3v1 = "TAG" + std::string(125, '\0');
  // The second argument of findTag is the position of the ID3v1 tag, or -1 for none, in which case
  // the footer is expected at the end of the file. Here it is 50 + 79 = 129, so the footer is at
  // 97.
  MemoryFile file(bytes(std::string(50, 'x') + tag + id3v1));
  long location = -1, size = 0;
  std::unique_ptr<APE::Tag> found(
    APE::findTag(&file, 50 + tagLength, 0, location, size));
  ASSERT_TRUE(found);
  EXPECT_EQ(location, 50);
  EXPECT_EQ(found->title(), "T");
}

// A key needs 2 to 255 characters from the printable ASCII range and must not be one of the
// reserved words ID3, TAG, OggS and MP+ in any case. The edges are covered on both sides where the
// length is long: 255 is stored, 256 is not.
TEST(APETag, SetItemChecksKeys)
{
  const struct {
    String key;
    bool stored;
  } cases[] = {
    { "Title", true }, { "id3", false }, { "Tag", false }, { "oggS", false }, { "mp+", false },
    { "X", false }, { String(std::string(255, 'k')), true }, { String(std::string(256, 'k')), false },
    { String(L"K\x00e9y", String::UTF16BE), false }, { "Key\x7f", false }, { "Key With Space", true },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.key.to8Bit(true));
    APE::Tag tag;
    tag.setItem(c.key, APE::Item(c.key, "v"));
    // A refused key leaves the map as it was, without any error, so code that must know has to ask
    // checkKey(), which makes the same decision.
    EXPECT_EQ(tag.itemListMap().size(), c.stored ? 1u : 0u);
    EXPECT_EQ(APE::Tag::checkKey(c.key), c.stored);
  }
}

TEST(APETag, BasicFieldsAndValues)
{
  APE::Tag tag;
  tag.setItem("Title", APE::Item("Title", StringList({ "a", "b" })));
  // Several values are joined with a space for the basic fields; the item itself still holds them
  // apart.
  EXPECT_EQ(tag.title(), "a b");
  EXPECT_EQ(tag.itemListMap().begin()->second.key(), "Title");
  // Setting an empty text removes the item rather than storing an empty one, and setYear(0) below
  // does the same.
  tag.setTitle("");
  EXPECT_TRUE(tag.isEmpty());

  tag.setYear(2001);
  tag.setTrack(7);
  EXPECT_EQ(tag.year(), 2001u);
  EXPECT_EQ(tag.track(), 7u);
  tag.setYear(0);
  EXPECT_FALSE(tag.itemListMap().contains("YEAR"));
  tag.addValue("Track", "-3");
  // A negative number in the text reads as 0 and does not turn into a large unsigned value.
  EXPECT_EQ(tag.track(), 0u);

  tag.addValue("ARTIST", "x");
  // The last argument false appends instead of replacing, and the key finds the item whatever its
  // case. Appending an empty value, as below, adds nothing.
  tag.addValue("artist", "y", false);
  EXPECT_EQ(tag.itemListMap().value("ARTIST").values(), StringList({ "x", "y" }));
  tag.addValue("ARTIST", "", false);
  EXPECT_EQ(tag.itemListMap().value("ARTIST").values().size(), 2u);

  tag.setData("Cover", ByteVector("img"));
  // Text cannot be appended to binary data, so the item becomes a text item holding just the new
  // value.
  tag.addValue("Cover", "text", false);
  EXPECT_EQ(tag.itemListMap().value("COVER").type(), APE::Item::Text);
  EXPECT_EQ(tag.itemListMap().value("COVER").values(), StringList("text"));
  tag.setData("Cover", ByteVector());
  EXPECT_FALSE(tag.itemListMap().contains("COVER"));
}

TEST(APETag, EmptyItemsAreNeitherWrittenNorCounted)
{
  APE::Tag tag;
  tag.setItem("Empty", APE::Item("Empty", String()));
  tag.setTitle("T");
  const ByteVector data = tag.render();
  EXPECT_EQ(data, bytes(apeTag({ apeItem("TITLE", "T") })));
  // The footer's count is that of the items written. Readers stop at this count, so it has to
  // agree with the bytes in front of the footer.
  EXPECT_EQ(tag.footer()->itemCount(), 1u);
}

// Some item keys have another name as a property, such as ALBUM ARTIST and ALBUMARTIST; the rest
// keep their upper-cased key. Binary items have no text to give, so they appear in
// unsupportedData() and do not count towards the four entries.
TEST(APETag, Properties)
{
  APE::Tag tag;
  tag.addValue("Year", "2001");
  tag.addValue("Album Artist", "AA");
  tag.addValue("MUSICBRAINZ_ALBUMTYPE", "album");
  tag.addValue("Custom", "c");
  tag.setData("Cover Art (Front)", ByteVector("img"));

  const PropertyMap map = tag.properties();
  EXPECT_EQ(map["DATE"], StringList("2001"));
  EXPECT_EQ(map["ALBUMARTIST"], StringList("AA"));
  EXPECT_EQ(map["RELEASETYPE"], StringList("album"));
  EXPECT_EQ(map["CUSTOM"], StringList("c"));
  EXPECT_EQ(map.size(), 4u);
  EXPECT_EQ(map.unsupportedData(), StringList("COVER ART (FRONT)"));

  // The names passed in are the upper-cased ones that unsupportedData() lists, although the item
  // was stored as "Cover Art (Front)".
  tag.removeUnsupportedProperties(map.unsupportedData());
  EXPECT_FALSE(tag.itemListMap().contains("COVER ART (FRONT)"));
}

// A tag as read keeps its items in their bytes until something asks for the items: its
// property map and isEmpty() must be what the item map gives, for items that replace,
// merge with or hide each other.
TEST(APETag, PropertiesAsReadMatchTheItemMap)
{
  // The item type sits in bits 1 and 2 of the flags, hence the shifts; bit 0 is the read-only
  // flag, which the case with flags 1 sets without changing the type.
  const unsigned binary = 1 << 1;
  const unsigned locator = 2 << 1;
  // Merged values follow the order of the item keys, not of the bytes: TRACK sorts before
  // TRACKNUMBER, so the result is 1, 2 although 2 is stored first. In the case with count 2, the
  // invalid key B uses up one of the two, Bb the other, and Cc is not read. An item with an empty
  // value still gives a property, with an empty list, so such a tag is not empty.
  const struct {
    const char *name;
    std::string data;
    std::vector<std::pair<const char *, StringList>> entries;
    StringList unsupported;
  } cases[] = {
    { "converted key merged with its property key, in key order",
      apeTag({ apeItem("TRACKNUMBER", "2"), apeItem("Track", "1"), apeItem("date", "d"),
               apeItem("YEAR", "y") }),
      { { "DATE", StringList({ "d", "y" }) }, { "TRACKNUMBER", StringList({ "1", "2" }) } }, {} },
    { "later item of the same key in another case wins",
      apeTag({ apeItem("Title", "a"), apeItem("TITLE", "b"), apeItem("title", "c") }),
      { { "TITLE", StringList("c") } }, {} },
    { "text replaced by a later binary item",
      apeTag({ apeItem("Artist", "x"), apeItem("ARTIST", "img", binary) }), {},
      StringList("ARTIST") },
    { "binary replaced by a later text item",
      apeTag({ apeItem("Cover Art (Front)", "img", binary), apeItem("COVER ART (FRONT)", "t") }),
      { { "COVER ART (FRONT)", StringList("t") } }, {} },
    { "binary, locator and type 3 items are unsupported",
      apeTag({ apeItem("Zed", "z", 3 << 1), apeItem("Link", "l", locator),
               apeItem("Cover Art (Back)", "b", binary), apeItem("Album", "al") }),
      { { "ALBUM", StringList("al") } }, StringList({ "COVER ART (BACK)", "LINK", "ZED" }) },
    { "values split at single zeros, a final zero adds none",
      apeTag({ apeItem("Genre", std::string("A\0\0B\0", 5)), apeItem("Custom key", "\xc3\xa9") }),
      { { "CUSTOM KEY", StringList(String("\xc3\xa9", String::UTF8)) },
        { "GENRE", StringList({ "A", "", "B" }) } }, {} },
    { "read-only flag and an empty value",
      apeTag({ apeItem("Comment", "", 1), apeItem("Mixartist", "m") }),
      { { "COMMENT", StringList() }, { "REMIXER", StringList("m") } }, {} },
    { "keys in lower and mixed case, common and not",
      apeTag({ apeItem("title", "t"), apeItem("aLbUm", "a"), apeItem("track", "1"),
               apeItem("album artist", "aa"), apeItem("musicbrainz_albumstatus", "s"),
               apeItem("cover art (front)", "img", binary), apeItem("mixartist", "m"),
               apeItem("unknown key", "u"), apeItem("DATE", "d") }),
      { { "ALBUM", StringList("a") }, { "ALBUMARTIST", StringList("aa") }, { "DATE", StringList("d") },
        { "RELEASESTATUS", StringList("s") }, { "REMIXER", StringList("m") },
        { "TITLE", StringList("t") }, { "TRACKNUMBER", StringList("1") },
        { "UNKNOWN KEY", StringList("u") } },
      StringList("COVER ART (FRONT)") },
    { "invalid keys only", apeTag({ apeItem("T", "x"), apeItem("oggS", "x"), apeItem("K\x7f", "x") }),
      {}, {} },
    { "count smaller than the items", apeTag({ apeItem("B", "x"), apeItem("Bb", "b"),
                                                apeItem("Cc", "c") }, true, 2),
      { { "BB", StringList("b") } }, {} },
    { "damaged value ends the items", apeTag({ apeItem("Aa", "a"), apeItem("Bb", "b", 0, 99),
                                               apeItem("Cc", "c") }),
      { { "AA", StringList("a") } }, {} },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    PropertyMap expected;
    for(const auto &entry : c.entries)
      expected.insert(entry.first, entry.second);
    expected.unsupportedData() = c.unsupported;

    // isEmpty() and properties() have to be asked before itemListMap(), or the answers taken
    // straight from the bytes would go untested.
    const auto asRead = readTag(c.data);
    EXPECT_EQ(asRead->isEmpty(), c.entries.empty() && c.unsupported.isEmpty());
    EXPECT_EQ(asRead->properties(), expected);
    // The same once the item map is made.
    EXPECT_EQ(asRead->itemListMap().isEmpty(), asRead->isEmpty());
    EXPECT_EQ(asRead->properties(), expected);

    // A second tag takes the other order, items first, so that both ways are compared on the same
    // data, down to the rendered bytes.
    const auto itemsFirst = readTag(c.data);
    itemsFirst->itemListMap();
    EXPECT_EQ(itemsFirst->properties(), expected);
    EXPECT_EQ(itemsFirst->isEmpty(), asRead->isEmpty());
    EXPECT_EQ(itemsFirst->render(), asRead->render());
  }

  // Changes after the property map was read from the bytes keep the items read.
  const std::string data = apeTag({ apeItem("Title", "T"), apeItem("Artist", "A") });
  const auto tag = readTag(data);
  EXPECT_EQ(tag->properties()["ARTIST"], StringList("A"));
  // The first change has to bring all items read into the map; otherwise Artist, seen so far only
  // through the properties, would be lost on the next render.
  tag->setTitle("U");
  EXPECT_EQ(keys(*tag), StringList({ "ARTIST", "TITLE" }));
  EXPECT_EQ(tag->itemListMap().find("ARTIST")->second.key(), "Artist");
  EXPECT_EQ(tag->title(), "U");
}

// setProperties replaces the text items as a whole. TRACK and TRACKNUMBER both lead to the TRACK
// item, so their values are merged to 1, 2, and DATE is stored as YEAR. GONE is dropped because
// the map does not name it, the binary cover stays, and the entry with the unusable key ID3 is
// returned to the caller.
TEST(APETag, SetProperties)
{
  APE::Tag tag;
  tag.addValue("Title", "old");
  tag.addValue("Gone", "g");
  tag.setData("Cover Art (Front)", ByteVector("img"));

  PropertyMap map;
  map.insert("TRACK", StringList("1"));
  map.insert("TRACKNUMBER", StringList("2"));
  map.insert("TITLE", StringList({ "new", "newer" }));
  map.insert("ID3", StringList("bad"));
  map.insert("DATE", StringList("1999"));
  const PropertyMap rejected = tag.setProperties(map);

  EXPECT_EQ(rejected.size(), 1u);
  EXPECT_EQ(rejected["ID3"], StringList("bad"));
  EXPECT_EQ(tag.itemListMap().value("TRACK").values(), StringList({ "1", "2" }));
  EXPECT_EQ(tag.itemListMap().value("TITLE").values(), StringList({ "new", "newer" }));
  EXPECT_EQ(tag.itemListMap().value("YEAR").values(), StringList("1999"));
  EXPECT_FALSE(tag.itemListMap().contains("GONE"));
  EXPECT_TRUE(tag.itemListMap().contains("COVER ART (FRONT)"));

  // An empty map therefore clears the text items and leaves the binary one, with nothing rejected.
  EXPECT_TRUE(tag.setProperties(PropertyMap()).isEmpty());
  EXPECT_EQ(keys(tag), StringList("COVER ART (FRONT)"));
}

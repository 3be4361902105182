/*
 * Exercises how an MP4 tag turns the atoms of an item list into named items and a property map,
 * and how it writes them back. Reading tests assemble an item list from small byte builders, wrap
 * it in a complete file image through withIlst, open that and compare what the tag reports with a
 * one-line text. Saving tests parse the saved bytes in a second Opened, so the result cannot come
 * from values still held by the first tag. The rest work on an MP4::Tag that has no file. Asking
 * for properties before or after the item map are two separate cases, so the order of those calls
 * is part of what is tested.
 */
#include "mireth/framework/bytevectorstream.h"
#include "mireth/id3/v1/id3v1genres.h"
#include "mireth/mp4/mp4file.h"
#include "mireth/mp4/mp4tag.h"
#include "mp4/mp4builders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Mireth;
using namespace MP4Test;

namespace {

// The literal is split after \xa9 because a hex escape takes in as many hex digits as follow. In
// "\xa9ART" or "\xa9alb" the next letter would become part of the escape.
const ByteVector nam("\xa9" "nam");
const ByteVector art("\xa9" "ART");
const ByteVector alb("\xa9" "alb");

// Wraps the value in a data atom of type 1, the type that marks text, inside an item atom called
// name. The value is a C string, so it cannot carry a zero byte.
ByteVector text(const ByteVector &name, const char *value)
{
  return atom(name, data(1, ByteVector(value)));
}

// Puts an item list into an otherwise default layout. An empty ilst is accepted too, as the
// rendering test does to start without items.
ByteVector withIlst(const ByteVector &ilst, bool moovFirst = true)
{
  Layout l;
  l.ilst = ilst;
  l.moovFirst = moovFirst;
  return buildFile(l).bytes;
}

// The properties of a file with the item list `ilst`. They are listed before anything
// else is asked of the tag, and again once the item map was asked for: both must agree.
std::string propertiesOf(const ByteVector &ilst)
{
  Opened f(withIlst(ilst));
  // EXPECT rather than ASSERT, because a fatal gtest assertion needs a function returning void and
  // this one returns a string.
  EXPECT_TRUE(f.file.isValid());
  MP4::Tag *tag = f.file.tag();
  // Without a tag the text "invalid" goes back to the caller, whose comparison then fails with the
  // case name instead of this function dereferencing null.
  if(!tag)
    return "invalid";
  const std::string first = show(tag->properties());
  // Called for its effect alone; the result is dropped. It must stay between the two listings,
  // otherwise both would be taken in the same state.
  tag->itemMap();
  EXPECT_EQ(show(tag->properties()), first);
  return first;
}

} // namespace

TEST(MP4Tag, ReadsItemsByKind)
{
  // The number in a gnre atom counts from one while ID3v1::genre counts from zero, so the stored
  // 17 below stands for index 16. Number 0 therefore names no genre.
  const std::string genre17 = ID3v1::genre(16).to8Bit(true);
  struct Case {
    const char *what;
    ByteVector ilst;
    std::string expected;
  };
  // Expected texts are ordered by key and not by position in the file: trkn precedes disk in the
  // "pairs" case, yet DISCNUMBER comes first. That case also shows a disk value of six bytes, with
  // the total left at 0 and so not printed. The short data atom is 12 bytes, an 8-byte header plus
  // u32(1), which stops the walk after "A" and leaves the valid "B" behind it unread. The clipped
  // atom claims 100 bytes but has just 19, so its value is the 3 bytes present.
  const Case cases[] = {
    {"first of two equal names wins", text(nam, "One") + text(nam, "Two"), "TITLE=One;"},
    {"text needs type 1", atom(nam, data(0, ByteVector("x"))), ""},
    {"purl takes any type", atom("purl", data(0, ByteVector("http://x"))), "PODCASTURL=http://x;"},
    {"several data atoms", atom(art, data(1, ByteVector("A")) + data(1, ByteVector("B"))), "ARTIST=A|B;"},
    {"a data atom under 16 bytes ends the walk",
     atom(art, data(1, ByteVector("A")) + atom("data", u32(1)) + data(1, ByteVector("B"))), "ARTIST=A;"},
    {"a value running past the item is clipped", atom(alb, u32(100) + ByteVector("data") + u32(1) + u32(0) +
                                                         ByteVector("xyz")), "ALBUM=xyz;"},
    {"pairs", atom("trkn", data(0, zeros(2) + ByteVector::fromShort(3, true) +
                                      ByteVector::fromShort(12, true) + zeros(2))) +
                  atom("disk", data(0, zeros(2) + ByteVector::fromShort(1, true) + zeros(2))),
     "DISCNUMBER=1;TRACKNUMBER=3/12;"},
    {"numbers and flags", atom("cpil", data(21, ByteVector(1, '\1'))) +
                              atom("tmpo", data(21, ByteVector::fromShort(120, true))) +
                              atom("tves", data(21, u32(7))) + atom("pgap", data(21, ByteVector())),
     "BPM=120;COMPILATION=1;GAPLESSPLAYBACK=0;TVEPISODE=7;"},
    {"gnre becomes a genre name", atom("gnre", data(0, ByteVector::fromShort(17, true))),
     "GENRE=" + genre17 + ";"},
    {"gnre 0 is nothing", atom("gnre", data(0, ByteVector::fromShort(0, true))), ""},
    {"freeform with text and binary values is text",
     freeform("com.apple.iTunes", "LABEL", data(1, ByteVector("L1")) + data(0, ByteVector("L2"))),
     "LABEL=L1|L2;"},
    {"freeform without data is nothing", freeform("com.apple.iTunes", "LABEL", ByteVector()), ""},
    {"unmapped items are listed", text("abcd", "x") + atom("covr", data(13, ByteVector("\xff\xd8"))),
     "unsupported=abcd|covr"},
    {"items of a kind without a property key are listed by name",
     atom("stik", data(21, ByteVector(1, '\1'))) + atom("cnID", data(21, u32(5))) +
       atom("hdvd", data(21, ByteVector(1, '\1'))) + atom("rate", data(1, ByteVector("5"))) +
       atom("plID", data(21, u64(7))) + atom("akIE", data(1, ByteVector("x"))),
     "unsupported=akIE|cnID|hdvd|plID|rate|stik"},
    {"freeform names next to known ones keep their own text",
     freeform("com.apple.iTunes", "LABE", data(1, ByteVector("x"))) +
       freeform("com.apple.iTunes", "LABELS", data(1, ByteVector("x"))) +
       freeform("com.apple.iTunes\xc3\xa9", "LABEL", data(1, ByteVector("x"))),
     "unsupported=----:com.apple.iTunes:LABE|----:com.apple.iTunes:LABELS|----:com.apple.iTunes\xc3\xa9:LABEL"},
  };
  for(const Case &c : cases)
    EXPECT_EQ(propertiesOf(c.ilst), c.expected) << c.what;
}

TEST(MP4Tag, ReadsCoversAndBinaryFreeform)
{
  // Of the four data atoms the one with type 1 is no picture and is skipped, which leaves three
  // covers in file order. Type 0 is kept, with format value 0. The blob needs its explicit length
  // of 2, since its first byte is zero and would end a C string.
  Opened f(withIlst(atom("covr", data(13, ByteVector("jpeg")) + data(1, ByteVector("skip")) +
                                     data(14, ByteVector("png")) + data(0, ByteVector("raw"))) +
                    freeform("org.example", "blob", data(0, ByteVector("\x00\x01", 2)))));
  MP4::Tag *tag = f.file.tag();
  ASSERT_TRUE(tag);
  const MP4::CoverArtList covers = tag->item("covr").toCoverArtList();
  // Fatal, because the lines below index the list up to 2.
  ASSERT_EQ(covers.size(), 3u);
  EXPECT_EQ(covers[0].format(), MP4::CoverArt::JPEG);
  EXPECT_EQ(covers[0].data(), ByteVector("jpeg"));
  EXPECT_EQ(covers[1].format(), MP4::CoverArt::PNG);
  EXPECT_EQ(static_cast<unsigned>(covers[2].format()), 0u);

  const MP4::Item blob = tag->item("----:org.example:blob");
  ASSERT_TRUE(blob.isValid());
  EXPECT_EQ(blob.atomDataType(), MP4::TypeImplicit);
  ASSERT_EQ(blob.toByteVectorList().size(), 1u);
  EXPECT_EQ(blob.toByteVectorList().front(), ByteVector("\x00\x01", 2));

  // The lookup comes before contains() on purpose: asking for an absent item yields an invalid one
  // and must not leave an entry behind.
  EXPECT_FALSE(tag->item("xyz").isValid());
  EXPECT_FALSE(tag->contains("xyz"));
}

TEST(MP4Tag, BasicFields)
{
  MP4::Tag tag;
  EXPECT_TRUE(tag.isEmpty());
  tag.setTitle("T");
  tag.setArtist("A");
  tag.setYear(2001);
  tag.setTrack(7);
  EXPECT_EQ(tag.title(), "T");
  EXPECT_EQ(tag.year(), 2001u);
  EXPECT_EQ(tag.track(), 7u);
  // setTrack stores a number and total pair with the total at 0, which is why the property reads
  // "7" and not "7/0".
  EXPECT_EQ(tag.item("trkn").toIntPair().second, 0);
  EXPECT_EQ(show(tag.properties()), "ARTIST=A;DATE=2001;TITLE=T;TRACKNUMBER=7;");

  // Replaces the single artist with two values. artist() joins them with a comma and a space,
  // whereas the property map keeps them apart.
  tag.setItem("\xa9" "ART", MP4::Item(StringList{"A", "B"}));
  EXPECT_EQ(tag.artist(), "A, B");
  // An empty string or a zero removes the item instead of storing an empty value. If one of the
  // four were merely blanked, isEmpty() below would be false.
  tag.setTitle("");
  tag.setYear(0);
  tag.setTrack(0);
  tag.setArtist("");
  EXPECT_TRUE(tag.isEmpty());
  EXPECT_FALSE(tag.save());   // no file
}

TEST(MP4Tag, SetProperties)
{
  MP4::Tag tag;
  // Present before the call so that its removal can be observed: setProperties replaces the mapped
  // items as a whole and does not merge into them.
  tag.setItem("\xa9" "cmt", MP4::Item(StringList(String("old"))));
  PropertyMap map;
  // Values arrive as text and are converted to the kind of their item: "5/12" becomes the pair 5
  // and 12, and "2" a pair whose total is 0, read back as "2".
  map.insert("TRACKNUMBER", StringList(String("5/12")));
  map.insert("DISCNUMBER", StringList(String("2")));
  map.insert("COMPILATION", StringList(String("1")));
  map.insert("BPM", StringList(String("99")));
  map.insert("TITLE", StringList{"x", "y"});
  map.insert("MUSICBRAINZ_TRACKID", StringList(String("abc")));
  map.insert("NOSUCHKEY", StringList(String("v")));
  map.insert("ARTIST", StringList());

  // The returned map holds what could not be stored. ARTIST with its empty list is not among it:
  // the key is known, there is just nothing to store.
  const PropertyMap rejected = tag.setProperties(map);
  EXPECT_EQ(show(rejected), "NOSUCHKEY=v;");
  EXPECT_FALSE(tag.contains("\xa9" "cmt"));   // not in the map: removed
  EXPECT_FALSE(tag.contains("\xa9" "ART"));   // empty value list: not stored
  EXPECT_EQ(tag.item("trkn").toIntPair().first, 5);
  EXPECT_EQ(tag.item("trkn").toIntPair().second, 12);
  EXPECT_EQ(show(tag.properties()),
            "BPM=99;COMPILATION=1;DISCNUMBER=2;MUSICBRAINZ_TRACKID=abc;TITLE=x|y;TRACKNUMBER=5/12;");

  // Takes the item name, not the property key. The item goes even though it has a key, here
  // MUSICBRAINZ_TRACKID.
  tag.removeUnsupportedProperties(StringList(String("----:com.apple.iTunes:MusicBrainz Track Id")));
  EXPECT_FALSE(tag.contains("----:com.apple.iTunes:MusicBrainz Track Id"));
}

TEST(MP4Tag, RendersItemsByKind)
{
  // An empty item list still gives a tag, so whatever is found after saving was put there by the
  // calls below.
  Opened f(withIlst(ByteVector()));
  MP4::Tag *tag = f.file.tag();
  ASSERT_TRUE(tag);
  tag->setItem("trkn", MP4::Item(5, 12));
  tag->setItem("disk", MP4::Item(1, 2));
  tag->setItem("cpil", MP4::Item(true));
  // 300 is 0x012C and does not fit in one byte, so a writer that kept only the low byte would show
  // up here as 44.
  tag->setItem("tmpo", MP4::Item(300));
  // The argument type selects the kind of item and with it the width written. 4u gives four bytes,
  // the LL value below eight, and the cast to unsigned char one; a bare 9 would be an int.
  tag->setItem("tvsn", MP4::Item(4u));
  tag->setItem("plID", MP4::Item(1234567890123LL));
  tag->setItem("stik", MP4::Item(static_cast<unsigned char>(9)));
  tag->setItem("purl", MP4::Item(StringList(String("u"))));
  tag->setItem("gnre", MP4::Item(StringList(String("g"))));
  // Neither this name nor "----:a:b:c" can be written: an atom type has four characters, and a
  // freeform name has exactly a mean and a name after the prefix. Both are left out while save()
  // still succeeds.
  tag->setItem("abc", MP4::Item(StringList(String("dropped"))));
  tag->setItem("----:a:b:c", MP4::Item(StringList(String("dropped too"))));
  tag->setItem("----:org.example:text", MP4::Item(StringList(String("t"))));
  MP4::Item binary(ByteVectorList{ByteVector("\x01\x02")});
  // A type set by hand must survive the save; it appears as data(7, ...) in the expected bytes and
  // is checked again after reading back.
  binary.setAtomDataType(static_cast<MP4::AtomDataType>(7));
  tag->setItem("----:org.example:bin", binary);
  tag->setItem("covr", MP4::Item(MP4::CoverArtList{MP4::CoverArt(MP4::CoverArt::PNG, ByteVector("p"))}));
  ASSERT_TRUE(f.file.save());

  const ByteVector bytes = f.bytes();
  // Compared as finished atoms, so sizes and type numbers are checked along with values. trkn
  // takes eight bytes, with two zero bytes after the total, while disk stops at six. The lengths
  // are given explicitly because both values contain zero bytes.
  const ByteVector expected[] = {
    atom("trkn", data(0, ByteVector("\0\0\0\x05\0\x0c\0\0", 8))),
    atom("disk", data(0, ByteVector("\0\0\0\x01\0\x02", 6))),
    atom("cpil", data(21, ByteVector(1, '\1'))),
    atom("tmpo", data(21, ByteVector::fromShort(300, true))),
    atom("tvsn", data(21, u32(4))),
    atom("plID", data(21, u64(1234567890123ULL))),
    atom("stik", data(21, ByteVector(1, '\x09'))),
    atom("purl", data(0, ByteVector("u"))),
    atom("gnre", data(1, ByteVector("g"))),
    freeform("org.example", "text", data(1, ByteVector("t"))),
    freeform("org.example", "bin", data(7, ByteVector("\x01\x02"))),
    atom("covr", data(14, ByteVector("p"))),
  };
  // find returns the offset or -1, so any position counts as a match and the order of the items in
  // the file is left open.
  for(const ByteVector &e : expected)
    EXPECT_GE(bytes.find(e), 0) << e.toHex();
  // Covers both dropped items, since "dropped too" starts with the same text.
  EXPECT_EQ(bytes.find("dropped"), -1);

  // Read back, the items are what was set.
  Opened again(bytes);
  MP4::Tag *t = again.file.tag();
  ASSERT_TRUE(t);
  // Fourteen items were set and two of them could not be written, which leaves twelve.
  EXPECT_EQ(t->itemMap().size(), 12u);
  EXPECT_EQ(t->item("plID").toLongLong(), 1234567890123LL);
  EXPECT_EQ(t->item("stik").toByte(), 9);
  EXPECT_EQ(t->item("tmpo").toInt(), 300);
  EXPECT_EQ(t->item("----:org.example:bin").atomDataType(), static_cast<MP4::AtomDataType>(7));
}

// The name of a freeform item read from a file: "----:" + mean + ":" + name, each piece
// decoded as UTF-8 on its own (a piece ends at its first zero byte; one that is not
// UTF-8 reads as nothing), whether or not it is one of the names the tag knows.
TEST(MP4Tag, FreeformNamesReadFromAFile)
{
  const std::string longName(200, 'n');
  struct Case {
    const char *what;
    ByteVector mean;
    ByteVector name;
    std::wstring expected;
  };
  // In the Latin-1 case the byte 0xE9 opens a UTF-8 sequence that never continues, so the mean
  // reads as nothing while the name is still used: "----:" + "" + ":" + "x" gives "----::x". The
  // zero-byte cases pass a length of 5 so that the bytes after the zero reach the file.
  const Case cases[] = {
    {"known", ByteVector("com.apple.iTunes"), ByteVector("MusicBrainz Album Id"),
     L"----:com.apple.iTunes:MusicBrainz Album Id"},
    {"known mean, unknown name", ByteVector("com.apple.iTunes"), ByteVector("iTunSMPB"),
     L"----:com.apple.iTunes:iTunSMPB"},
    {"empty mean and name", ByteVector(""), ByteVector(""), L"----::"},
    {"longer than a line", ByteVector("org.example"), ByteVector(longName.c_str()),
     L"----:org.example:" + std::wstring(200, L'n')},
    {"UTF-8 in the name", ByteVector("org.example"), ByteVector("caf\xc3\xa9"), L"----:org.example:caf\u00e9"},
    {"Latin-1 byte in the mean is not UTF-8", ByteVector("caf\xe9"), ByteVector("x"), L"----::x"},
    {"zero byte ends the name", ByteVector("org.example"), ByteVector("ab\0cd", 5), L"----:org.example:ab"},
    {"zero byte ends the mean", ByteVector("org\0x", 5), ByteVector("cd"), L"----:org:cd"},
  };
  for(const Case &c : cases) {
    // The mean and name atoms each carry four bytes ahead of their text, hence the u32(0). They
    // come before the data atom.
    const ByteVector item = atom("----", atom("mean", u32(0) + c.mean) + atom("name", u32(0) + c.name) +
                                           data(1, ByteVector("v")));
    Opened f(withIlst(item));
    MP4::Tag *tag = f.file.tag();
    ASSERT_TRUE(tag) << c.what;
    // Fatal, because the next check dereferences begin(), which an empty map does not allow.
    ASSERT_EQ(tag->itemMap().size(), 1u) << c.what;
    EXPECT_EQ(tag->itemMap().begin()->first.toWString(), c.expected) << c.what;
    // Looks the item up by the decoded name, which shows that the name seen in the map is also the
    // one that finds it.
    EXPECT_EQ(tag->item(String(c.expected, String::UTF16BE)).toStringList(), StringList(String("v"))) << c.what;
  }
}

// Every key of the unified view goes into an item and comes back from it, read from the
// map and, after a save, straight from the file's atoms: each known name is found by
// both look-ups.
TEST(MP4Tag, EveryPropertyKeyRoundTrips)
{
  const char *const keys[] = {
    "TITLE", "ARTIST", "ALBUM", "COMMENT", "GENRE", "DATE", "COMPOSER", "GROUPING", "ALBUMARTIST",
    "TRACKNUMBER", "DISCNUMBER", "COMPILATION", "BPM", "COPYRIGHT", "LYRICS", "ENCODEDBY", "ALBUMSORT",
    "ALBUMARTISTSORT", "ARTISTSORT", "TITLESORT", "COMPOSERSORT", "SHOWSORT", "SHOWWORKMOVEMENT",
    "GAPLESSPLAYBACK", "PODCAST", "PODCASTCATEGORY", "PODCASTDESC", "PODCASTID", "PODCASTURL", "TVEPISODE",
    "TVEPISODEID", "TVNETWORK", "TVSEASON", "TVSHOW", "WORK", "MOVEMENTNAME", "MOVEMENTNUMBER",
    "MOVEMENTCOUNT", "MUSICBRAINZ_TRACKID", "MUSICBRAINZ_ARTISTID", "MUSICBRAINZ_ALBUMID",
    "MUSICBRAINZ_ALBUMARTISTID", "MUSICBRAINZ_RELEASEGROUPID", "MUSICBRAINZ_RELEASETRACKID",
    "MUSICBRAINZ_WORKID", "RELEASECOUNTRY", "RELEASESTATUS", "RELEASETYPE", "ARTISTS", "ORIGINALDATE", "ASIN",
    "LABEL", "LYRICIST", "CONDUCTOR", "REMIXER", "ENGINEER", "PRODUCER", "DJMIXER", "MIXER", "SUBTITLE",
    "DISCSUBTITLE", "MOOD", "ISRC", "CATALOGNUMBER", "BARCODE", "SCRIPT", "LANGUAGE", "LICENSE", "MEDIA"
  };
  PropertyMap wanted;
  // "1" suits each kind of item behind these keys: it is valid as text, number and flag, and as a
  // pair without a total it reads back as "1". A word would not survive the numeric keys.
  for(const char *key : keys)
    wanted.insert(key, StringList(String("1")));

  // The file starts with a title of "x", so the comparison also shows that an existing item is
  // overwritten.
  Opened f(withIlst(text(nam, "x")));
  MP4::Tag *tag = f.file.tag();
  ASSERT_TRUE(tag);
  // An empty result means no key was rejected. When a key is added to the tag's tables it has to
  // be added to the list above by hand to be covered.
  EXPECT_TRUE(tag->setProperties(wanted).isEmpty());
  EXPECT_EQ(show(tag->properties()), show(wanted));
  ASSERT_TRUE(f.file.save());

  Opened again(f.bytes());
  // properties() is the first thing asked of this tag. A call to itemMap() ahead of it would
  // bypass the look-up that works on the atoms.
  ASSERT_TRUE(again.file.tag());
  EXPECT_EQ(show(again.file.tag()->properties()), show(wanted));
}

// Reading keeps the first of two atoms that give the same item name, however the name
// is reached: the same atom type, a genre number and a genre text, freeform bytes that
// read as a known name, types whose text ends at a zero byte, and more items than a
// reader remembers by their type.
TEST(MP4Tag, FirstOfTwoEquallyNamedItemsWins)
{
  const ByteVector label("com.apple.iTunes");
  // Takes mean and name as ByteVector so that a case can put a zero byte inside them, as "LABEL"
  // followed by a zero and "x" does.
  auto freeformText = [](const ByteVector &mean, const ByteVector &name, const char *value) {
    return atom("----", atom("mean", u32(0) + mean) + atom("name", u32(0) + name) + data(1, ByteVector(value)));
  };
  ByteVector many;
  // Makes 80 distinct types, a00z to a79z; i = 37 gives a37z. The closing zero is needed because
  // the array is passed on as a C string.
  for(int i = 0; i < 80; ++i) {
    const char type[] = {'a', static_cast<char>('0' + i / 10), static_cast<char>('0' + i % 10), 'z', '\0'};
    many.append(text(type, "first"));
  }
  // Repeats the earliest and the latest type, so a duplicate is tried both for a type met at the
  // start and for one met after 79 others.
  many.append(text("a00z", "second") + text("a79z", "second"));

  const std::string genre17 = ID3v1::genre(16).to8Bit(true);
  struct Case {
    const char *what;
    ByteVector ilst;
    std::wstring name;
    std::string expected;  // the values of the item, joined by '|'
    // The size of the whole item map. It shows that the second atom was dropped and not kept under
    // another name: the 82 atoms of many must give 80 items.
    unsigned items;
  };
  const Case cases[] = {
    {"same type", text(nam, "One") + text(art, "A") + text(nam, "Two"), L"\u00a9nam", "One", 2},
    {"genre number, then genre text", atom("gnre", data(0, ByteVector::fromShort(17, true))) +
                                         text("\xa9" "gen", "Own"), L"\u00a9gen", genre17, 1},
    {"genre text, then genre number", text("\xa9" "gen", "Own") +
                                         atom("gnre", data(0, ByteVector::fromShort(17, true))), L"\u00a9gen", "Own", 1},
    {"known freeform name", freeformText(label, "LABEL", "A") + freeformText(label, "LABEL", "B"),
     L"----:com.apple.iTunes:LABEL", "A", 1},
    {"bytes that read as a known freeform name, then its bytes",
     freeformText(label, ByteVector("LABEL\0x", 7), "A") + freeformText(label, "LABEL", "B"),
     L"----:com.apple.iTunes:LABEL", "A", 1},
    {"a known freeform name, then bytes that read as it",
     freeformText(label, "LABEL", "A") + freeformText(ByteVector("com.apple.iTunes\0", 17), "LABEL", "B"),
     L"----:com.apple.iTunes:LABEL", "A", 1},
    {"unknown freeform name", freeformText("org.example", "x", "A") + freeformText("org.example", "x", "B"),
     L"----:org.example:x", "A", 1},
    {"types whose text ends at a zero byte", text(ByteVector("ab\0\0", 4), "A") + text(ByteVector("ab\0c", 4), "B"),
     L"ab", "A", 1},
    {"more items than types remembered", many, L"a79z", "first", 80},
    {"an early one of many items", many, L"a00z", "first", 80},
  };
  for(const Case &c : cases) {
    // The text is ignored; the call is made for the check inside it that the properties agree
    // before and after the item map is built, here with duplicates present.
    propertiesOf(c.ilst);
    // A fresh file, so that this item map is built without properties() having been asked first.
    Opened f(withIlst(c.ilst));
    MP4::Tag *tag = f.file.tag();
    ASSERT_TRUE(tag) << c.what;
    EXPECT_EQ(tag->itemMap().size(), c.items) << c.what;
    EXPECT_EQ(tag->item(String(c.name)).toStringList().toString("|").to8Bit(true), c.expected) << c.what;
  }
}

// The property view of items set by name: which names are known, and the text of the
// numbers.
TEST(MP4Tag, PropertiesOfItemsSetByName)
{
  struct Case {
    const char *what;
    String name;
    MP4::Item item;
    std::string expected;
  };
  const StringList v(String("v"));
  // U+01A9 has 0xA9 as its low byte, so cutting characters down to eight bits would mistake that
  // name for the title item. The names one character longer or shorter than a known one guard
  // against matching by prefix. In pairs a total of 0 is left out, but a number of 0 is printed.
  // The smallest int is written as -2147483647 - 1 because 2147483648 is too large for an int
  // literal, and the negated form would have a wider type.
  const Case cases[] = {
    {"four Latin-1 characters", String("\xa9" "nam"), MP4::Item(v), "TITLE=v;"},
    {"same units above Latin-1 are no atom type", String(std::wstring(L"\u01a9nam"), String::UTF16BE),
     MP4::Item(v), "unsupported=\xc6\xa9nam"},
    {"a known name with one more character", String("\xa9" "nam "), MP4::Item(v), "unsupported=\xc2\xa9nam "},
    {"freeform known", String("----:com.apple.iTunes:ASIN"), MP4::Item(v), "ASIN=v;"},
    {"freeform prefix alone", String("----:"), MP4::Item(v), "unsupported=----:"},
    {"freeform with a longer name", String("----:com.apple.iTunes:ASINS"), MP4::Item(v),
     "unsupported=----:com.apple.iTunes:ASINS"},
    {"freeform with a shorter name", String("----:com.apple.iTunes:ASI"), MP4::Item(v),
     "unsupported=----:com.apple.iTunes:ASI"},
    {"pair without total", String("trkn"), MP4::Item(7, 0), "TRACKNUMBER=7;"},
    {"pair with total", String("disk"), MP4::Item(2, 10), "DISCNUMBER=2/10;"},
    {"negative pair", String("trkn"), MP4::Item(-3, -40), "TRACKNUMBER=-3/-40;"},
    {"widest pair", String("trkn"), MP4::Item(-2147483647 - 1, 2147483647),
     "TRACKNUMBER=-2147483648/2147483647;"},
    {"zero pair", String("disk"), MP4::Item(0, 0), "DISCNUMBER=0;"},
    {"number", String("tmpo"), MP4::Item(-12), "BPM=-12;"},
    {"flag", String("pcst"), MP4::Item(false), "PODCAST=0;"},
  };
  for(const Case &c : cases) {
    // A new tag for each case, so the listing contains just the one item set here.
    MP4::Tag tag;
    tag.setItem(c.name, c.item);
    EXPECT_EQ(show(tag.properties()), c.expected) << c.what;
  }
}

/*
 * Checks how XiphComment parses, edits and renders Vorbis-style comment blocks, including
 * malformed ones and ones carrying pictures. Input is built byte by byte with commentBlock(),
 * handed to a XiphComment, and the result is read through its accessors or rendered and split
 * again by renderedFields(). That splitter works without the class, so a mistake shared by the
 * parser and the renderer can't hide itself. Pictures go in as heap objects that the comment takes
 * over, which is why the ownership tests say who deletes what.
 */
#include "mireth/ogg/xiphcomment.h"

#include "mireth/flac/flacpicture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Mireth;
using namespace Mireth::Ogg;

namespace {

// Lengths and counts in a comment block are little-endian, hence the false for the byte order.
ByteVector u32(unsigned value)
{
  return ByteVector::fromUInt(value, false);
}

// A comment block with the given vendor and fields; count overrides the field count.
ByteVector commentBlock(const std::vector<std::string> &fields, long long count = -1,
                        const ByteVector &vendor = "vendor")
{
  ByteVector data = u32(vendor.size()) + vendor;
  data.append(u32(count < 0 ? static_cast<unsigned>(fields.size()) : static_cast<unsigned>(count)));
  for(const std::string &f : fields) {
    data.append(u32(static_cast<unsigned>(f.size())));
    data.append(ByteVector(f.data(), static_cast<unsigned>(f.size())));
  }
  return data;
}

// Splits a rendered block into its KEY=value strings in stored order. It trusts the lengths it
// reads, so pass it only well-formed output of render(); a framing byte behind the last field is
// ignored.
std::vector<std::string> renderedFields(const ByteVector &data)
{
  std::vector<std::string> fields;
  // Skips the vendor: with the six bytes of "vendor" the count is at 4 + 6 = 10 and the first
  // field length at 14.
  unsigned pos = 4 + data.toUInt(0, false);
  const unsigned count = data.toUInt(pos, false);
  pos += 4;
  for(unsigned i = 0; i < count; ++i) {
    const unsigned length = data.toUInt(pos, false);
    fields.push_back(std::string(data.data() + pos + 4, length));
    pos += 4 + length;
  }
  return fields;
}

// The caller owns the returned picture until it is passed to addPicture().
FLAC::Picture *newPicture(FLAC::Picture::Type type, const char *mime, const ByteVector &data)
{
  FLAC::Picture *p = new FLAC::Picture();
  p->setType(type);
  p->setMimeType(mime);
  p->setData(data);
  return p;
}

} // namespace

TEST(XiphComment, ReadsFieldsCaseInsensitivelyAndRendersThemInKeyOrder)
{
  // Two spellings of TITLE fall under one upper-case key, so the four fields make three keys, and
  // title() joins both values with a space.
  XiphComment comment(commentBlock({"title=A", "TITLE=B", "Artist=C", "genre=\xc3\xa9t\xc3\xa9"}));
  EXPECT_EQ(String("vendor"), comment.vendorID());
  EXPECT_EQ(String("A B"), comment.title());
  EXPECT_EQ(String("C"), comment.artist());
  EXPECT_EQ(String("\xc3\xa9t\xc3\xa9", String::UTF8), comment.genre());
  EXPECT_EQ(4U, comment.fieldCount());
  EXPECT_EQ(2U, comment.fieldListMap().find("TITLE")->second.size());

  const ByteVector rendered = comment.render();
  // Keys come out sorted, while values of one key keep the order they were read in.
  EXPECT_EQ((std::vector<std::string>{"ARTIST=C", "GENRE=\xc3\xa9t\xc3\xa9", "TITLE=A", "TITLE=B"}),
            renderedFields(rendered));
  // render() without an argument appends the framing byte, value 1; render(false) leaves it off
  // and is one byte shorter.
  EXPECT_EQ(1, rendered[rendered.size() - 1]);
  EXPECT_EQ(rendered.size() - 1, comment.render(false).size());
  // Parsing the rendered block and rendering it again must change nothing, and the trailing
  // framing byte must not be taken for a field.
  EXPECT_EQ(comment.render(false), XiphComment(rendered).render(false));
}

TEST(XiphComment, SkipsBadFieldsAndStopsAtLengthsThatClaimTooMuch)
{
  // An empty key, a missing '=' and a '~' in the key each cost just that field; the good ones
  // behind them are still read.
  EXPECT_EQ((std::vector<std::string>{"ALBUM=ok", "TITLE=t"}),
            renderedFields(XiphComment(commentBlock({"=novalue", "no separator", "BAD~KEY=x",
                                                     "ALBUM=ok", "TITLE=t"})).render()));

  // A field length of 0xFFFFFFFC: in 32 bits the position would wrap back onto the
  // same bytes; the field claims more than remains, so reading stops there.
  ByteVector wrapping = commentBlock({"TITLE=a"}, 1000);
  // Added to the position behind the four length bytes, this value acts as -4 in 32 bits and leads
  // back to the length itself. The 4000 bytes that follow make room for the claimed 1000 fields at
  // four length bytes apiece, so the count alone doesn't end the reading.
  wrapping.append(u32(0xFFFFFFFC));
  wrapping.append(ByteVector(4000, 'z'));
  struct Case {
    const char *name;
    ByteVector data;
    unsigned fields;
    bool vendor;
  };
  // A count too large for the data yields no fields at all, even if the first ones are intact, but
  // the vendor is kept. The block cut at 30 bytes has its first field end at 25, so four length
  // bytes and one byte of the second field remain, and only the first is read. A vendor length
  // beyond the data loses everything.
  const Case cases[] = {
    {"count of a million in 100 bytes", commentBlock({"TITLE=a"}, 1000000) + ByteVector(80, 0), 0, true},
    {"count of 2^32-1", commentBlock({"TITLE=a", "ALBUM=b"}, 0xFFFFFFFFLL), 0, true},
    {"field length wraps", wrapping, 1, true},
    {"last field cut short", commentBlock({"TITLE=a", "ALBUM=bbbb"}).mid(0, 30), 1, true},
    {"vendor length too large", u32(0xFFFFFFFF) + ByteVector("vendor") + u32(1), 0, false},
    {"three bytes", ByteVector("abc"), 0, false},
  };
  for(const Case &c : cases) {
    XiphComment comment(c.data);
    EXPECT_EQ(c.fields, comment.fieldCount()) << c.name;
    EXPECT_EQ(c.vendor ? String("vendor") : String(), comment.vendorID()) << c.name;
  }
}

TEST(XiphComment, ChecksAndUpperCasesKeysOnTheirBytes)
{
  // Long enough to show that upper-casing isn't limited to short keys.
  const std::string longKey(70, 'k');
  struct Case {
    const char *what;
    std::string field;
    const char *key;  // null: the field is skipped
  };
  // Keys may use the bytes 0x20 to 0x7D except '='. A field with an empty value is skipped as
  // well, though its key is fine.
  const Case cases[] = {
    {"a common name in lower case", "musicbrainz_trackid=x", "MUSICBRAINZ_TRACKID"},
    {"a common name in mixed case", "Title=x", "TITLE"},
    {"a name that is not common", "my own key=x", "MY OWN KEY"},
    {"a long key", longKey + "=x", "KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK"},
    {"the highest and lowest characters", " }=x", " }"},
    {"a control character", "A\x1f=x", nullptr},
    {"a character above 0x7D", "A\x7f=x", nullptr},
    {"UTF-8 in the key", "T\xc3\x8fTLE=x", nullptr},
    {"bytes that are not UTF-8", "T\xffTLE=x", nullptr},
    {"an empty value", "TITLE=", nullptr},
  };
  for(const Case &c : cases) {
    // One field per block, so the map is either empty or holds exactly the key under test.
    const XiphComment comment(commentBlock({c.field}));
    if(!c.key) {
      EXPECT_TRUE(comment.fieldListMap().isEmpty()) << c.what;
      continue;
    }
    ASSERT_EQ(1U, comment.fieldListMap().size()) << c.what;
    EXPECT_EQ(String(c.key), comment.fieldListMap().begin()->first) << c.what;
    EXPECT_EQ(StringList(String("x")), comment.fieldListMap().begin()->second) << c.what;
    const PropertyMap properties = comment.properties();
    EXPECT_TRUE(comment.fieldListMap() == properties) << c.what;
  }
}

TEST(XiphComment, PropertiesStayApartFromTheFields)
{
  XiphComment comment(commentBlock({"TITLE=a", "ARTIST=b"}));
  // A snapshot: later edits of the comment must not show up in it, nor edits of the snapshot in
  // the comment.
  PropertyMap properties = comment.properties();
  comment.setTitle("changed");
  comment.addField("ARTIST", "c", false);
  EXPECT_EQ(StringList(String("a")), properties["TITLE"]);
  EXPECT_EQ(StringList(String("b")), properties["ARTIST"]);

  properties["ALBUM"] = StringList(String("new"));
  properties.erase("TITLE");
  EXPECT_FALSE(comment.contains("ALBUM"));
  EXPECT_EQ(String("changed"), comment.title());
  EXPECT_EQ(2U, comment.properties()["ARTIST"].size());

  // An empty key (removeFields(key, value) leaves one) goes to the unsupported data.
  comment.removeFields("", "x");
  // The empty key is no valid property, so the two real keys are counted and the empty one is
  // reported as an empty string.
  const PropertyMap withEmptyKey = comment.properties();
  EXPECT_EQ(2U, withEmptyKey.size());
  EXPECT_EQ(StringList(String()), withEmptyKey.unsupportedData());
}

TEST(XiphComment, ReadsPicturesAndWritesThemAsPictureBlocks)
{
  FLAC::Picture block;
  block.setType(FLAC::Picture::FrontCover);
  block.setMimeType("image/png");
  block.setDescription("front");
  block.setWidth(8);
  block.setData(ByteVector("\x89PNG picture bytes"));
  const ByteVector encoded = block.render().toBase64();
  const std::string pictureField = "metadata_block_picture=" + std::string(encoded.data(), encoded.size());
  const ByteVector art = ByteVector("raw image").toBase64();
  const std::string coverArt = "COVERART=" + std::string(art.data(), art.size());

  // Three fields count: the title and the two pictures that decode. The last two entries give no
  // picture and are dropped without disturbing the others.
  XiphComment comment(commentBlock({"TITLE=t", pictureField, coverArt, "COVERART=!!notbase64",
                                    "METADATA_BLOCK_PICTURE=QUJD"}));
  EXPECT_EQ(3U, comment.fieldCount());
  List<FLAC::Picture *> pictures = comment.pictureList();
  ASSERT_EQ(2U, pictures.size());
  EXPECT_EQ(FLAC::Picture::FrontCover, pictures[0]->type());
  EXPECT_EQ(String("front"), pictures[0]->description());
  EXPECT_EQ(8, pictures[0]->width());
  EXPECT_EQ(block.data(), pictures[0]->data());
  // A COVERART field carries bare image bytes with no picture header, so type and MIME type take
  // these general values.
  EXPECT_EQ(FLAC::Picture::Other, pictures[1]->type());
  EXPECT_EQ(String("image/"), pictures[1]->mimeType());
  EXPECT_EQ(ByteVector("raw image"), pictures[1]->data());
  EXPECT_FALSE(comment.contains("COVERART"));

  const std::vector<std::string> fields = renderedFields(comment.render());
  ASSERT_EQ(3U, fields.size());
  EXPECT_EQ("TITLE=t", fields[0]);
  EXPECT_EQ("METADATA_BLOCK_PICTURE=" + std::string(encoded.data(), encoded.size()), fields[1]);
  // The old COVERART picture is written back under the newer key, as a full picture block.
  EXPECT_EQ(0U, fields[2].find("METADATA_BLOCK_PICTURE="));

  XiphComment reread(comment.render());
  ASSERT_EQ(2U, reread.pictureList().size());
  EXPECT_EQ(ByteVector("raw image"), reread.pictureList()[1]->data());

  // The picture fields are decoded when the pictures are first needed; the pictures
  // read come first, in their order, whatever is asked for first.
  const ByteVector pictureFields = commentBlock({pictureField, "COVERART=!!notbase64", coverArt});
  {
    XiphComment added(pictureFields);
    // The decoding must happen before the new picture is appended, or the two read ones would land
    // behind it.
    added.addPicture(new FLAC::Picture());
    const List<FLAC::Picture *> list = added.pictureList();
    ASSERT_EQ(3U, list.size());
    EXPECT_EQ(String("front"), list[0]->description());
    EXPECT_EQ(ByteVector("raw image"), list[1]->data());
    EXPECT_TRUE(list[2]->data().isEmpty());
  }
  {
    XiphComment rendered(pictureFields);
    EXPECT_EQ(2U, renderedFields(rendered.render()).size());
    // isEmpty() looks at the text fields alone, whereas fieldCount() adds the pictures.
    XiphComment counted(pictureFields);
    EXPECT_TRUE(counted.isEmpty());
    EXPECT_EQ(2U, counted.fieldCount());
    XiphComment removed(pictureFields);
    // Called before anything has asked for the pictures: the undecoded fields must go too, or they
    // would reappear in pictureList() or render().
    removed.removeAllPictures();
    EXPECT_EQ(0U, removed.fieldCount());
    EXPECT_TRUE(removed.pictureList().isEmpty());
    EXPECT_TRUE(renderedFields(removed.render()).empty());
  }
}

TEST(XiphComment, OwnsItsPictures)
{
  XiphComment comment;
  FLAC::Picture *kept = newPicture(FLAC::Picture::BackCover, "image/png", "a");
  comment.addPicture(newPicture(FLAC::Picture::FrontCover, "image/png", "b"));
  comment.addPicture(kept);
  EXPECT_TRUE(comment.isEmpty());
  EXPECT_EQ(2U, comment.fieldCount());
  // With false the picture is only detached and belongs to the test again, which has to delete it.
  // With true, as below, the comment deletes it.
  comment.removePicture(kept, false);
  EXPECT_EQ(1U, comment.pictureList().size());
  delete kept;
  comment.removePicture(comment.pictureList()[0], true);
  EXPECT_TRUE(comment.pictureList().isEmpty());
  comment.addPicture(newPicture(FLAC::Picture::Other, "image/png", "c"));
  // Clears the text fields only; pictures need removeAllPictures().
  comment.removeAllFields();
  EXPECT_EQ(1U, comment.pictureList().size());
  comment.removeAllPictures();
  EXPECT_EQ(0U, comment.fieldCount());
}

TEST(XiphComment, BasicFieldsMapToTheirKeys)
{
  // Alternative keys are read when the usual ones are absent: YEAR for the year, TRACKNUM for the
  // track. DESCRIPTION wins over COMMENT when both exist.
  XiphComment comment(commentBlock({"YEAR=1990", "TRACKNUM=4", "DESCRIPTION=d", "COMMENT=c"}));
  EXPECT_EQ(1990U, comment.year());
  EXPECT_EQ(4U, comment.track());
  EXPECT_EQ(String("d"), comment.comment());
  // Goes to the key that comment() reads from, so COMMENT keeps its old value.
  comment.setComment("x");
  EXPECT_EQ(String("x"), comment.fieldListMap().find("DESCRIPTION")->second.front());
  EXPECT_EQ(String("c"), comment.fieldListMap().find("COMMENT")->second.front());

  // Writing moves the year to DATE and removes YEAR, so the two can't contradict each other.
  comment.setYear(2001);
  EXPECT_FALSE(comment.contains("YEAR"));
  EXPECT_EQ(String("2001"), comment.fieldListMap().find("DATE")->second.front());
  // Zero means no track and removes the number under both keys.
  comment.setTrack(0);
  EXPECT_FALSE(comment.contains("TRACKNUM"));
  EXPECT_FALSE(comment.contains("TRACKNUMBER"));
  comment.setYear(0);
  EXPECT_EQ(0U, comment.year());

  XiphComment plain;
  // With no DESCRIPTION present the text goes to COMMENT.
  plain.setComment("note");
  EXPECT_TRUE(plain.contains("comment"));
  plain.setTitle("T");
  plain.setArtist("A");
  plain.setAlbum("B");
  plain.setGenre("G");
  plain.setTrack(12);
  EXPECT_EQ((std::vector<std::string>{"ALBUM=B", "ARTIST=A", "COMMENT=note", "GENRE=G", "TITLE=T",
                                      "TRACKNUMBER=12"}),
            renderedFields(plain.render()));
}

TEST(XiphComment, AddsAndRemovesFieldsByKeyRules)
{
  struct Case {
    const char *key;
    bool valid;
  };
  const Case keys[] = {{"TITLE", true}, {"", false}, {"A=B", false}, {"A~B", false},
                       {" }", true}, {"X\x7f", false}, {"\x1f", false}, {"lower case", true}};
  for(const Case &c : keys) {
    EXPECT_EQ(c.valid, XiphComment::checkKey(c.key)) << c.key;
    XiphComment comment;
    // An invalid key makes addField() do nothing, so the comment stays empty exactly when
    // checkKey() says no.
    comment.addField(c.key, "v");
    EXPECT_EQ(c.valid, !comment.isEmpty()) << c.key;
  }

  XiphComment comment;
  comment.addField("artist", "one");
  // A third argument of false appends to the values of the key; true replaces them.
  comment.addField("ARTIST", "two", false);
  comment.addField("Artist", "one", false);
  EXPECT_EQ(String("one two one"), comment.artist());
  // Removes each value equal to "one", the first and the third, and leaves "two".
  comment.removeFields("artist", "one");
  EXPECT_EQ(String("two"), comment.artist());
  // Replacing with an empty value amounts to removing the key.
  comment.addField("ARTIST", "", true);
  EXPECT_FALSE(comment.contains("ARTIST"));
  comment.addField("GENRE", "g");
  comment.removeField("genre");
  EXPECT_TRUE(comment.isEmpty());
}

TEST(XiphComment, SetPropertiesReplacesTheFieldsAndReturnsInvalidKeys)
{
  XiphComment comment(commentBlock({"TITLE=old", "ALBUM=gone", "ARTIST=a"}));
  FLAC::Picture *picture = newPicture(FLAC::Picture::FrontCover, "image/png", "p");
  comment.addPicture(picture);

  PropertyMap map;
  // The map is the complete new state: ALBUM isn't in it and disappears. A key with an empty list
  // is neither stored nor reported as invalid.
  map.insert("TITLE", StringList("new"));
  StringList artists("a");
  artists.append("b");
  map.insert("ARTIST", artists);
  map.insert("BAD=KEY", StringList("x"));
  map.insert("EMPTY", StringList());
  const PropertyMap rejected = comment.setProperties(map);

  EXPECT_EQ(1U, rejected.size());
  EXPECT_TRUE(rejected.contains("BAD=KEY"));
  EXPECT_EQ(String("new"), comment.title());
  EXPECT_EQ(String("a b"), comment.artist());
  EXPECT_FALSE(comment.contains("ALBUM"));
  EXPECT_FALSE(comment.contains("EMPTY"));
  // Properties cover text only, so replacing them must leave the picture in place.
  EXPECT_EQ(1U, comment.pictureList().size());

  const PropertyMap properties = comment.properties();
  EXPECT_EQ(2U, properties.size());
  EXPECT_EQ(artists, properties["ARTIST"]);
}

// A picture field holds the base64 text of the picture block, whatever the length of
// its header and data (the text is made from the two without joining them), behind the
// other fields; the framing byte comes last when asked for.
TEST(XiphComment, RendersPictureFieldsAsTheBase64OfTheirBlocks)
{
  // Base64 turns three bytes into four characters, so seven sizes in a row take the block length
  // through each remainder, with and without '=' padding. The second picture is one byte longer,
  // which puts the two at different remainders.
  for(unsigned size = 0; size < 7; ++size) {
    XiphComment comment(commentBlock({"TITLE=t"}));
    FLAC::Picture *first = newPicture(FLAC::Picture::FrontCover, "image/png", ByteVector(size, 'x'));
    FLAC::Picture *second = newPicture(FLAC::Picture::BackCover, "image/jpeg", ByteVector(size + 1, '\xFF'));
    second->setDescription("back");
    comment.addPicture(first);
    comment.addPicture(second);

    const ByteVector framed = comment.render(true);
    const ByteVector plain = comment.render(false);
    EXPECT_EQ(plain.size() + 1, framed.size());
    EXPECT_EQ('\x01', framed[framed.size() - 1]);
    EXPECT_EQ(plain, framed.mid(0, plain.size()));

    const std::vector<std::string> fields = renderedFields(plain);
    ASSERT_EQ(3U, fields.size()) << size;
    EXPECT_EQ("TITLE=t", fields[0]);
    // Still valid after addPicture(): the comment keeps these very objects and lives to the end of
    // the loop body.
    const FLAC::Picture *pictures[2] = { first, second };
    for(unsigned i = 0; i < 2; ++i) {
      const ByteVector text = pictures[i]->render().toBase64();
      EXPECT_EQ("METADATA_BLOCK_PICTURE=" + std::string(text.data(), text.size()), fields[i + 1])
        << size << " " << i;
    }
    XiphComment read(plain);
    ASSERT_EQ(2U, read.pictureList().size());
    EXPECT_EQ(ByteVector(size + 1, '\xFF'), read.pictureList()[1]->data());
  }
}

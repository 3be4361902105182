// The frame base's mapping between frames and properties, through the frame classes.

#include "mireth/id3/v2/frames/commentsframe.h"
#include "mireth/id3/v2/frames/podcastframe.h"
#include "mireth/id3/v2/frames/privateframe.h"
#include "mireth/id3/v2/frames/textidentificationframe.h"
#include "mireth/id3/v2/frames/uniquefileidentifierframe.h"
#include "mireth/id3/v2/frames/unknownframe.h"
#include "mireth/id3/v2/frames/unsynchronizedlyricsframe.h"
#include "mireth/id3/v2/frames/urllinkframe.h"
#include "mireth/id3/v2/frames/usertextidentificationframe.h"
#include "mireth/id3/v2/frames/userurllinkframe.h"
#include "mireth/id3/v2/id3v2frame.h"
#include "mireth/toolkit/propertymap.h"

#include "tests/id3/v2/frames/framebytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace FrameBytes;
using Mireth::PropertyMap;
using Mireth::StringList;
using namespace Mireth::ID3v2;

TEST(ID3v2FrameProperties, CreatesTheFrameThatHoldsAProperty)
{
  const struct
  {
    const char *key;
    // The key alone does not settle the frame; the number of values counts too. A URL or comment
    // frame holds one value, so ARTISTWEBPAGE with "u" becomes WOAR, while "u", "v" falls back to
    // TXXX with the key as its description.
    StringList values;
    const char *frameID;
    // The frame's own description, or its text for frames without one.
    const char *description;
  } cases[] = {
    { "TITLE", { "a", "b" }, "TIT2", "" },
    { "podcasturl", { "u" }, "WFED", "" },
    { "ARTISTWEBPAGE", { "u" }, "WOAR", "" },
    { "ARTISTWEBPAGE", { "u", "v" }, "TXXX", "ARTISTWEBPAGE" },
    { "PODCAST", {}, "PCST", "" },
    { "MUSICBRAINZ_TRACKID", { "id" }, "UFID", "" },
    { "LYRICS", { "la" }, "USLT", "LYRICS" },
    { "LYRICS:verse", { "la" }, "USLT", "verse" },
    { "URL", { "u" }, "WXXX", "URL" },
    { "URL:shop", { "u" }, "WXXX", "shop" },
    { "COMMENT", { "c" }, "COMM", "" },
    { "COMMENT:foo", { "c" }, "COMM", "foo" },
    { "COMMENT", { "c", "d" }, "TXXX", "COMMENT" },
    { "MUSICBRAINZ_ALBUMID", { "id" }, "TXXX", "MUSICBRAINZ ALBUM ID" },
    // The comparisons with the special keys are case-sensitive.
    { "comment:foo", { "c" }, "TXXX", "comment:foo" },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.key);
    // The factory hands over a new frame that the caller owns. A null result ends the test before
    // it is dereferenced.
    const std::unique_ptr<Frame> f(Frame::createTextualFrame(c.key, c.values));
    ASSERT_TRUE(f);
    EXPECT_EQ(ByteVector(c.frameID), f->frameID());

    // Four classes are asked for a description; for the others the string stays empty, as their
    // rows expect. A bare LYRICS or URL gets its own name as description, a bare COMMENT gets
    // none, and text after the colon keeps its letter case.
    String description;
    if(const auto *t = dynamic_cast<const UserTextIdentificationFrame *>(f.get())) {
      description = t->description();
      EXPECT_EQ(String::UTF8, t->textEncoding());
    }
    else if(const auto *l = dynamic_cast<const UnsynchronizedLyricsFrame *>(f.get())) {
      description = l->description();
      EXPECT_EQ(String::UTF8, l->textEncoding());
    }
    else if(const auto *u = dynamic_cast<const UserUrlLinkFrame *>(f.get())) {
      description = u->description();
      EXPECT_EQ(String::UTF8, u->textEncoding());
    }
    else if(const auto *m = dynamic_cast<const CommentsFrame *>(f.get())) {
      description = m->description();
      EXPECT_EQ(String::UTF8, m->textEncoding());
    }
    EXPECT_EQ(String(c.description), description);
  }

  const std::unique_ptr<Frame> title(Frame::createTextualFrame("TITLE", { "a", "b" }));
  // A cast to a reference throws if the frame is of another class, so the test fails instead of
  // reading through a null pointer.
  EXPECT_EQ(StringList({ "a", "b" }), dynamic_cast<TextIdentificationFrame &>(*title).fieldList());
  EXPECT_EQ(String::UTF8, dynamic_cast<TextIdentificationFrame &>(*title).textEncoding());
  const std::unique_ptr<Frame> track(Frame::createTextualFrame("MUSICBRAINZ_TRACKID", { "id" }));
  EXPECT_EQ(ByteVector("id"), dynamic_cast<UniqueFileIdentifierFrame &>(*track).identifier());
  // DATE shows a time stamp with a space; the frame gets it in its own form, with a "T".
  const std::unique_ptr<Frame> date(
    Frame::createTextualFrame("DATE", { "2004-12-03 15:45", "2004-12-03", "1999 and later" }));
  // Only a stamp with date and time is rewritten. A date alone has no space to replace, and "1999
  // and later" has spaces but is no time stamp, so both stay as they are.
  EXPECT_EQ(StringList({ "2004-12-03T15:45", "2004-12-03", "1999 and later" }),
            dynamic_cast<TextIdentificationFrame &>(*date).fieldList());
}

TEST(ID3v2FrameProperties, FramesMadeForPropertiesReportThemBack)
{
  // Descriptions come back upper-cased in the key, so the source uses that form from the start, as
  // in LYRICS:VERSE.
  PropertyMap source;
  source.insert("TITLE", StringList({ "a", "b" }));
  source.insert("ARTISTWEBPAGE", StringList("u"));
  // An empty value list has to survive the trip as a key that is present without values.
  source.insert("PODCAST", StringList());
  source.insert("MUSICBRAINZ_TRACKID", StringList("id"));
  source.insert("LYRICS:VERSE", StringList("la"));
  source.insert("URL", StringList("u"));
  source.insert("COMMENT", StringList("c"));
  source.insert("COMMENT:FOO", StringList("c"));
  source.insert("MOOD", StringList("m"));
  source.insert("DATE", StringList("2004-12-03 15:45"));
  source.insert("CUSTOM", StringList({ "x", "y" }));

  PropertyMap read;
  for(const auto &entry : source) {
    const std::unique_ptr<Frame> f(Frame::createTextualFrame(entry.first, entry.second));
    // Each property becomes a frame of its own, and the map is pieced together from their separate
    // reports. COMMENT and COMMENT:FOO must stay apart in it.
    read.merge(f->asProperties());
  }
  EXPECT_EQ(source, read);
}

TEST(ID3v2FrameProperties, FramesWithoutAPropertyFormReportTheirID)
{
  const UnknownFrame unknown(frame("XYZW", ByteVector("x")));
  EXPECT_TRUE(unknown.asProperties().isEmpty());
  // The unknown frame puts "UNKNOWN/" before its ID; the private frame below gives the bare ID, as
  // the base class does.
  EXPECT_EQ(StringList("UNKNOWN/XYZW"), unknown.asProperties().unsupportedData());
  const PrivateFrame priv;
  EXPECT_TRUE(priv.asProperties().isEmpty());
  EXPECT_EQ(StringList("PRIV"), priv.asProperties().unsupportedData());
}

TEST(ID3v2FrameProperties, TheFramesClassDecidesNotItsID)
{
  // Frames whose IDs belong to frames of other classes, as a caller may build them.
  auto text = std::make_shared<TextIdentificationFrame>(ByteVector("WOAR"), String::Latin1);
  text->setText("t");
  auto link = std::make_shared<UrlLinkFrame>(ByteVector("TIT2"));
  link->setUrl("u");
  auto comment = std::make_shared<CommentsFrame>(String::Latin1);
  comment->setText("c");
  comment->header()->setFrameID("USLT");
  auto userText = std::make_shared<UserTextIdentificationFrame>("D", StringList("v"), String::Latin1);
  userText->header()->setFrameID("TIT2");
  auto unknown = std::make_shared<UnknownFrame>(frame("TIT2", ByteVector("\0x", 2)));
  auto priv = std::make_shared<PrivateFrame>();
  priv->header()->setFrameID("TIT2");

  // The class settles the form of the report. Text and link frames look up their key by ID, so a
  // text frame named WOAR reports ARTISTWEBPAGE. The comment frame reports COMMENT although its ID
  // says USLT, and the user text frame uses its description D. The last two give no property even
  // under TIT2, an ID that has a key.
  const struct
  {
    // Shared, so that the rows can copy pointers from the named variables above, whatever their
    // class.
    std::shared_ptr<const Frame> frame;
    // Null in rows that expect no property; the unsupported entry is set there instead.
    const char *key;
    const char *value;
    const char *unsupported;
  } cases[] = {
    { text, "ARTISTWEBPAGE", "t", nullptr },
    { link, "TITLE", "u", nullptr },
    { comment, "COMMENT", "c", nullptr },
    { userText, "D", "v", nullptr },
    { unknown, nullptr, nullptr, "UNKNOWN/TIT2" },
    { priv, nullptr, nullptr, "TIT2" },
  };
  for(const auto &c : cases) {
    const PropertyMap properties = c.frame->asProperties();
    SCOPED_TRACE(properties.toString().to8Bit());
    if(c.key) {
      EXPECT_EQ(1u, properties.size());
      EXPECT_EQ(StringList(c.value), properties[c.key]);
      EXPECT_TRUE(properties.unsupportedData().isEmpty());
    }
    else {
      EXPECT_TRUE(properties.isEmpty());
      EXPECT_EQ(StringList(c.unsupported), properties.unsupportedData());
    }
  }
}

TEST(ID3v2FrameProperties, SplitsInvolvedPeopleFromOtherProperties)
{
  PropertyMap source;
  source.insert("PRODUCER", StringList("P"));
  source.insert("DJMIXER", StringList("D"));
  source.insert("PERFORMER:GUITAR", StringList("G"));
  source.insert("TITLE", StringList("T"));
  PropertyMap single, tipl, tmcl;
  // The maps keep the property names: DJMIXER stays DJMIXER here and becomes the role DJ-MIX only
  // in createTIPLFrame(). What belongs to neither people frame lands in the first map.
  Frame::splitProperties(source, single, tipl, tmcl);
  EXPECT_EQ(2u, tipl.size());
  EXPECT_EQ(StringList("P"), tipl["PRODUCER"]);
  EXPECT_EQ(StringList("D"), tipl["DJMIXER"]);
  EXPECT_EQ(1u, tmcl.size());
  EXPECT_EQ(1u, single.size());
}

TEST(ID3v2FrameProperties, DescribedFramesPutTheDescriptionInTheKey)
{
  const auto comment = [](const String &d) {
    auto *f = new CommentsFrame(String::Latin1);
    f->setDescription(d);
    f->setText("v");
    return static_cast<Frame *>(f);
  };
  const auto lyrics = [](const String &d) {
    auto *f = new UnsynchronizedLyricsFrame(String::Latin1);
    f->setDescription(d);
    f->setText("v");
    return static_cast<Frame *>(f);
  };
  const auto link = [](const String &d) {
    auto *f = new UserUrlLinkFrame(String::Latin1);
    f->setDescription(d);
    f->setUrl("v");
    return static_cast<Frame *>(f);
  };
  const struct
  {
    // Makes a new frame that the caller owns, which is why the loop puts it straight into a
    // unique_ptr.
    std::function<Frame *(const String &)> make;
    const char *description;
    // An empty description, or one that equals the bare key in any letter case, adds nothing;
    // others are upper-cased and put behind a colon, "Foo" giving COMMENT:FOO. This fits
    // createTextualFrame(), which gives the frame for a bare LYRICS key the description "LYRICS".
    const char *key;
  } cases[] = {
    { comment, "", "COMMENT" },
    { comment, "comment", "COMMENT" },
    { comment, "Foo", "COMMENT:FOO" },
    { lyrics, "", "LYRICS" },
    { lyrics, "LYRICS", "LYRICS" },
    { lyrics, "verse", "LYRICS:VERSE" },
    { link, "", "URL" },
    { link, "url", "URL" },
    { link, "Shop", "URL:SHOP" },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.key);
    const std::unique_ptr<Frame> f(c.make(c.description));
    PropertyMap expected;
    expected.insert(c.key, StringList("v"));
    // Comparing whole maps also catches an extra key next to the expected one.
    EXPECT_EQ(expected, f->asProperties());
  }
}

// Every frame class against damaged input: each prefix of a valid frame, and a valid
// frame followed by more data than it declares. Each input lies in a buffer of its own,
// so the sanitizers catch any read past it.

#include "mireth/id3/v2/frames/attachedpictureframe.h"
#include "mireth/id3/v2/frames/attachedpictureframev22.h"
#include "mireth/id3/v2/frames/chapterframe.h"
#include "mireth/id3/v2/frames/commentsframe.h"
#include "mireth/id3/v2/frames/eventtimingcodesframe.h"
#include "mireth/id3/v2/frames/generalencapsulatedobjectframe.h"
#include "mireth/id3/v2/frames/ownershipframe.h"
#include "mireth/id3/v2/frames/podcastframe.h"
#include "mireth/id3/v2/frames/popularimeterframe.h"
#include "mireth/id3/v2/frames/privateframe.h"
#include "mireth/id3/v2/frames/relativevolumeframe.h"
#include "mireth/id3/v2/frames/synchronizedlyricsframe.h"
#include "mireth/id3/v2/frames/tableofcontentsframe.h"
#include "mireth/id3/v2/frames/textidentificationframe.h"
#include "mireth/id3/v2/frames/uniquefileidentifierframe.h"
#include "mireth/id3/v2/frames/unknownframe.h"
#include "mireth/id3/v2/frames/unsynchronizedlyricsframe.h"
#include "mireth/id3/v2/frames/urllinkframe.h"
#include "mireth/id3/v2/frames/usertextidentificationframe.h"
#include "mireth/id3/v2/frames/userurllinkframe.h"
#include "mireth/id3/v2/id3v2framefactory.h"
#include "mireth/id3/v2/id3v2header.h"
#include "mireth/toolkit/propertymap.h"

#include "tests/id3/v2/frames/framebytes.h"
#include "tests/id3/v2/frames/picframe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

using namespace FrameBytes;
using namespace Mireth::ID3v2;

namespace {

// Hides the concrete class behind Frame, so that one loop can run over every case. The caller owns
// the frame it gets.
typedef std::function<std::unique_ptr<Frame>(const ByteVector &)> Parser;

template <class T>
Parser parser()
{
  // The data is a whole frame, header included, as FrameCase::whole() builds it.
  return [](const ByteVector &data) { return std::unique_ptr<Frame>(new T(data)); };
}

// Chapter frames, which read their embedded frames in the version of a tag.
template <class T>
Parser chapterParser()
{
  return [](const ByteVector &data) {
    // Static, so that the pointer given to a frame stays valid for as long as any frame made here
    // may live.
    static const Header tagHeader;
    return std::unique_ptr<Frame>(new T(&tagHeader, data));
  };
}

// Classes without a constructor from raw bytes.
template <class T>
Parser defaultThenParse()
{
  return [](const ByteVector &data) {
    // The object starts out empty, and all of its content comes from setData(), the same call that
    // the prefix test uses to read into a frame again.
    std::unique_ptr<Frame> f(new T());
    f->setData(data);
    return f;
  };
}

// One row of the table that drives the tests: the field data without a header, the way to wrap it
// into a frame, and the way to parse the result.
struct FrameCase
{
  const char *name;
  // Used as the frame ID when build is empty, and by the encoding test to pick the frames that
  // begin with an encoding byte.
  const char *id;
  std::string fields;
  Parser parse;
  // Whole frame around field data; a 2.4 frame unless given.
  std::function<ByteVector(const ByteVector &)> build;

  // The parameter hides the member of the same name on purpose of use: callers pass cut or changed
  // field data, and the header is then built for exactly those bytes.
  ByteVector whole(const ByteVector &fields) const
  {
    return build ? build(fields) : frame(id, fields);
  }
};

// A valid frame of every class; the ones with text use UTF-16, whose two-byte
// delimiters and marks give the parsers the most to get wrong.
std::vector<FrameCase> frameCases()
{
  // In the first row, 01 selects UTF-16, FF FE is the byte order mark, "A\0" the letter, "\0\0"
  // the delimiter, and a second marked string follows. Literals are split where a hex or octal
  // escape would swallow the next character, as in "\xFE" "A" or "\0" "20240131". In the relative
  // volume row the peak sizes count bits: 0x10 is followed by two bytes, 0x08 by one. The chapter
  // and contents rows end in an embedded TIT2 frame, so prefixes also cut through an inner header.
  return {
    { "text", "TPE1", raw("\x01\xFF\xFE" "A\0\0\0\xFF\xFE" "B\0"),
      parser<TextIdentificationFrame>(), nullptr },
    { "text, Latin-1", "TPE1", raw("\0A\0B"), parser<TextIdentificationFrame>(), nullptr },
    { "involved people", "TIPL", raw("\0PRODUCER\0A,B"),
      parser<TextIdentificationFrame>(), nullptr },
    { "user text", "TXXX", raw("\x01\xFF\xFE" "d\0\0\0\xFF\xFE" "v\0"),
      parser<UserTextIdentificationFrame>(), nullptr },
    { "comment", "COMM", raw("\x01" "eng\xFF\xFE" "d\0\0\0\xFF\xFE" "t\0"),
      parser<CommentsFrame>(), nullptr },
    { "lyrics", "USLT", raw("\x03" "engd\0lyrics"), parser<UnsynchronizedLyricsFrame>(),
      nullptr },
    { "synchronised lyrics", "SYLT",
      raw("\x01" "eng\x02\x01\xFF\xFE" "d\0\0\0\xFF\xFE" "A\0\0\0\0\0\x03\xE8\xFF\xFE"
                  "B\0\0\0\0\0\x07\xD0"),
      parser<SynchronizedLyricsFrame>(), nullptr },
    { "link", "WOAR", std::string("http://a/"), parser<UrlLinkFrame>(), nullptr },
    { "user link", "WXXX", raw("\x01\xFF\xFE" "d\0\0\0http://a/"),
      parser<UserUrlLinkFrame>(), nullptr },
    { "picture", "APIC", raw("\x01image/png\0\x03\xFF\xFE" "d\0\0\0\x89PNG"),
      parser<AttachedPictureFrame>(), nullptr },
    { "2.2 picture", "PIC", raw("\x01PNG\x03\xFF\xFE" "d\0\0\0\x89PNG"),
      [](const ByteVector &data) { return std::unique_ptr<Frame>(new PicFrame(data)); }, picFrame },
    { "object", "GEOB",
      raw("\x01text/plain\0\xFF\xFE" "f\0\0\0\xFF\xFE" "d\0\0\0obj"),
      parser<GeneralEncapsulatedObjectFrame>(), nullptr },
    { "ownership", "OWNE", raw("\x01USD1\0" "20240131\xFF\xFE" "s\0"),
      parser<OwnershipFrame>(), nullptr },
    { "popularimeter", "POPM", raw("a@b\0\x80\0\0\x01\0"), parser<PopularimeterFrame>(),
      nullptr },
    { "private", "PRIV", raw("owner\0data"), parser<PrivateFrame>(), nullptr },
    { "unique file identifier", "UFID", raw("http://x/\0id"),
      parser<UniqueFileIdentifierFrame>(), nullptr },
    { "event timing codes", "ETCO", raw("\x02\x01\0\0\x03\xE8\x02\0\0\x07\xD0"),
      parser<EventTimingCodesFrame>(), nullptr },
    { "relative volume", "RVA2", raw("id\0\x01\xFF\0\x10\xAB\xCD\x03\0\x10\x08\x7F"),
      parser<RelativeVolumeFrame>(), nullptr },
    { "podcast", "PCST", std::string(4, '\0'), defaultThenParse<PodcastFrame>(), nullptr },
    { "unknown", "XYZW", raw("\0\x01\x02"), parser<UnknownFrame>(), nullptr },
    { "chapter", "CHAP",
      raw("ch1\0\0\0\0\0\0\0\x03\xE8\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF" "TIT2\0\0\0\x02\0\0\0A"),
      chapterParser<ChapterFrame>(), nullptr },
    { "table of contents", "CTOC",
      raw("toc\0\x03\x02" "ch1\0ch2\0" "TIT2\0\0\0\x02\0\0\0A"),
      chapterParser<TableOfContentsFrame>(), nullptr },
  };
}

// Everything a caller may ask of a frame that was read.
void exercise(const Frame &f)
{
  // The results are dropped on purpose: damaged input has no agreed content, and the calls only
  // have to finish without touching memory they should not. Together they walk through the fields
  // the parser filled in.
  f.render();
  f.toString();
  f.asProperties();
}

} // namespace

// Cuts each frame in two ways, because they reach different checks: first the declared size agrees
// with the short data, then the header promises more than there is.
TEST(DamagedFrames, EveryPrefixOfAFrameParses)
{
  for(const FrameCase &c : frameCases()) {
    SCOPED_TRACE(c.name);
    const ByteVector fields = bytes(c.fields);

    // Frames whose declared size matches their cut fields.
    for(unsigned n = 0; n <= fields.size(); ++n)
      exercise(*c.parse(isolated(c.whole(fields.mid(0, n)))));

    // Frames cut short of their declared size, read afresh and into a frame that
    // already holds the valid frame's content.
    const ByteVector whole = c.whole(fields);
    // Both ends count: 0 is empty input and whole.size() the undamaged frame. The four field bytes
    // of "text, Latin-1" make a 14-byte frame, hence 15 prefixes, of which those shorter than 10
    // bytes end inside the header.
    for(unsigned n = 0; n <= whole.size(); ++n) {
      const ByteVector prefix = isolated(whole.mid(0, n));
      exercise(*c.parse(prefix));
      // Made anew for each prefix, so that the damaged data meets the full content of a valid
      // frame and not what the previous, shorter prefix left behind.
      const std::unique_ptr<Frame> reread = c.parse(isolated(whole));
      reread->setData(prefix);
      exercise(*reread);
    }
  }
}

TEST(DamagedFrames, ValidFramesRoundTripAndIgnoreWhatFollows)
{
  // A complete frame with readable text: a parser that runs past its declared size would pick up
  // "next" or header bytes, and the comparisons below would differ.
  const ByteVector following = frame("TIT2", bytes(raw("\0next")));
  for(const FrameCase &c : frameCases()) {
    SCOPED_TRACE(c.name);
    const ByteVector whole = c.whole(bytes(c.fields));
    const std::unique_ptr<Frame> alone = c.parse(isolated(whole));
    const std::unique_ptr<Frame> followed = c.parse(isolated(whole + following));
    // The 2.2 picture is written in the APIC layout.
    if(!c.build) {
      // Demands the same bytes back, so the field data of a new case must be written just as
      // render() would write it, encoding and delimiters included.
      EXPECT_EQ(whole, alone->render());
    }
    // Holds for the 2.2 picture as well, since both sides go through the same conversion.
    EXPECT_EQ(alone->render(), followed->render());
    EXPECT_EQ(alone->toString(), followed->toString());
  }
}

TEST(DamagedFrames, ReadsTextAroundStrayOrMissingTerminators)
{
  // Turns whatever a case looks at into a String, so that one table can hold checks of different
  // classes.
  typedef std::function<String(const Frame &)> Getter;
  const auto pictureDescription = [](const Frame &f) {
    // The cast is to a reference, so a frame of the wrong class throws and fails the test instead
    // of yielding a null pointer. It also serves PicFrame in the 2.2 case.
    return dynamic_cast<const AttachedPictureFrame &>(f).description();
  };
  const auto pictureData = [](const Frame &f) {
    // Latin-1 maps each byte to one character, so FF FE in the picture data is compared as it is
    // and not taken as a byte order mark.
    return String(dynamic_cast<const AttachedPictureFrame &>(f).picture(), String::Latin1);
  };
  const auto objectFileName = [](const Frame &f) {
    return dynamic_cast<const GeneralEncapsulatedObjectFrame &>(f).fileName();
  };
  const auto objectDescription = [](const Frame &f) {
    return dynamic_cast<const GeneralEncapsulatedObjectFrame &>(f).description();
  };
  const auto seller = [](const Frame &f) {
    return dynamic_cast<const OwnershipFrame &>(f).seller();
  };
  const auto lastEntry = [](const Frame &f) {
    const auto entries = dynamic_cast<const SynchronizedLyricsFrame &>(f).synchedText();
    // Puts the number of entries before the last text: "1:A" shows that the stray byte 0x42 did
    // not start a second entry. back() needs at least one entry.
    return String::number(static_cast<int>(entries.size())) + ":" + entries.back().text;
  };
  const auto linkDescription = [](const Frame &f) {
    return dynamic_cast<const UserUrlLinkFrame &>(f).description();
  };
  // UTF-16 delimiters count only on a two-byte boundary. In the user link, FF FE 64 00 65 00 00 75
  // has its two adjacent zeros at offsets 5 and 6, which is not a boundary, so the description
  // stays empty. In the picture without a terminator the unfinished description is left in the
  // picture data. A single byte at the end of UTF-16 text is half a character and is dropped:
  // "s\0t" gives "s".
  const struct
  {
    const char *name;
    ByteVector data;
    Parser parse;
    Getter get;
    // Ends at its first zero byte, so an expected text cannot contain one.
    const char *expected;
  } cases[] = {
    // The picture begins right after the first delimiter.
    { "picture, doubled UTF-16 terminator",
      frame("APIC", bytes(raw("\x01image/png\0\x03\xFF\xFE" "d\0\0\0\0\0P"))),
      parser<AttachedPictureFrame>(), pictureDescription, "d" },
    { "picture, odd-length UTF-16 description without terminator",
      frame("APIC", bytes(raw("\x01image/png\0\x03\xFF\xFE" "d\0e"))),
      parser<AttachedPictureFrame>(), pictureData, "\xFF\xFE" "d" },
    { "2.2 picture, UTF-16 description", picFrame(bytes(raw("\x01PNG\x03\xFF\xFE" "d\0\0\0P"))),
      [](const ByteVector &data) { return std::unique_ptr<Frame>(new PicFrame(data)); },
      pictureDescription, "d" },
    { "object, doubled terminator after the file name",
      frame("GEOB", bytes(raw("\0m\0f\0\0d\0obj"))), parser<GeneralEncapsulatedObjectFrame>(),
      objectFileName, "f" },
    { "object, odd-length UTF-16 description without terminator",
      frame("GEOB", bytes(raw("\x01m\0\xFF\xFE" "f\0\0\0\xFF\xFE" "d"))),
      parser<GeneralEncapsulatedObjectFrame>(), objectDescription, "" },
    { "ownership, odd-length UTF-16 seller",
      frame("OWNE", bytes(raw("\x01USD1\0" "20240131\xFF\xFE" "s\0t"))), parser<OwnershipFrame>(),
      seller, "s" },
    { "ownership, terminated seller", frame("OWNE", bytes(raw("\0USD1\0" "20240131shop\0"))),
      parser<OwnershipFrame>(), seller, "shop" },
    { "synchronised lyrics, odd byte after the last entry",
      frame("SYLT",
            bytes(raw("\x01" "eng\x02\x01\xFF\xFE" "d\0\0\0\xFF\xFE" "A\0\0\0\0\0\x03\xE8\x42"))),
      parser<SynchronizedLyricsFrame>(), lastEntry, "1:A" },
    { "user link, UTF-16 description without an aligned terminator",
      frame("WXXX", bytes(raw("\x01\xFF\xFE" "d\0e\0\0u"))), parser<UserUrlLinkFrame>(),
      linkDescription, "" },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<Frame> f = c.parse(isolated(c.data));
    EXPECT_EQ(String(c.expected, String::Latin1), c.get(*f));
  }
}

TEST(DamagedFrames, EncodingBytesBeyondTheFourKnownAreNeverWritten)
{
  // The frames whose field data begins with a text encoding byte.
  const std::vector<std::string> encoded = { "TPE1", "TIPL", "TXXX", "COMM", "USLT", "SYLT",
                                             "WXXX", "APIC", "PIC", "GEOB", "OWNE" };
  // UTF-16LE (4) is read as text; 7 is no encoding at all.
  for(const char encoding : { '\x04', '\x07' }) {
    // Cases are chosen by ID, so a new frame class with an encoding byte is tested here only once
    // its ID is in the list above.
    for(const FrameCase &c : frameCases()) {
      if(std::find(encoded.begin(), encoded.end(), c.id) == encoded.end())
        continue;
      SCOPED_TRACE(std::string(c.name) + ", encoding " + std::to_string(encoding));
      std::string fields = c.fields;
      // Changes a copy, and only the first byte: the text behind it keeps its old form and is now
      // read under an encoding it was not written for.
      fields[0] = encoding;
      const std::unique_ptr<Frame> f = c.parse(isolated(c.whole(bytes(fields))));
      const ByteVector rendered = f->render();
      // Has to be an ASSERT, since the next line reads the byte right after the 10-byte header.
      // The 2.2 picture is also written with that header, so its encoding lies at the same index.
      ASSERT_GT(rendered.size(), 10u);
      // Compared as unsigned, because a plain char may be signed and a value such as 0xFF would
      // then pass as -1.
      EXPECT_LE(static_cast<unsigned char>(rendered[10]), 3);
      // Text that could be read survives the new encoding.
      const std::unique_ptr<Frame> reread(FrameFactory::instance()->createFrame(rendered, 4u));
      // Later lines dereference the frame, so a null result has to end the test here.
      ASSERT_TRUE(reread);
      // Only encoding 4 promises readable text. With 7 it is enough that a known encoding was
      // written and that the frame can be read again.
      if(encoding == String::UTF16LE) {
        EXPECT_EQ(f->toString(), reread->toString());
      }
    }
  }
}

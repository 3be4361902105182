/*
 * Drives the frame base class directly: the unwrapping of field data, rendering, delimited
 * strings, the choice of encoding, and the tables between frame IDs and property keys. RawFrame
 * stores what the base passes to parseFields() and returns it unchanged from renderFields(), so
 * what a test sees is the base's own work. The frame() helper computes the size but takes flags
 * and body as given, so a test can make the two disagree. The Latin-1 handler is state shared
 * outside the frames, and the test that installs one has to take it out again.
 */
#include "mireth/id3/v2/id3v2frame.h"
#include "mireth/id3/v2/id3v2latin1stringhandler.h"
#include "mireth/id3/v2/id3v2latin1stringhandler_p.h"
#include "mireth/id3/v2/id3v2synchdata.h"
#include "mireth/toolkit/propertymap.h"
#include "mireth/toolkit/stringlist.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

using Mireth::ByteVector;
using Mireth::PropertyMap;
using Mireth::String;
using Mireth::StringList;
using Mireth::ID3v2::Frame;
namespace SynchData = Mireth::ID3v2::SynchData;

namespace {

// A frame class that keeps its field data as it is.
class RawFrame : public Frame
{
public:
  explicit RawFrame(const ByteVector &data) :
    Frame(data)
  {
    // Called here and not left to the base constructor: while that runs, virtual calls do not
    // reach parseFields() of this class, and the fields member does not exist yet.
    setData(data);
  }

  // As the frame factory builds frames: a header of the tag's version, then the fields.
  RawFrame(const ByteVector &data, unsigned version) :
    Frame(new Frame::Header(data, version))
  {
    parseFields(fieldData(data));
  }

  String toString() const override { return String(fields, String::Latin1); }

  using Frame::checkTextEncoding;
  using Frame::readStringField;

  ByteVector fields;

protected:
  void parseFields(const ByteVector &data) override { fields = data; }
  ByteVector renderFields() const override { return fields; }
};

// A whole frame: header of the version (size synch-safe in 2.4, plain in 2.3), body.
ByteVector frame(unsigned version, const char *id, unsigned char flags9, const ByteVector &body,
                 unsigned char flags8 = 0)
{
  ByteVector data(id);
  // The size counts the whole body, group byte and length indicator included. Synch-safe numbers
  // carry 7 bits a byte, so 200 is 00 00 01 48 in 2.4 and 00 00 00 C8 in 2.3.
  data.append(version == 3 ? ByteVector::fromUInt(body.size()) : SynchData::fromUInt(body.size()));
  // The first flag byte in the data is the last parameter, so a call that gives one flag value
  // sets the second byte.
  data.append(static_cast<char>(flags8));
  data.append(static_cast<char>(flags9));
  data.append(body);
  return data;
}

ByteVector compress(const ByteVector &data)
{
  // The variable goes in as the capacity and comes back as the length of the stream.
  // compressBound() gives the worst case, so the buffer can hold the result whatever the input.
  uLongf size = compressBound(data.size());
  std::vector<Bytef> out(size);
  compress2(out.data(), &size, reinterpret_cast<const Bytef *>(data.data()), data.size(), 9);
  return ByteVector(reinterpret_cast<const char *>(out.data()), static_cast<unsigned>(size));
}

ByteVector payload()
{
  ByteVector text;
  for(int i = 0; i < 30; ++i)
    text.append(ByteVector("Some text. "));
  return text;
}

// Two-byte group identifier, 4-byte data length indicator and the like.
ByteVector synchSafe(unsigned n)
{
  return SynchData::fromUInt(n);
}

ByteVector plain(unsigned n)
{
  return ByteVector::fromUInt(n);
}

// Upper-cases what it decodes.
class UpperHandler : public Mireth::ID3v2::Latin1StringHandler
{
public:
  String parse(const ByteVector &data) const override
  {
    return String(data, String::Latin1).upper();
  }
};

} // namespace

TEST(ID3v2Frame, FieldDataTakesOffWhatTheFlagsAnnounce)
{
  const ByteVector text = payload();
  const ByteVector zipped = compress(text);
  // Follows each frame under test, so a read past the frame's end would bring foreign bytes into
  // the result. The length 5 is explicit because the data begins with a zero byte.
  const ByteVector next = frame(4, "TPE1", 0, ByteVector("\x00next", 5));
  const struct
  {
    const char *name;
    unsigned version;
    // In 2.4, 0x40 announces a group byte, 0x08 compression, 0x04 encryption and 0x01 a length
    // indicator; in 2.3 it is 0x20 for the group, 0x80 for compression and 0x40 for encryption.
    // The prefixes differ in order too: 2.4 puts the group byte before the length, 2.3 puts it
    // after the size.
    unsigned char flags9;
    ByteVector body;
    // For plain data the indicated length can only shorten: 2 gives "ab" from "abc", and 1000
    // gives the five bytes that are there. Three bytes cannot hold the 4-byte indicator and give
    // nothing. For compressed data it is a limit: the 330 bytes of text against an indicated 100
    // yield nothing, not the first 100.
    ByteVector expected;
  } cases[] = {
    { "plain", 4, 0x00, ByteVector("abc"), ByteVector("abc") },
    { "length indicator", 4, 0x01, synchSafe(3) + ByteVector("abc"), ByteVector("abc") },
    { "length indicator below the data", 4, 0x01, synchSafe(2) + ByteVector("abc"), ByteVector("ab") },
    { "length indicator past the frame", 4, 0x01, synchSafe(1000) + ByteVector("abcde"), ByteVector("abcde") },
    { "length indicator cut short", 4, 0x01, ByteVector("abc"), ByteVector() },
    { "group", 4, 0x40, ByteVector("\x05" "abc"), ByteVector("abc") },
    { "group and length indicator", 4, 0x41, ByteVector("\x05") + synchSafe(3) + ByteVector("abc"),
      ByteVector("abc") },
    { "2.3 group", 3, 0x20, ByteVector("\x05" "abc"), ByteVector("abc") },
    { "compressed", 4, 0x09, synchSafe(text.size()) + zipped, text },
    { "compressed without indicator flag", 4, 0x08, synchSafe(text.size()) + zipped, text },
    { "compressed with group", 4, 0x49, ByteVector("\x07") + synchSafe(text.size()) + zipped, text },
    // 2.3 stores the decompressed size as a plain integer.
    { "2.3 compressed", 3, 0x80, plain(text.size()) + zipped, text },
    { "2.3 compressed with group", 3, 0xA0, plain(text.size()) + ByteVector("\x07") + zipped, text },
    // An indicated size no stream of this size can reach is not believed.
    { "implausible size", 4, 0x09, synchSafe(0x0FFFFFFF) + zipped, text },
    { "size zero", 4, 0x09, synchSafe(0) + zipped, text },
    // A stream that inflates to more than the indicated size is refused.
    { "size below the inflated data", 4, 0x09, synchSafe(100) + zipped, ByteVector() },
    { "not zlib data", 4, 0x09, synchSafe(3) + ByteVector("abcdefgh"), ByteVector() },
    { "nothing after the indicator", 4, 0x09, synchSafe(3), ByteVector() },
    // Encrypted data cannot be read: all of the frame's data, as it is.
    { "encrypted", 4, 0x05, synchSafe(3) + ByteVector("\x01xyz"), synchSafe(3) + ByteVector("\x01xyz") },
    { "2.3 encrypted", 3, 0xC0, plain(3) + ByteVector("\x01xyz"), plain(3) + ByteVector("\x01xyz") },
  };
  for(const auto &c : cases) {
    const RawFrame f(frame(c.version, "TXXX", c.flags9, c.body) + next, c.version);
    EXPECT_EQ(c.expected, f.fields) << c.name;
  }
}

TEST(ID3v2Frame, InflationSeesOnlyTheFramesOwnBytes)
{
  // The frame size covers only half of the compressed stream; the rest follows the
  // frame where the next frame would be. It must not be read.
  const ByteVector text = payload();
  const ByteVector zipped = compress(text);
  const unsigned half = zipped.size() / 2;
  const ByteVector data =
    frame(4, "TXXX", 0x09, synchSafe(text.size()) + zipped.mid(0, half)) + zipped.mid(half);

  const RawFrame f(data, 4u);
  // The complete text would mean that bytes behind the frame were used. A correct beginning and
  // nothing at all are both accepted; the test leaves open how a cut stream is treated.
  EXPECT_LT(f.fields.size(), text.size());
  EXPECT_TRUE(text.startsWith(f.fields) || f.fields.isEmpty());
}

TEST(ID3v2Frame, InflationOfABombIsRefused)
{
  // 4 MiB of zeros in a few KiB, claiming to be small.
  const ByteVector zeros(4u << 20, 0);
  const ByteVector zipped = compress(zeros);
  // Checks the premise: deflate packs such data about 1000 to 1, so 4,194,304 zeros take roughly 4
  // KB, and the size of the input tells little about that of the output.
  ASSERT_LT(zipped.size(), 5000u);
  const RawFrame f(frame(4, "TXXX", 0x09, synchSafe(1000) + zipped), 4u);
  EXPECT_TRUE(f.fields.isEmpty());
}

TEST(ID3v2Frame, ParsesRawBytesAsVersion24)
{
  // The flag 0x40 announces a group byte in 2.4 but encryption in 2.3, so the missing 05 below
  // shows which version was assumed. The ten zero bytes stand behind the frame like padding and
  // must not reach the field data.
  const RawFrame f(frame(4, "TIT2", 0x40, ByteVector("\x05" "abc")) + ByteVector(10, 0));
  EXPECT_EQ(ByteVector("TIT2"), f.frameID());
  // The size is that of the body as stored, group byte included, without the 10 header bytes.
  EXPECT_EQ(4u, f.size());
  EXPECT_EQ(4u, f.header()->version());
  EXPECT_EQ(ByteVector("abc"), f.fields);
  EXPECT_EQ(10u, Frame::headerSize());
  EXPECT_EQ(6u, Frame::headerSize(2));
  EXPECT_EQ(10u, Frame::headerSize(3));
}

TEST(ID3v2Frame, RendersPlainContentWithoutFlags)
{
  const struct
  {
    const char *name;
    unsigned version;
    unsigned char flags8, flags9;
    ByteVector body;
  } cases[] = {
    { "2.4 flags", 4, 0x70, 0x40, ByteVector("\x05" "abc") },
    { "2.4 length indicator", 4, 0x00, 0x01, synchSafe(3) + ByteVector("abc") },
    { "2.4 compressed", 4, 0x00, 0x09, synchSafe(3) + compress(ByteVector("abc")) },
    { "2.3 flags", 3, 0xE0, 0x20, ByteVector("\x05" "abc") },
    { "2.3 compressed", 3, 0x00, 0x80, plain(3) + compress(ByteVector("abc")) },
  };
  for(const auto &c : cases) {
    RawFrame f(frame(c.version, "TIT2", c.flags9, c.body, c.flags8), c.version);
    // The data was unwrapped when it was parsed, so the flags that announced the wrappers must go
    // as well. With 0x40 left set in 2.4, the next reader would take the "a" of "abc" for a group
    // byte.
    EXPECT_EQ(frame(c.version, "TIT2", 0, ByteVector("abc")), f.render()) << c.name;
    f.header()->setVersion(c.version == 3 ? 4 : 3);
    EXPECT_EQ(frame(c.version == 3 ? 4 : 3, "TIT2", 0, ByteVector("abc")), f.render()) << c.name;
  }
}

TEST(ID3v2Frame, EncryptedFramesAreWrittenAsReadInTheirOwnVersionOnly)
{
  const struct
  {
    const char *name;
    unsigned version;
    unsigned char flags8, flags9;
    ByteVector body;
    // 0x45 stands for group, encryption and length indicator, and is kept whole because the body
    // still holds those prefixes. The unsynchronised row loses only 0x02, so 0x06 becomes 0x04;
    // its body has no FF byte, so undoing the scheme leaves it as it was.
    unsigned char writtenFlags9;
  } cases[] = {
    { "2.4", 4, 0x20, 0x45, ByteVector("\x03") + synchSafe(9) + ByteVector("\x80secret"), 0x45 },
    // Frame unsynchronisation is undone on reading and not written.
    { "2.4 unsynchronised", 4, 0x00, 0x06, ByteVector("\x80secret"), 0x04 },
    { "2.3", 3, 0x40, 0xE0, plain(9) + ByteVector("\x80\x03secret"), 0xE0 },
  };
  for(const auto &c : cases) {
    const ByteVector data = frame(c.version, "TALB", c.flags9, c.body, c.flags8);
    RawFrame f(data, c.version);
    EXPECT_EQ(frame(c.version, "TALB", c.writtenFlags9, c.body, c.flags8), f.render()) << c.name;
    // Encrypted data cannot be unwrapped, and the other version has other flag bits and another
    // order of prefixes, so the frame renders to nothing there.
    f.header()->setVersion(c.version == 3 ? 4 : 3);
    EXPECT_TRUE(f.render().isEmpty()) << c.name;
    // Going back gives output again: the refusal does not discard the stored data.
    f.header()->setVersion(c.version);
    EXPECT_FALSE(f.render().isEmpty()) << c.name;
  }
}

TEST(ID3v2Frame, ReadsDelimitedStrings)
{
  const struct
  {
    const char *name;
    ByteVector data;
    String::Type encoding;
    int position;
    String expected;
    // On success the position moves just behind the delimiter: "abc\0def\0" read from 0 ends at 4,
    // and from 4 at 8. Without a delimiter it stays, which is how a caller tells an empty string
    // (0 to 1) from a missing delimiter (0 to 0). In the utf-16 row the zeros at offsets 3 to 5
    // hold one aligned pair, at 4, so reading stops at 6.
    int expectedPosition;
  } cases[] = {
    { "latin-1", ByteVector("abc\0def\0", 8), String::Latin1, 0, "abc", 4 },
    { "latin-1 second", ByteVector("abc\0def\0", 8), String::Latin1, 4, "def", 8 },
    { "latin-1 empty", ByteVector("\0x", 2), String::Latin1, 0, "", 1 },
    { "no delimiter", ByteVector("abc"), String::Latin1, 0, "", 0 },
    { "at the end", ByteVector("abc\0", 4), String::Latin1, 4, "", 4 },
    { "past the end", ByteVector("abc\0", 4), String::Latin1, 9, "", 9 },
    { "negative", ByteVector("abc\0", 4), String::Latin1, -1, "", -1 },
    { "utf-8", ByteVector("\xC3\xA9\0", 3), String::UTF8, 0, String(L"\x00E9", String::UTF16BE), 3 },
    // Two-byte delimiters count only at whole characters from the position.
    { "utf-16be", ByteVector("\x41\x00\x00\x42\x00\x00", 6), String::UTF16BE, 0,
      String(L"\x4100\x0042", String::UTF16BE), 6 },
    { "utf-16", ByteVector("\xFF\xFE\x41\x00\x00\x00\x42", 7), String::UTF16, 0, "A", 6 },
    { "utf-16 odd tail", ByteVector("\x00\x41\x00", 3), String::UTF16BE, 0, "", 0 },
  };
  const RawFrame f(frame(4, "TIT2", 0, ByteVector("x")));
  for(const auto &c : cases) {
    int position = c.position;
    EXPECT_EQ(c.expected, f.readStringField(c.data, c.encoding, &position)) << c.name;
    EXPECT_EQ(c.expectedPosition, position) << c.name;
  }
  EXPECT_EQ(String("abc"), f.readStringField(ByteVector("abc\0", 4), String::Latin1));
}

TEST(ID3v2Frame, Latin1TextGoesThroughTheInstalledHandler)
{
  const UpperHandler handler;
  const RawFrame f(frame(4, "TIT2", 0, ByteVector("x")));
  Mireth::ID3v2::setActiveLatin1StringHandler(&handler);
  const String custom = f.readStringField(ByteVector("abc\0", 4), String::Latin1);
  // The same bytes read as UTF-8 must bypass the handler.
  const String utf8 = f.readStringField(ByteVector("abc\0", 4), String::UTF8);
  // The handler is a local object installed outside the frame, so it must be taken out before this
  // function ends. A null pointer brings back plain decoding, as the last check shows.
  Mireth::ID3v2::setActiveLatin1StringHandler(nullptr);
  EXPECT_EQ(String("ABC"), custom);
  EXPECT_EQ(String("abc"), utf8);
  EXPECT_EQ(String("abc"), f.readStringField(ByteVector("abc\0", 4), String::Latin1));
}

TEST(ID3v2Frame, ChoosesAnEncodingThatCanBeWritten)
{
  const StringList latin("abc");
  // U+0141 lies outside Latin-1 and U+00F3 inside it; one such character is enough to rule Latin-1
  // out.
  const StringList wide(String(L"\x0141\x00F3", String::UTF16BE));
  const auto utf16le = String::UTF16LE;
  const auto invalid = static_cast<String::Type>(7);
  const struct
  {
    StringList fields;
    String::Type encoding;
    unsigned version;
    // In 2.3 only Latin-1 and UTF-16 with a mark can be written, so the other choices become
    // UTF-16 there. 2.4 knows four encodings and falls back to UTF-8.
    String::Type expected;
  } cases[] = {
    { latin, String::Latin1, 3, String::Latin1 },
    { latin, String::Latin1, 4, String::Latin1 },
    { wide, String::Latin1, 3, String::UTF16 },
    { wide, String::Latin1, 4, String::UTF8 },
    { latin, String::UTF8, 3, String::UTF16 },
    { latin, String::UTF8, 4, String::UTF8 },
    { latin, String::UTF16BE, 3, String::UTF16 },
    { latin, String::UTF16BE, 4, String::UTF16BE },
    { wide, String::UTF16, 3, String::UTF16 },
    { wide, String::UTF16, 4, String::UTF16 },
    // Encoding bytes outside 0-3 are never written.
    { latin, utf16le, 3, String::UTF16 },
    { latin, utf16le, 4, String::UTF8 },
    { wide, invalid, 3, String::UTF16 },
    { wide, invalid, 4, String::UTF8 },
  };
  for(const auto &c : cases) {
    EXPECT_EQ(c.expected, Frame::checkEncoding(c.fields, c.encoding, c.version))
      << c.encoding << " " << c.version;
  }
  EXPECT_EQ(String::UTF8, Frame::checkEncoding(wide, String::Latin1));

  RawFrame f(frame(3, "TIT2", 0, ByteVector("x")), 3u);
  // This variant takes the version from the frame's header, so the same call gives another answer
  // after setVersion().
  EXPECT_EQ(String::UTF16, f.checkTextEncoding(wide, String::Latin1));
  f.header()->setVersion(4);
  EXPECT_EQ(String::UTF8, f.checkTextEncoding(wide, String::Latin1));
}

TEST(ID3v2Frame, TextDelimiters)
{
  EXPECT_EQ(ByteVector(1, 0), Frame::textDelimiter(String::Latin1));
  EXPECT_EQ(ByteVector(2, 0), Frame::textDelimiter(String::UTF16));
  EXPECT_EQ(ByteVector(2, 0), Frame::textDelimiter(String::UTF16BE));
  EXPECT_EQ(ByteVector(1, 0), Frame::textDelimiter(String::UTF8));
  EXPECT_EQ(ByteVector(2, 0), Frame::textDelimiter(String::UTF16LE));
  // An unknown type gets the one-byte delimiter, which the text frame tests with encoding byte 5
  // also rely on.
  EXPECT_EQ(ByteVector(1, 0), Frame::textDelimiter(static_cast<String::Type>(9)));
}

TEST(ID3v2Frame, MapsFrameIDsAndKeys)
{
  const struct
  {
    const char *frameID;
    const char *key;
  } cases[] = {
    { "TALB", "ALBUM" },     { "TIT2", "TITLE" },          { "TPE4", "REMIXER" },
    { "TPOS", "DISCNUMBER" }, { "WOAR", "ARTISTWEBPAGE" }, { "COMM", "COMMENT" },
    { "PCST", "PODCAST" },    { "WFED", "PODCASTURL" },    { "GRP1", "GROUPING" },
    { "TCMP", "COMPILATION" },
  };
  for(const auto &c : cases) {
    EXPECT_EQ(String(c.key), Frame::frameIDToKey(ByteVector(c.frameID))) << c.frameID;
    EXPECT_EQ(ByteVector(c.frameID), Frame::keyToFrameID(c.key)) << c.key;
    EXPECT_EQ(ByteVector(c.frameID), Frame::keyToFrameID(String(c.key).upper())) << c.key;
  }

  EXPECT_EQ(ByteVector("TIT2"), Frame::keyToFrameID("title"));
  EXPECT_EQ(ByteVector("TDRC"), Frame::keyToFrameID("Date"));
  EXPECT_TRUE(Frame::keyToFrameID("NOSUCHKEY").isEmpty());
  // Several IDs lead to DATE, but DATE leads back to TDRC only, so the older ones cannot stand in
  // the table above, which is checked in both directions.
  for(const char *obsolete : { "TYER", "TDAT", "TIME", "TRDA", "TDRC" })
    EXPECT_EQ(String("DATE"), Frame::frameIDToKey(ByteVector(obsolete))) << obsolete;
  // No key for IDs without a row, of another length (three characters, longer than
  // four) or in another letter case.
  for(const char *none : { "TT2", "TXXX", "APIC", "tit2", "", "TAL", "TIT2X", "TALBUM" })
    EXPECT_TRUE(Frame::frameIDToKey(ByteVector(none)).isEmpty()) << none;
}

TEST(ID3v2Frame, MapsTXXXDescriptionsAndKeys)
{
  const struct
  {
    const char *description;
    const char *key;
  } cases[] = {
    { "MUSICBRAINZ ALBUM ID", "MUSICBRAINZ_ALBUMID" },
    { "MUSICBRAINZ ALBUM RELEASE COUNTRY", "RELEASECOUNTRY" },
    { "MUSICBRAINZ WORK ID", "MUSICBRAINZ_WORKID" },
    { "MUSICIP PUID", "MUSICIP_PUID" },
  };
  for(const auto &c : cases) {
    EXPECT_EQ(String(c.key), Frame::txxxToKey(c.description));
    EXPECT_EQ(String(c.description), Frame::keyToTXXX(c.key));
  }
  EXPECT_EQ(String("MUSICBRAINZ_ALBUMID"), Frame::txxxToKey("MusicBrainz Album Id"));
  EXPECT_EQ(String("MUSICBRAINZ ALBUM ID"), Frame::keyToTXXX("musicbrainz_albumid"));
  // A description without a row becomes a key by upper-casing, whereas a key without a row, as in
  // the last check, is returned unchanged.
  EXPECT_EQ(String("MY DESCRIPTION"), Frame::txxxToKey("My description"));
  // Only the whole description in any letter case names a row; one of a row's length
  // that differs in its last character, or one character longer, has none.
  EXPECT_EQ(String("ACOUSTID_FINGERPRINT"), Frame::txxxToKey("AcoustID fingerprint"));
  EXPECT_EQ(String("MUSICBRAINZ ALBUM IX"), Frame::txxxToKey("MusicBrainz Album Ix"));
  EXPECT_EQ(String("MUSICBRAINZ ALBUM IDS"), Frame::txxxToKey("MusicBrainz Album Ids"));
  EXPECT_EQ(String("myKey"), Frame::keyToTXXX("myKey"));
}

TEST(ID3v2Frame, FramesWithoutPropertiesReportTheirID)
{
  const RawFrame f(frame(4, "APIC", 0, ByteVector("x")));
  // RawFrame does not override the conversion, so this is the base's default: no property, and the
  // ID in the unsupported data.
  const PropertyMap properties = f.asProperties();
  EXPECT_TRUE(properties.isEmpty());
  EXPECT_EQ(StringList("APIC"), properties.unsupportedData());
}

TEST(ID3v2Frame, SplitsPropertiesByTheFramesThatHoldThem)
{
  PropertyMap source;
  source.insert("TITLE", StringList("T"));
  source.insert("PERFORMER:GUITAR", StringList("G"));
  PropertyMap single, tipl, tmcl;
  // Stands for an entry left from an earlier use; the split must empty its output maps, or the
  // size check below would find two entries.
  tmcl.insert("STALE", StringList("x"));
  Frame::splitProperties(source, single, tipl, tmcl);
  EXPECT_EQ(StringList("T"), single["TITLE"]);
  EXPECT_EQ(1u, single.size());
  EXPECT_EQ(StringList("G"), tmcl["PERFORMER:GUITAR"]);
  EXPECT_EQ(1u, tmcl.size());
  EXPECT_TRUE(tipl.isEmpty());
}

/*
 * Checks how Impulse Tracker modules are read and saved, with one real module and with small files
 * that ItBuilder assembles in memory. The builder computes every position from its own fields, so
 * a test can set names and a message, build the bytes, and then ask the same builder where a name
 * or the message lies. The comment of a tag is one text made of instrument names, sample names and
 * message lines, in that order, and saving splits it up again the same way. Save tests keep the
 * bytes from before and compare them with the stream afterwards, allowing changes only in listed
 * ranges. The builder's fields must therefore stay as they were at build() while its offsets are
 * in use.
 */
#include "mireth/it/itfile.h"

#include "mod/modtestsupport.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

using namespace Mireth;
using namespace ModTest;
using MirethTest::TempFile;

namespace {

// build() pads each header to exactly these sizes; the offset methods rely on it when they
// multiply.
constexpr unsigned instrumentHeaderSize = 554;
constexpr unsigned sampleHeaderSize = 80;

// An IT file built field by field: the 192-byte header, the order list, the header
// positions, the instrument and sample headers, some sample data, and the song
// message either before the headers (followed by other data) or at the end of the file.
struct ItBuilder
{
  std::string title = "Song";
  std::vector<unsigned char> orders = { 0, 1, 255 };
  std::vector<std::string> instruments, samples;
  bool hasMessage = false;
  bool messageAtEnd = false;
  ByteVector message;
  // One byte for each of the 64 channels, as in the volume table. Bit 7 of a panning byte switches
  // its channel off.
  ByteVector panning = ByteVector(64, 32);
  ByteVector volume = ByteVector(64, 64);

  unsigned tableEnd() const
  {
    // The order list takes one byte per entry and the positions four each. With the three default
    // orders, one instrument and one sample this is 192 + 3 + 8 = 203.
    return 192 + static_cast<unsigned>(orders.size() + 4 * (instruments.size() + samples.size()));
  }
  unsigned messageOffset() const
  {
    return messageAtEnd ? dataEnd() : tableEnd();
  }
  unsigned firstHeader() const
  {
    // Only a message placed before the headers moves them: with a table end of 203 and a message
    // of 5 bytes the first header is at 208.
    return tableEnd() + (hasMessage && !messageAtEnd ? message.size() : 0);
  }
  unsigned instrumentOffset(unsigned i) const
  {
    return firstHeader() + i * instrumentHeaderSize;
  }
  unsigned sampleOffset(unsigned k) const
  {
    // Samples follow the last instrument header, so with one instrument at 208 the first sample is
    // at 208 + 554 = 762.
    return instrumentOffset(static_cast<unsigned>(instruments.size())) + k * sampleHeaderSize;
  }
  unsigned dataEnd() const
  {
    // The 100 is the block of sample data that build() writes after the headers; the two numbers
    // must change together. A message at the end starts here.
    return sampleOffset(static_cast<unsigned>(samples.size())) + 100;
  }

  // The order of the appends is the file layout. A field added, dropped or resized shifts what
  // follows, and the offsets used by the tests (34, 46, 54, 56) would no longer fit.
  ByteVector build() const
  {
    ByteVector v("IMPM");
    v.append(field(title, 26)).append(ByteVector(2, 0));
    v.append(le16(static_cast<unsigned>(orders.size()))).append(le16(static_cast<unsigned>(instruments.size())));
    v.append(le16(static_cast<unsigned>(samples.size()))).append(le16(2)).append(le16(0x0214));
    // Bit 0 of the last field, at offset 46, says that there is a message: 7 has it set, 6 has
    // not.
    v.append(le16(0x0200)).append(le16(0x0009)).append(le16(hasMessage ? 7 : 6));
    v.append('\x80').append('\x30').append('\x06').append('\x7D').append('\x80').append('\x02');
    // Message length at 54 in two bytes, then its position at 56 in four. Both are 0 without a
    // message.
    v.append(le16(hasMessage ? message.size() : 0)).append(le32(hasMessage ? messageOffset() : 0));
    // Four zero bytes bring the header to 64; the two channel tables of 64 bytes then end it at
    // 192.
    v.append(ByteVector(4, 0)).append(panning).append(volume);
    for(unsigned char order : orders)
      v.append(static_cast<char>(order));
    for(unsigned i = 0; i < instruments.size(); ++i)
      v.append(le32(instrumentOffset(i)));
    for(unsigned k = 0; k < samples.size(); ++k)
      v.append(le32(sampleOffset(k)));
    if(hasMessage && !messageAtEnd)
      v.append(message);
    for(const std::string &name : instruments) {
      ByteVector h("IMPI");
      // 4 bytes of mark, 12 of file name and 16 of filler put the instrument name at 32, the
      // offset nameFields() uses.
      h.append(field("INSTR.ITI", 12)).append(ByteVector(16, 1)).append(field(name, 26));
      v.append(h.resize(instrumentHeaderSize, '\x11'));
    }
    for(const std::string &name : samples) {
      ByteVector h("IMPS");
      // Mark, file name and these four bytes take 20 bytes, so a sample name starts at 20 and not
      // at 32.
      h.append(field("SAMPLE.ITS", 12)).append('\0').append('\x40').append('\x01').append('\x40');
      h.append(field(name, 26));
      v.append(h.resize(sampleHeaderSize, '\x22'));
    }
    v.append(ByteVector(100, '\x77'));
    if(hasMessage && messageAtEnd)
      v.append(message);
    return v;
  }

  // The ranges a save may change: title, names, the message fields and the message.
  std::vector<Range> nameFields() const
  {
    // Each range is an offset and a length. The title follows the 4-byte mark. Message fields and
    // message are not in the result; each test adds those its case may change.
    std::vector<Range> r = { { 4, 26 } };
    for(unsigned i = 0; i < instruments.size(); ++i)
      r.push_back({ instrumentOffset(i) + 32, 26 });
    for(unsigned k = 0; k < samples.size(); ++k)
      r.push_back({ sampleOffset(k) + 20, 26 });
    return r;
  }
};

} // namespace

TEST(ItFile, ReadsARealFile)
{
  IT::File f(MirethTest::dataPath("it/rough_journey.it").c_str());
  ASSERT_TRUE(f.isValid());
  EXPECT_EQ(f.tag()->title(), "Rough journey");
  EXPECT_EQ(f.tag()->trackerName(), "Impulse Tracker");
  // The song's credits are written into the instrument names, the sample names and
  // the message alike.
  const std::vector<std::string> credits = { "\"Rough journey\"", "by", "Yuri R. Sucupira",
                                             "yuri_sucupira@hotmail.com", "", "" };
  // Blank names stay as empty lines, so six instruments, six samples and four message lines make
  // 16 lines. Only the message leaves out the two blanks at the end of the credits.
  std::vector<std::string> expected = credits;                          // instruments
  expected.insert(expected.end(), credits.begin(), credits.end());      // samples
  expected.insert(expected.end(), credits.begin(), credits.begin() + 4); // message
  EXPECT_EQ(f.tag()->comment(), lines(expected));

  const IT::Properties *p = f.audioProperties();
  EXPECT_EQ(p->channels(), 7);
  // One less than the order list, which takes 49 bytes in this module (see the position table in
  // SavesARealFileInPlace).
  EXPECT_EQ(p->lengthInPatterns(), 48);
  EXPECT_EQ(p->instrumentCount(), 6);
  EXPECT_EQ(p->sampleCount(), 6);
  EXPECT_EQ(p->patternCount(), 10);
  EXPECT_EQ(p->version(), 0x0217);
  EXPECT_EQ(p->compatibleVersion(), 0x0200);
  EXPECT_EQ(p->flags(), 0x103D);
  EXPECT_TRUE(p->stereo());
  EXPECT_EQ(p->special(), 7);
  EXPECT_EQ(p->globalVolume(), 128);
  EXPECT_EQ(p->mixVolume(), 52);
  EXPECT_EQ(p->bpmSpeed(), 6);
  EXPECT_EQ(p->tempo(), 125);
  EXPECT_EQ(p->panningSeparation(), 128);
  EXPECT_EQ(p->pitchWheelDepth(), 0);
  // Four values that are 0 for a module, checked through their sum.
  EXPECT_EQ(p->length() + p->lengthInMilliseconds() + p->bitrate() + p->sampleRate(), 0);
}

TEST(ItFile, CountsEnabledChannelsWithVolume)
{
  // Of 64 channels the first case loses only channel 1, which leaves 63. In the other two the
  // common setting silences all but channel 0, which leaves 1. 0xA0 is the same panning of 32 with
  // bit 7 added.
  const struct {
    const char *name;
    unsigned char panning, volume;
    int channels;
  } cases[] = {
    { "enabled with volume", 32, 64, 63 },
    { "disabled (bit 7 of the panning)", 0xA0, 64, 1 },
    { "enabled, volume 0", 32, 0, 1 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ItBuilder b;
    b.samples = { "s" };
    b.panning = ByteVector(64, static_cast<char>(c.panning));
    b.volume = ByteVector(64, static_cast<char>(c.volume));
    // Channel 0 is always on, channel 1 always off.
    b.panning[0] = 0;
    // The lowest volume that is not 0, which is enough for the channel to count.
    b.volume[0] = 1;
    b.panning[1] = static_cast<char>(0x80);
    // Declared before the file, which keeps a pointer to it, so the stream is destroyed last.
    TestStream stream(b.build());
    IT::File f(&stream);
    ASSERT_TRUE(f.isValid());
    EXPECT_EQ(f.audioProperties()->channels(), c.channels);
  }
}

TEST(ItFile, TheMessageFollowsTheNames)
{
  ItBuilder b;
  b.instruments = { "piano" };
  b.samples = { "low", "high" };
  b.hasMessage = true;
  // The explicit length of 18 takes in the zero byte and the text behind it. Reading must stop at
  // the zero and turn each carriage return into a line break.
  b.message = ByteVector("made\rby\rme\0garbage", 18);
  TestStream stream(b.build());
  IT::File f(&stream);
  ASSERT_TRUE(f.isValid());
  EXPECT_EQ(f.tag()->comment(), "piano\nlow\nhigh\nmade\nby\nme");

  // An empty message adds no line.
  b.message = ByteVector(1, 0);
  // The header still announces a message here, but its single byte is the terminator.
  TestStream empty(b.build());
  IT::File g(&empty);
  ASSERT_TRUE(g.isValid());
  EXPECT_EQ(g.tag()->comment(), "piano\nlow\nhigh");
}

TEST(ItFile, BrokenFilesAreInvalid)
{
  ItBuilder b;
  b.instruments = { "i" };
  b.samples = { "s" };
  b.hasMessage = true;
  b.message = ByteVector("hello", 5);
  // Laid out as tables to 203, message to 208, instrument header to 762, sample header to 842 and
  // data to 942. The changes below keep the size, so the builder's offsets hold for each copy.
  const ByteVector good = b.build();

  ByteVector noMark = good;
  put(noMark, 0, ByteVector("IMPN"));
  ByteVector noInstrumentMark = good;
  put(noInstrumentMark, b.instrumentOffset(0), ByteVector("IMPS"));
  ByteVector noSampleMark = good;
  put(noSampleMark, b.sampleOffset(0), ByteVector("IMPI"));
  ByteVector messagePastEnd = good;
  // The message would start at 940 and, with its 5 bytes, end at 945 in a file of 942.
  put(messagePastEnd, 56, le32(good.size() - 2));
  ByteVector farPosition = good;
  // The last table entry is the sample's position. It is so high that adding the name offset of 20
  // in 32 bits would wrap round to 4, inside the file.
  put(farPosition, b.tableEnd() - 4, le32(0xFFFFFFF0));
  ByteVector manyInstruments = good;
  // 65535 instruments would need 262140 bytes for their positions alone.
  put(manyInstruments, 34, le16(0xFFFF));

  const struct {
    const char *name;
    ByteVector bytes;
  } cases[] = {
    { "no IMPM", noMark },
    { "cut in the header", good.mid(0, 40) },
    { "cut in the channels", good.mid(0, 150) },
    { "cut in the order list", good.mid(0, 193) },
    { "instrument without IMPI", noInstrumentMark },
    { "sample without IMPS", noSampleMark },
    { "message past the end", messagePastEnd },
    { "position past the end", farPosition },
    { "more instruments than the file holds", manyInstruments },
    { "cut in a sample header", good.mid(0, b.sampleOffset(0) + 30) },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TestStream stream(c.bytes);
    IT::File f(&stream);
    // An invalid file must not show half-read text, and save() must refuse and leave every byte of
    // the stream as it was.
    EXPECT_FALSE(f.isValid());
    EXPECT_TRUE(f.tag()->comment().isEmpty());
    EXPECT_TRUE(f.tag()->trackerName().isEmpty());
    EXPECT_FALSE(f.save());
    EXPECT_EQ(*stream.data(), c.bytes);
  }
}

TEST(ItFile, SaveWritesNamesInPlaceAndTheMessageIntoItsArea)
{
  // Here the message lies between the tables and the headers, so its area of 10 bytes cannot grow
  // without moving everything behind it.
  ItBuilder b;
  b.instruments = { "piano", "bass" };
  b.samples = { "low", "high" };
  b.hasMessage = true;
  b.message = ByteVector("0123456789", 10);

  // The first four lines go to the names and the rest to the message. A message that is too long
  // fills all 10 bytes, with no room left for a terminator; a shorter one is padded with zeros.
  const struct {
    const char *name;
    const char *comment;
    ByteVector message;
  } cases[] = {
    { "longer message is cut", "a\nb\nc\nd\nline one\nline two", ByteVector("line one\rl", 10) },
    { "shorter one is zero-filled", "a\nb\nc\nd\nx\ny", ByteVector("x\ry\0\0\0\0\0\0\0", 10) },
    { "fewer lines blank the names, empty message", "a", ByteVector(10, 0) },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const ByteVector before = b.build();
    TestStream stream(before);
    IT::File f(&stream);
    ASSERT_TRUE(f.isValid());
    f.tag()->setTitle("A title longer than twenty-five bytes");
    f.tag()->setComment(c.comment);
    ASSERT_TRUE(f.save());

    const ByteVector &after = *stream.data();
    std::vector<Range> allowed = b.nameFields();
    // The message length and position in the header are not allowed to change: the area keeps its
    // size even when the new text is shorter.
    allowed.push_back({ b.messageOffset(), 10 });
    EXPECT_TRUE(onlyChangedWithin(before, after, allowed));
    // A name field holds 25 characters and a closing zero.
    EXPECT_EQ(after.mid(4, 26), field("A title longer than twent", 26));
    EXPECT_EQ(after.mid(b.messageOffset(), 10), c.message);
    const StringList split = String(c.comment).split("\n");
    const std::vector<String> names(split.begin(), split.end());
    const unsigned nameOffsets[] = { b.instrumentOffset(0) + 32, b.instrumentOffset(1) + 32,
                                     b.sampleOffset(0) + 20, b.sampleOffset(1) + 20 };
    for(unsigned i = 0; i < 4; ++i) {
      // Names beyond the last comment line are expected to be blanked, not left at their old text.
      const std::string name = i < names.size() ? names[i].to8Bit() : "";
      EXPECT_EQ(after.mid(nameOffsets[i], 26), field(name, 26));
    }
  }
}

TEST(ItFile, SaveRewritesAMessageAtTheEnd)
{
  const std::string longText(9000, 'm');
  // With nothing behind the message, the file may grow or shrink with it. The written bytes
  // include the terminator, so the longest message is 7999 characters plus a zero, 8000 bytes in
  // all, and a comment without message lines still writes one zero byte.
  const struct {
    const char *name;
    bool hasMessage;
    String comment;
    ByteVector written;
    String reread;
  } cases[] = {
    { "message at the end grows", true, "i\ns\nfirst\nsecond", ByteVector("first\rsecond\0", 13),
      "i\ns\nfirst\nsecond" },
    { "message at the end shrinks", true, "i\ns\nx", ByteVector("x\0", 2), "i\ns\nx" },
    { "longest message", true, String("i\ns\n") + latin1(longText),
      field(longText, 7999).append('\0'), String("i\ns\n") + latin1(longText.substr(0, 7999)) },
    { "file without a message gets one", false, "i\ns\nnew", ByteVector("new\0", 4), "i\ns\nnew" },
    { "and an empty one without lines", false, "i\ns", ByteVector(1, 0), "i\ns" },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ItBuilder b;
    b.instruments = { "i" };
    b.samples = { "s" };
    b.hasMessage = c.hasMessage;
    b.messageAtEnd = true;
    b.message = ByteVector("old message\0", 12);
    const ByteVector before = b.build();
    TestStream stream(before);
    IT::File f(&stream);
    ASSERT_TRUE(f.isValid());
    f.tag()->setComment(c.comment);
    ASSERT_TRUE(f.save());

    const ByteVector &after = *stream.data();
    // The same with and without an old message, since one at the end does not move the headers:
    // 203 + 554 + 80 + 100 = 937.
    const unsigned end = b.dataEnd();
    // An exact size shows that nothing of the old message remains: 937 + 13 = 950 when it grows,
    // 937 + 2 = 939 when it shrinks.
    ASSERT_EQ(after.size(), end + c.written.size());
    EXPECT_EQ(after.mid(end), c.written);
    EXPECT_EQ(after.toUShort(46, false) & 1, 1);
    EXPECT_EQ(after.toUShort(54, false), c.written.size());
    EXPECT_EQ(after.toUInt(56, false), end);
    std::vector<Range> allowed = b.nameFields();
    allowed.push_back({ 46, 2 });
    // Six bytes cover the message length at 54 and its position at 56.
    allowed.push_back({ 54, 6 });
    // Only the part before the message is compared, as the sizes differ behind it.
    EXPECT_TRUE(onlyChangedWithin(before.mid(0, end), after.mid(0, end), allowed));

    TestStream again(after);
    IT::File reread(&again);
    ASSERT_TRUE(reread.isValid());
    EXPECT_EQ(reread.tag()->comment(), c.reread);
  }
}

// A message position of 0 (or one inside the header and its tables) would put the
// message over the header: the message goes to the end of the file instead.
TEST(ItFile, SaveNeverWritesTheMessageOverTheHeader)
{
  ItBuilder b;
  b.samples = { "s" };
  b.hasMessage = true;
  b.message = ByteVector("IMPM", 4);
  ByteVector before = b.build();
  // With position 0 and a length of 4 the message read is the file's own mark, hence the IMPM
  // expected below.
  put(before, 56, le32(0));
  TestStream stream(before);
  IT::File f(&stream);
  ASSERT_TRUE(f.isValid());
  EXPECT_EQ(f.tag()->comment(), "s\nIMPM");
  f.tag()->setComment("s\nmessage");
  ASSERT_TRUE(f.save());

  const ByteVector &after = *stream.data();
  // Seven letters and a zero are added behind the old end of the file. The former message area
  // stays as it is and is not among the allowed ranges.
  ASSERT_EQ(after.size(), before.size() + 8);
  EXPECT_EQ(after.mid(before.size()), ByteVector("message\0", 8));
  EXPECT_EQ(after.toUInt(56, false), before.size());
  EXPECT_TRUE(onlyChangedWithin(before, after.mid(0, before.size()),
                                { { 4, 26 }, { 54, 6 }, { b.sampleOffset(0) + 20, 26 } }));
}

TEST(ItFile, SavesARealFileInPlace)
{
  const TempFile temp = TempFile::copyOf(MirethTest::dataPath("it/rough_journey.it"));
  const ByteVector before = bytesOf(temp.contents());
  {
    // The block closes the file before its bytes are read back and it is opened again.
    IT::File f(temp.c_str());
    ASSERT_TRUE(f.isValid());
    f.tag()->setTitle("Smooth journey");
    f.tag()->setComment("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\nnew\nmessage");
    ASSERT_TRUE(f.save());
  }
  // The module's message area is 62 bytes at 331, and the new text must stay within it.
  std::vector<Range> allowed = { { 4, 26 }, { 331, 62 } };
  for(unsigned i = 0; i < 12; ++i)
    allowed.push_back({ before.toUInt(192 + 49 + 4 * i, false) + (i < 6 ? 32u : 20u), 26 });
  const ByteVector after = bytesOf(temp.contents());
  EXPECT_TRUE(onlyChangedWithin(before, after, allowed));
  EXPECT_EQ(after.mid(331, 62), ByteVector("new\rmessage\0", 12).resize(62, 0));

  IT::File f(temp.c_str());
  ASSERT_TRUE(f.isValid());
  EXPECT_EQ(f.tag()->title(), "Smooth journey");
  EXPECT_EQ(f.tag()->comment(), "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\nnew\nmessage");
}

TEST(ItFile, SaveFailsWhenReadOnlyOrWhenAWriteFails)
{
  ItBuilder b;
  b.samples = { "s" };
  // The failure checks are shared between formats; this test supplies the file type and the bytes
  // of a module with one sample and no message.
  expectSaveFailures<IT::File>(b.build());
}

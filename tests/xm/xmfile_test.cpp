/*
 * Checks how XM::File reads, validates and saves XM modules, using one real file and files built
 * in memory. XmBuilder::build() turns a description of patterns, instruments and samples into
 * bytes and records where the instrument and sample headers start; a test then parses those bytes
 * through a TestStream and compares the tag, the audio properties or the saved bytes. The recorded
 * offsets exist only once build() has run, so it has to come before any expected position is
 * worked out. The tag's comment holds one name per line, instruments first and samples after them,
 * and the save tests use that order to tell which header receives which line.
 */
#include "mireth/xm/xmfile.h"

#include "mod/modtestsupport.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

using namespace Mireth;
using namespace ModTest;
using MirethTest::TempFile;

namespace {

struct XmSample
{
  std::string name;
  // Both the length stored in the sample header and the number of data bytes build() writes for
  // this sample.
  unsigned length = 16;
};

struct XmInstrument
{
  std::string name;
  std::vector<XmSample> samples;
  // S, counted from the start of the instrument header; 263 is what trackers write.
  unsigned headerSize = 263;
  // E, the size of each sample header.
  unsigned sampleHeaderSize = 40;
};

struct XmPattern
{
  // L, counted from the start of the pattern header; 9 is the full header.
  unsigned headerSize = 9;
  // D; only stored when the header is long enough for it.
  unsigned dataSize = 12;
};

// An XM file built field by field. Every header is cut or padded to the size it
// declares, so that one size can be set wrong on purpose; the offsets of the
// instrument and sample headers are recorded while building.
struct XmBuilder
{
  // Must stay 17 bytes long: build() adds it without padding, and the fixed offsets used by the
  // tests (title at 17, tracker name at 38, header size at 60) count from there.
  ByteVector mark = "Extended Module: ";
  char escape = 0x1A;
  std::string title = "Song";
  std::string trackerName = "FastTracker v2.00";
  // H, counted from offset 60; 276 is what trackers write (with a 256-entry order table).
  unsigned headerSize = 276;
  std::vector<XmPattern> patterns = { XmPattern() };
  std::vector<XmInstrument> instruments;

  // Mutable because build() is const but refills them on each call. The sample offsets run on
  // across instruments, so the first sample of a second instrument follows the last sample of the
  // first.
  mutable std::vector<unsigned> instrumentOffsets, sampleOffsets;

  ByteVector build() const
  {
    ByteVector v = mark;
    // 17 bytes of mark, 20 of title, 1 escape byte, 20 of tracker name and 2 of version put the
    // header size at offset 60.
    v.append(field(title, 20)).append(escape).append(field(trackerName, 20)).append(le16(0x0104));
    v.append(le32(headerSize));
    // Eight 16-bit fields follow the 4-byte size, so they start at offset 64. The pattern count is
    // the fourth (offset 70) and the instrument count the fifth (offset 72); both are taken from
    // the vectors, so they match what is written below.
    ByteVector fields = le16(3);
    fields.append(le16(1)).append(le16(8)).append(le16(static_cast<unsigned>(patterns.size())));
    fields.append(le16(static_cast<unsigned>(instruments.size()))).append(le16(1)).append(le16(6));
    fields.append(le16(125));
    for(unsigned i = 0; i < 256; ++i)
      fields.append(static_cast<char>(i % 4));
    // The declared size includes its own 4 bytes: 276 leaves 272, which is 16 bytes of fields and
    // 256 of order table. Sizes below 4 are caught because the unsigned subtraction would wrap to
    // a huge length.
    v.append(fields.resize(headerSize >= 4 ? headerSize - 4 : 0));

    for(const XmPattern &p : patterns) {
      ByteVector header = le32(p.headerSize);
      // The data size comes after 4 + 1 + 2 bytes, at offset 7 of the pattern header, so a header
      // of 7 bytes loses it and one of 9 just holds it.
      header.append('\0').append(le16(64)).append(le16(p.dataSize));
      v.append(header.resize(p.headerSize, 0));
      // Without a complete data size in the header a reader cannot know of any packed data, so
      // none is written.
      if(p.headerSize >= 9)
        v.append(ByteVector(p.dataSize, '\x80'));
    }

    instrumentOffsets.clear();
    sampleOffsets.clear();
    for(const XmInstrument &in : instruments) {
      instrumentOffsets.push_back(v.size());
      ByteVector header = le32(in.headerSize);
      // Offsets within the instrument header: name at 4, sample count at 27, sample header size at
      // 29, ending at 33. A header of 29 bytes therefore still holds the count but not the sample
      // header size.
      header.append(field(in.name, 22)).append('\0').append(le16(static_cast<unsigned>(in.samples.size())));
      header.append(le32(in.sampleHeaderSize));
      // Instrument padding, sample padding and sample data use different nonzero fillers (1, 2 and
      // 3), so zeros written outside a name field show up as changes.
      v.append(header.resize(in.headerSize, '\x01'));
      unsigned dataSize = 0;
      for(const XmSample &s : in.samples) {
        sampleOffsets.push_back(v.size());
        ByteVector sample = le32(s.length);
        // The length and these fields fill the first 18 bytes, so the name lies at offset 18 and a
        // full header is 18 + 22 = 40 bytes.
        sample.append(le32(0)).append(le32(0)).append('\x40').append('\0').append('\0');
        sample.append('\x80').append('\0').append('\0').append(field(s.name, 22));
        v.append(sample.resize(in.sampleHeaderSize, '\x02'));
        dataSize += s.length;
      }
      // The data of an instrument's samples follows the last of its sample headers as one block;
      // it does not alternate with the headers.
      v.append(ByteVector(dataSize, '\x03'));
    }
    return v;
  }
};

// The shared starting point for several tests. The second instrument has no samples and a 29-byte
// header, which cuts off the sample header size, and it ends the file; tests that shorten or
// corrupt the file depend on that.
XmBuilder twoInstruments()
{
  XmBuilder b;
  XmInstrument piano;
  piano.name = "piano";
  piano.samples = { { "low", 100 }, { "high", 50 } };
  XmInstrument empty;
  empty.name = "empty";
  empty.headerSize = 29;
  b.instruments = { piano, empty };
  return b;
}

} // namespace

TEST(XmFile, ReadsARealFile)
{
  XM::File f(MirethTest::dataPath("xm/music_menu.xm").c_str());
  ASSERT_TRUE(f.isValid());
  EXPECT_EQ(f.tag()->title(), "                    ");
  EXPECT_EQ(f.tag()->trackerName(), "FastTracker v2.00   ");
  std::vector<std::string> expected(18);
  expected[0] = "        Starshoot ";
  expected[1] = "       menu music";
  expected[3] = "hehehe";
  // resize() fills just the 11 added entries: the 18 instrument lines keep their values, empty
  // where none was set, and each sample name is 22 spaces.
  expected.resize(18 + 11, std::string(22, ' '));
  EXPECT_EQ(f.tag()->comment(), lines(expected));

  const XM::Properties *p = f.audioProperties();
  EXPECT_EQ(p->version(), 0x0104);
  EXPECT_EQ(p->lengthInPatterns(), 9);
  EXPECT_EQ(p->restartPosition(), 0);
  EXPECT_EQ(p->channels(), 8);
  EXPECT_EQ(p->patternCount(), 11);
  EXPECT_EQ(p->instrumentCount(), 18);
  EXPECT_EQ(p->sampleCount(), 11u);
  EXPECT_EQ(p->flags(), 0);
  EXPECT_EQ(p->tempo(), 8);
  EXPECT_EQ(p->bpmSpeed(), 125);
  // One check for four values: the sum is 0 when none of them is reported, assuming none is
  // negative.
  EXPECT_EQ(p->length() + p->lengthInMilliseconds() + p->bitrate() + p->sampleRate(), 0);
}

TEST(XmFile, ReadsInstrumentNamesThenSampleNames)
{
  const XmBuilder b = twoInstruments();
  TestStream stream(b.build());
  XM::File f(&stream);
  ASSERT_TRUE(f.isValid());
  EXPECT_EQ(f.tag()->title(), "Song");
  EXPECT_EQ(f.tag()->trackerName(), "FastTracker v2.00");
  // Names are grouped by kind, not by owner: "empty" comes before "low" although the samples
  // belong to "piano".
  EXPECT_EQ(f.tag()->comment(), "piano\nempty\nlow\nhigh");
  EXPECT_EQ(f.audioProperties()->sampleCount(), 2u);
  EXPECT_EQ(f.properties()["TRACKERNAME"], StringList("FastTracker v2.00"));
}

TEST(XmFile, HeadersAreReadAsFarAsTheirSizesAllow)
{
  // The size includes its own 4 bytes and each field takes 2, so 4 + 8 * 2 = 20 covers the eight
  // fields and 4 + 3 * 2 = 10 covers three. Fields beyond the declared size are expected to read
  // as 0, with the file still valid.
  const struct {
    const char *name;
    unsigned headerSize;
    unsigned short lengthInPatterns, restartPosition, channels, patternCount, tempo, bpmSpeed;
  } cases[] = {
    { "all eight fields", 20, 3, 1, 8, 0, 6, 125 },
    { "the usual size", 276, 3, 1, 8, 0, 6, 125 },
    { "only the first three", 10, 3, 1, 8, 0, 0, 0 },
    { "none", 4, 0, 0, 0, 0, 0, 0 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    XmBuilder b;
    b.headerSize = c.headerSize;
    // With no patterns or instruments the file ends right after the header, so nothing later can
    // influence the result.
    b.patterns.clear();
    TestStream stream(b.build());
    XM::File f(&stream);
    ASSERT_TRUE(f.isValid());
    const XM::Properties *p = f.audioProperties();
    EXPECT_EQ(p->lengthInPatterns(), c.lengthInPatterns);
    EXPECT_EQ(p->restartPosition(), c.restartPosition);
    EXPECT_EQ(p->channels(), c.channels);
    EXPECT_EQ(p->tempo(), c.tempo);
    EXPECT_EQ(p->bpmSpeed(), c.bpmSpeed);
    EXPECT_EQ(p->instrumentCount(), 0);
    EXPECT_TRUE(f.tag()->comment().isEmpty());
  }

  // A short instrument header holds part of the name, and no samples.
  XmBuilder b;
  XmInstrument in;
  in.name = "a name of twenty chars";
  // 20 bytes less the 4 of the size leave 16 for the name, giving "a name of twenty". The sample
  // count at offset 27 is outside the header, so the sample that build() still writes is left as
  // trailing bytes.
  in.headerSize = 20;
  in.samples = { { "never read", 10 } };
  b.instruments = { in };
  TestStream stream(b.build());
  XM::File f(&stream);
  ASSERT_TRUE(f.isValid());
  EXPECT_EQ(f.tag()->comment(), "a name of twenty");
  EXPECT_EQ(f.audioProperties()->sampleCount(), 0u);
}

TEST(XmFile, MarksAndSizesDecideValidity)
{
  // Each change starts from a fresh twoInstruments(), so a case differs from a valid file in one
  // respect. The 32-byte instrument header cuts the last byte off the sample header size (offsets
  // 29 to 32) while the instrument still has two samples.
  const struct {
    const char *name;
    void (*change)(XmBuilder &);
    bool valid;
  } cases[] = {
    { "17 zero bytes for the mark", [](XmBuilder &b) { b.mark = ByteVector(17, 0); }, true },
    { "other mark", [](XmBuilder &b) { b.mark = "Extended Module:_"; }, false },
    { "zero instead of 0x1A", [](XmBuilder &b) { b.escape = 0; }, true },
    { "other byte instead of 0x1A", [](XmBuilder &b) { b.escape = 0x1B; }, false },
    { "header size below 4", [](XmBuilder &b) { b.headerSize = 3; }, false },
    { "pattern header size below 4", [](XmBuilder &b) { b.patterns[0].headerSize = 3; }, false },
    { "instrument header size below 4",
      [](XmBuilder &b) { b.instruments[1].headerSize = 3; }, false },
    { "instrument header too short for the sample header size",
      [](XmBuilder &b) { b.instruments[0].headerSize = 32; }, false },
    { "sample headers of 0 bytes", [](XmBuilder &b) { b.instruments[0].sampleHeaderSize = 0; }, false },
    { "sample headers of 1 byte", [](XmBuilder &b) { b.instruments[0].sampleHeaderSize = 1; }, true },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    XmBuilder b = twoInstruments();
    c.change(b);
    TestStream stream(b.build());
    XM::File f(&stream);
    EXPECT_EQ(f.isValid(), c.valid);
    if(!c.valid) {
      // A rejected file must not expose names or counts gathered before the bad field was met.
      EXPECT_TRUE(f.tag()->comment().isEmpty());
      EXPECT_EQ(f.audioProperties()->sampleCount(), 0u);
    }
  }
}

TEST(XmFile, CountsAndSizesPastTheEndOfTheFileMakeItInvalid)
{
  const XmBuilder b = twoInstruments();
  // build() has to run before instrumentOffsets is read below.
  const ByteVector good = b.build();
  const unsigned pattern = 60 + b.headerSize;
  const unsigned instrument = b.instrumentOffsets[0];
  // The offsets follow the layout in build(): the first pattern header is at 60 + 276 = 336, its
  // data size at 343, and the first instrument at 336 + 9 + 12 = 357. Adding 263 passes the
  // instrument header and reaches the first sample header, which begins with the sample length.
  const struct {
    const char *name;
    unsigned offset;
    ByteVector value;
  } cases[] = {
    { "header size", 60, le32(0xFFFFFFF0) },
    { "pattern count", 70, le16(0xFFFF) },
    { "instrument count", 72, le16(0xFFFF) },
    { "pattern header size", pattern, le32(0xFFFFFFFF) },
    { "pattern data size", pattern + 7, le16(0xFFFF) },
    { "instrument header size", instrument, le32(0xFFFFFFFF) },
    { "sample count", instrument + 27, le16(0xFFFF) },
    { "sample header size", instrument + 29, le32(0xFFFFFFFF) },
    { "sample length", instrument + 263, le32(0xFFFFFFFF) },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ByteVector bytes = good;
    put(bytes, c.offset, c.value);
    TestStream stream(bytes);
    XM::File f(&stream);
    EXPECT_FALSE(f.isValid());
    // Saving must refuse a file that did not parse and leave its bytes as they were, since the
    // places of the names are not known.
    EXPECT_FALSE(f.save());
    EXPECT_EQ(*stream.data(), bytes);
  }
  // The last instrument ends the file: any cut leaves a header short.
  for(unsigned size = 0; size < good.size(); size += 7) {
    TestStream stream(good.mid(0, size));
    XM::File f(&stream);
    EXPECT_FALSE(f.isValid()) << size;
  }
}

TEST(XmFile, SaveWritesTheNamesWhereTheyWereRead)
{
  const struct {
    const char *name;
    void (*change)(XmBuilder &);
  } cases[] = {
    { "usual sizes", [](XmBuilder &) {} },
    // The packed data size lies beyond a pattern header of 7 bytes: it is not read, and
    // the bytes after the header belong to the next pattern or instrument.
    { "pattern header without its data size", [](XmBuilder &b) {
        // The second pattern has a full header, so it is found only if the reader moves on by
        // exactly 7 bytes.
        b.patterns[0].headerSize = 7;
        b.patterns.push_back(XmPattern());
      } },
    // A sample header of 4 bytes holds just the sample length, whose data must be
    // passed on the way to the next instrument.
    { "sample headers of 4 bytes", [](XmBuilder &b) { b.instruments[0].sampleHeaderSize = 4; } },
    { "sample headers of 30 bytes", [](XmBuilder &b) { b.instruments[0].sampleHeaderSize = 30; } },
    { "long sample headers", [](XmBuilder &b) { b.instruments[0].sampleHeaderSize = 64; } },
    { "instrument header of 20 bytes", [](XmBuilder &b) { b.instruments[1].headerSize = 20; } },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    XmBuilder b = twoInstruments();
    c.change(b);
    // Built after the change, so that the recorded offsets fit the altered sizes.
    const ByteVector before = b.build();
    TestStream stream(before);
    XM::File f(&stream);
    ASSERT_TRUE(f.isValid());
    f.tag()->setTitle("A title longer than twenty bytes");
    f.tag()->setTrackerName("Mireth");
    // Three lines for two instruments and two samples: the second line is too long for its field,
    // and the fourth is absent, so the last sample name has to be cleared.
    f.tag()->setComment("Grand piano\nA name longer than twenty-two bytes\nbass");
    ASSERT_TRUE(f.save());

    const ByteVector &after = *stream.data();
    // The name gets what the header leaves after its 4-byte size, at most 22: 29 bytes allow 22,
    // and 20 bytes allow 16.
    const unsigned instrumentName = std::min(b.instruments[1].headerSize - 4, 22u);
    // Header sizes of 30, 40 and 64 give 12, 22 and 22 bytes of name. A 4-byte header gives 0;
    // testing against 18 first keeps the unsigned subtraction from wrapping.
    const unsigned sampleName = b.instruments[0].sampleHeaderSize > 18
                                  ? std::min(b.instruments[0].sampleHeaderSize - 18, 22u) : 0;
    std::vector<Range> fields = { { 17, 20 }, { 38, 20 }, { b.instrumentOffsets[0] + 4, 22 },
                                  { b.instrumentOffsets[1] + 4, instrumentName } };
    for(unsigned offset : b.sampleOffsets)
      fields.push_back({ offset + 18, sampleName });
    // Covers the whole file, so padding, pattern data and sample data have to come through
    // unchanged.
    EXPECT_TRUE(onlyChangedWithin(before, after, fields));
    EXPECT_EQ(after.mid(17, 20), field("A title longer than ", 20));
    EXPECT_EQ(after.mid(38, 20), field("Mireth", 20));
    EXPECT_EQ(after.mid(b.instrumentOffsets[0] + 4, 22), field("Grand piano", 22));
    EXPECT_EQ(after.mid(b.instrumentOffsets[1] + 4, instrumentName),
              field("A name longer than twenty-two bytes", instrumentName));
    if(sampleName > 0) {
      EXPECT_EQ(after.mid(b.sampleOffsets[0] + 18, sampleName), field("bass", sampleName));
      EXPECT_EQ(after.mid(b.sampleOffsets[1] + 18, sampleName), ByteVector(sampleName, 0));
    }
  }
}

// A sample header too short for its name still has its line in the comment, so the
// names of the later samples go back to their own headers.
TEST(XmFile, SampleHeadersWithoutNamesKeepTheirLines)
{
  XmBuilder b;
  XmInstrument shortHeaders;
  shortHeaders.name = "short";
  // 18 bytes end exactly where the name would start.
  shortHeaders.sampleHeaderSize = 18;
  shortHeaders.samples = { { "", 8 }, { "", 8 } };
  XmInstrument named;
  named.name = "named";
  named.samples = { { "x", 8 } };
  b.instruments = { shortHeaders, named };
  const ByteVector before = b.build();
  TestStream stream(before);
  XM::File f(&stream);
  ASSERT_TRUE(f.isValid());
  // Lines three and four are the empty names of the two short headers; "x" is the fifth line.
  EXPECT_EQ(f.tag()->comment(), "short\nnamed\n\n\nx");
  f.tag()->setComment("a\nb\nc\nd\ne");
  ASSERT_TRUE(f.save());
  const ByteVector &after = *stream.data();
  // Had the nameless samples been skipped, "c" would land here. The lines "c" and "d" have no
  // field to go to and are dropped.
  EXPECT_EQ(after.mid(b.sampleOffsets[2] + 18, 22), field("e", 22));
  EXPECT_TRUE(onlyChangedWithin(before, after, { { 17, 20 }, { 38, 20 }, { b.instrumentOffsets[0] + 4, 22 },
                                                 { b.instrumentOffsets[1] + 4, 22 },
                                                 { b.sampleOffsets[2] + 18, 22 } }));
}

TEST(XmFile, SavesARealFileInPlace)
{
  const TempFile temp = TempFile::copyOf(MirethTest::dataPath("xm/music_menu.xm"));
  const ByteVector before = bytesOf(temp.contents());
  std::vector<std::string> names;
  for(unsigned i = 0; i < 18 + 11; ++i)
    names.push_back("name " + std::to_string(i));
  {
    XM::File f(temp.c_str());
    ASSERT_TRUE(f.isValid());
    f.tag()->setTitle("Starshoot menu");
    f.tag()->setComment(lines(names));
    ASSERT_TRUE(f.save());
  }
  // Where the headers lie, from a walk of the file made outside the library.
  const unsigned instruments[] = { 10781, 11214, 30723, 34438, 40265, 47400, 54391, 61756, 68537,
                                   97002, 125975, 126008, 126041, 126074, 126107, 126140, 126173,
                                   126206 };
  const unsigned samples[] = { 11044, 11477, 30986, 34701, 40528, 47663, 54654, 62019, 68800,
                               97265, 126469 };
  std::vector<Range> fields = { { 17, 20 }, { 38, 20 } };
  for(unsigned offset : instruments)
    fields.push_back({ offset + 4, 22 });
  for(unsigned offset : samples)
    fields.push_back({ offset + 18, 22 });
  const ByteVector after = bytesOf(temp.contents());
  EXPECT_TRUE(onlyChangedWithin(before, after, fields));
  EXPECT_EQ(after.mid(samples[10] + 18, 22), field("name 28", 22));

  XM::File f(temp.c_str());
  ASSERT_TRUE(f.isValid());
  EXPECT_EQ(f.tag()->title(), "Starshoot menu");
  EXPECT_EQ(f.tag()->comment(), lines(names));
}

TEST(XmFile, SaveFailsWhenReadOnlyOrWhenAWriteFails)
{
  // Starts from bytes that parse as valid, so a failed save is not due to the content.
  expectSaveFailures<XM::File>(twoInstruments().build());
}

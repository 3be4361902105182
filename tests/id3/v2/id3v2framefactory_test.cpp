/*
 * Feeds hand-built frame bytes to FrameFactory::createFrame and checks what comes back: the
 * converted ID, the concrete frame class, the text encoding, or null for input that cannot be a
 * frame. Most tests go through create(), which uses the process-wide factory unless the caller
 * passes one, so a changed default encoding has to stay inside a local TestFactory. The last two
 * tests parse whole tags instead, because merging date frames or splitting a people list involves
 * more than the single frame a createFrame call returns.
 */
#include "mireth/id3/v2/id3v2framefactory.h"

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
#include "mireth/id3/v2/frames/userurllinkframe.h"
#include "mireth/id3/v2/frames/usertextidentificationframe.h"
#include "mireth/id3/v2/id3v2tag.h"

#include "id3/v2/id3v2builders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

using namespace Mireth;
using namespace Mireth::ID3v2;
using ID3v2Test::bytes;
using ID3v2Test::frame;
using ID3v2Test::textFrame;

namespace {

// A factory of its own, so that tests can set the default encoding without touching
// the process-wide one.
class TestFactory : public FrameFactory
{
public:
  TestFactory() = default;
  ~TestFactory() override = default;
};

// Takes ownership of the raw pointer from createFrame. A rejected frame arrives as null and
// becomes an empty unique_ptr, which is why callers test the pointer itself before they look at
// the frame.
std::unique_ptr<Frame> create(const ByteVector &data, unsigned version,
                              const FrameFactory *factory = FrameFactory::instance())
{
  return std::unique_ptr<Frame>(factory->createFrame(data, version));
}

// Field data that every frame class accepts: an encoding byte and some text.
const ByteVector someFields = bytes(std::string("\0eng\0abc\0def", 12));

} // namespace

// Conversion of three-character 2.2 IDs to their four-character 2.4 names. The mapping is not one
// to one: TRD and TYE both end up as TDRC. An ID with no known counterpart, such as XYZ, still
// produces a frame and keeps its three characters.
TEST(ID3v2FrameFactory, Converts22FrameIDs)
{
  const struct
  {
    const char *v22;
    const char *v24;
  } rows[] = {
    { "BUF", "RBUF" }, { "CNT", "PCNT" }, { "COM", "COMM" }, { "CRA", "AENC" },
    { "ETC", "ETCO" }, { "GEO", "GEOB" }, { "IPL", "TIPL" }, { "MCI", "MCDI" },
    { "MLL", "MLLT" }, { "POP", "POPM" }, { "REV", "RVRB" }, { "SLT", "SYLT" },
    { "STC", "SYTC" }, { "TAL", "TALB" }, { "TBP", "TBPM" }, { "TCM", "TCOM" },
    { "TCO", "TCON" }, { "TCP", "TCMP" }, { "TCR", "TCOP" }, { "TDY", "TDLY" },
    { "TEN", "TENC" }, { "TFT", "TFLT" }, { "TKE", "TKEY" }, { "TLA", "TLAN" },
    { "TLE", "TLEN" }, { "TMT", "TMED" }, { "TOA", "TOPE" }, { "TOF", "TOFN" },
    { "TOL", "TOLY" }, { "TOR", "TDOR" }, { "TOT", "TOAL" }, { "TP1", "TPE1" },
    { "TP2", "TPE2" }, { "TP3", "TPE3" }, { "TP4", "TPE4" }, { "TPA", "TPOS" },
    { "TPB", "TPUB" }, { "TRC", "TSRC" }, { "TRD", "TDRC" }, { "TRK", "TRCK" },
    { "TS2", "TSO2" }, { "TSA", "TSOA" }, { "TSC", "TSOC" }, { "TSP", "TSOP" },
    { "TSS", "TSSE" }, { "TST", "TSOT" }, { "TT1", "TIT1" }, { "TT2", "TIT2" },
    { "TT3", "TIT3" }, { "TXT", "TEXT" }, { "TXX", "TXXX" }, { "TYE", "TDRC" },
    { "UFI", "UFID" }, { "ULT", "USLT" }, { "WAF", "WOAF" }, { "WAR", "WOAR" },
    { "WAS", "WOAS" }, { "WCM", "WCOM" }, { "WCP", "WCOP" }, { "WPB", "WPUB" },
    { "WXX", "WXXX" }, { "PCS", "PCST" }, { "TCT", "TCAT" }, { "TDR", "TDRL" },
    { "TDS", "TDES" }, { "TID", "TGID" }, { "WFD", "WFED" }, { "MVN", "MVNM" },
    { "MVI", "MVIN" }, { "GP1", "GRP1" },
    // Not in the table: kept as they are.
    { "PIC", "APIC" }, { "XYZ", "XYZ" },
  };

  for(const auto &row : rows) {
    SCOPED_TRACE(row.v22);
    // One body serves all the rows, since only the ID is under test. It begins with encoding byte
    // 0 and contains further zero bytes, so it was built with an explicit length of 12 rather than
    // as a plain C string.
    const auto f = create(frame(2, row.v22, someFields), 2);
    // ASSERT rather than EXPECT, because the lines below dereference f and a null frame has to end
    // the test here.
    ASSERT_TRUE(f);
    EXPECT_EQ(ByteVector(row.v24), f->frameID());
    // A 2.2 header has no flag bytes, so a set flag could come only from the factory. It has to
    // stay clear here, even for the unknown XYZ, since the factory sets it for old frames that
    // have no 2.4 form.
    EXPECT_FALSE(f->header()->tagAlterPreservation());
  }
}

// Renaming depends on the version the data claims. TYER, TORY and IPLS are replaced when read as
// 2.3 but kept when they occur in a 2.4 tag, while the transposed TRDC is corrected to TDRC in
// 2.4.
TEST(ID3v2FrameFactory, Converts23FrameIDsAndKeeps24)
{
  const struct
  {
    unsigned version;
    const char *id;
    const char *converted;
  } rows[] = {
    { 3, "TORY", "TDOR" },
    { 3, "TYER", "TDRC" },
    { 3, "IPLS", "TIPL" },
    { 3, "TIT2", "TIT2" },
    { 3, "TDRC", "TDRC" },
    { 4, "TRDC", "TDRC" },
    { 4, "TYER", "TYER" },
    { 4, "TORY", "TORY" },
    { 4, "IPLS", "IPLS" },
  };

  for(const auto &row : rows) {
    SCOPED_TRACE(row.id);
    const auto f = create(frame(row.version, row.id, someFields), row.version);
    ASSERT_TRUE(f);
    EXPECT_EQ(ByteVector(row.converted), f->frameID());
    // The first letter of the resulting ID predicts the class. IPLS read as 2.3 becomes TIPL and
    // must be a text frame; the same ID read as 2.4 stays IPLS and must not be one.
    EXPECT_EQ(row.converted[0] == 'T', dynamic_cast<TextIdentificationFrame *>(f.get()) != nullptr);
  }
}

// Old frames with no direct successor are still returned, not dropped: the ID stays unconverted
// and the content is left unparsed. TDAT, TIME, TDA and TIM belong to this group, although reading
// a whole tag can still fold their values into TDRC, as a later test shows.
TEST(ID3v2FrameFactory, KeepsFramesWithout24FormAsUnknownAndMarksThem)
{
  const struct
  {
    unsigned version;
    const char *id;
  } rows[] = {
    { 2, "CRM" }, { 2, "EQU" }, { 2, "LNK" }, { 2, "RVA" }, { 2, "TIM" }, { 2, "TSI" },
    { 2, "TDA" }, { 3, "EQUA" }, { 3, "RVAD" }, { 3, "TIME" }, { 3, "TRDA" }, { 3, "TSIZ" },
    { 3, "TDAT" },
  };

  for(const auto &row : rows) {
    SCOPED_TRACE(row.id);
    const auto f = create(frame(row.version, row.id, someFields), row.version);
    ASSERT_TRUE(f);
    EXPECT_EQ(ByteVector(row.id), f->frameID());
    const auto *unknown = dynamic_cast<UnknownFrame *>(f.get());
    ASSERT_NE(nullptr, unknown);
    // The whole body has to survive, including the leading encoding byte that a text frame would
    // have consumed.
    EXPECT_EQ(someFields, unknown->data());
    EXPECT_TRUE(f->header()->tagAlterPreservation());
  }
}

TEST(ID3v2FrameFactory, Reads22FramesIn23Tags)
{
  // Three-character IDs padded with a zero byte.
  auto f = create(frame(3, ByteVector("TT2\0", 4), bytes(std::string("\0Title", 6))), 3);
  ASSERT_TRUE(f);
  EXPECT_EQ(ByteVector("TIT2"), f->frameID());
  EXPECT_EQ(String("Title"), f->toString());
  // Only the ID is treated as 2.2. The frame has a 2.3 header with four size bytes and two flag
  // bytes, so its version must stay 3.
  EXPECT_EQ(3u, f->header()->version());

  f = create(frame(3, ByteVector("XYZ\0", 4), someFields), 3);
  ASSERT_TRUE(f);
  // Even without a conversion the padding byte is removed, leaving an ID of three characters.
  EXPECT_EQ(ByteVector("XYZ"), f->frameID());
}

// Checks two things for each ID: which class the factory builds, and whether a default encoding
// set on the factory replaces the one stored in the frame. Each row is read twice, once with the
// UTF-8 factory and once with the shared one.
TEST(ID3v2FrameFactory, BuildsTheFrameClassOfEachID)
{
  TestFactory factory;
  // UTF-8 differs from the Latin-1 that encoding byte 0 in the test data stands for, so an
  // override can be told apart from the encoding that was read.
  factory.setDefaultTextEncoding(String::UTF8);

  // The encoding of a frame class that has one, -1 for the others.
  const auto encodingOf = [](const Frame *f) -> int {
    // A cast to a base class also matches derived ones, so this branch has to cover TXXX, and the
    // AttachedPictureFrame branch below has to cover the 2.2 picture class. Neither derived class
    // has a branch of its own.
    if(auto *t = dynamic_cast<const TextIdentificationFrame *>(f))
      return t->textEncoding();
    if(auto *c = dynamic_cast<const CommentsFrame *>(f))
      return c->textEncoding();
    if(auto *p = dynamic_cast<const AttachedPictureFrame *>(f))
      return p->textEncoding();
    if(auto *g = dynamic_cast<const GeneralEncapsulatedObjectFrame *>(f))
      return g->textEncoding();
    if(auto *w = dynamic_cast<const UserUrlLinkFrame *>(f))
      return w->textEncoding();
    if(auto *u = dynamic_cast<const UnsynchronizedLyricsFrame *>(f))
      return u->textEncoding();
    if(auto *s = dynamic_cast<const SynchronizedLyricsFrame *>(f))
      return s->textEncoding();
    if(auto *o = dynamic_cast<const OwnershipFrame *>(f))
      return o->textEncoding();
    return -1;
  };

  // A plain function pointer is enough because the lambdas made by CLASS capture nothing.
  typedef bool (*IsClass)(const Frame *);
  const struct
  {
    unsigned version;
    const char *id;
    // Compares typeid and not the result of a dynamic_cast, so the match is exact: a TXXX frame
    // built as a plain TextIdentificationFrame would fail. WFED is the row to watch, since it
    // begins with W but must be a text frame and not a UrlLinkFrame.
    IsClass isClass;
    bool getsDefaultEncoding;
  } rows[] = {
#define CLASS(T) [](const Frame *f) { return typeid(*f) == typeid(T); }
    { 4, "TIT2", CLASS(TextIdentificationFrame), true },
    { 4, "WFED", CLASS(TextIdentificationFrame), true },
    { 4, "MVNM", CLASS(TextIdentificationFrame), true },
    { 4, "MVIN", CLASS(TextIdentificationFrame), true },
    { 4, "GRP1", CLASS(TextIdentificationFrame), true },
    { 4, "TXXX", CLASS(UserTextIdentificationFrame), true },
    { 4, "COMM", CLASS(CommentsFrame), true },
    { 4, "APIC", CLASS(AttachedPictureFrame), true },
    { 2, "PIC", CLASS(AttachedPictureFrameV22), true },
    { 4, "RVA2", CLASS(RelativeVolumeFrame), false },
    { 4, "UFID", CLASS(UniqueFileIdentifierFrame), false },
    { 4, "GEOB", CLASS(GeneralEncapsulatedObjectFrame), true },
    { 4, "WOAR", CLASS(UrlLinkFrame), false },
    { 4, "WXXX", CLASS(UserUrlLinkFrame), true },
    { 4, "USLT", CLASS(UnsynchronizedLyricsFrame), true },
    { 4, "SYLT", CLASS(SynchronizedLyricsFrame), true },
    { 4, "ETCO", CLASS(EventTimingCodesFrame), false },
    { 4, "POPM", CLASS(PopularimeterFrame), false },
    { 4, "PRIV", CLASS(PrivateFrame), false },
    { 4, "OWNE", CLASS(OwnershipFrame), true },
    { 4, "CHAP", CLASS(ChapterFrame), false },
    { 4, "CTOC", CLASS(TableOfContentsFrame), false },
    { 4, "PCST", CLASS(PodcastFrame), false },
    { 4, "XYZW", CLASS(UnknownFrame), false },
    { 4, "MCDI", CLASS(UnknownFrame), false },
#undef CLASS
  };

  // Body for all the classes in the table: encoding byte 0, then short runs separated by zero
  // bytes, so that classes with several terminated fields find their separators. The length of 31
  // is given explicitly because of those zeros.
  const ByteVector fields = bytes(std::string("\0ab\0cd\0ef\0gh\0ijklmnopqrstuvwxyz", 31));
  for(const auto &row : rows) {
    SCOPED_TRACE(row.id);
    const auto f = create(frame(row.version, row.id, fields), row.version, &factory);
    ASSERT_TRUE(f);
    EXPECT_TRUE(row.isClass(f.get()));
    if(row.getsDefaultEncoding) {
      EXPECT_EQ(String::UTF8, encodingOf(f.get()));
    }

    // Without a default encoding the frame keeps the one it was read with.
    const auto plain = create(frame(row.version, row.id, fields), row.version);
    if(row.getsDefaultEncoding) {
      EXPECT_EQ(String::Latin1, encodingOf(plain.get()));
    }
  }

  // The default belongs to one factory object. Setting it on the local factory must leave the
  // shared instance at Latin-1, otherwise the result of other tests would depend on the order in
  // which they run.
  EXPECT_EQ(String::UTF8, factory.defaultTextEncoding());
  EXPECT_EQ(String::Latin1, FrameFactory::instance()->defaultTextEncoding());
}

// Input for which createFrame must return null: malformed IDs, empty content and sizes that exceed
// the data. With the data length indicator, flag 0x01, the four content bytes are the indicator
// itself, so nothing is left for the frame. In the truncated row the header announces 200 bytes,
// but only 100 remain including the header.
TEST(ID3v2FrameFactory, RejectsFramesThatCannotBeValid)
{
  const struct
  {
    const char *name;
    unsigned version;
    ByteVector data;
  } rows[] = {
    { "lower-case letter", 4, frame(4, "Tit2", someFields) },
    { "space", 4, frame(4, "TI T", someFields) },
    { "zero byte", 4, frame(4, ByteVector("TI\0T", 4), someFields) },
    { "size 0", 4, frame(4, "TIT2", ByteVector()) },
    { "size 0 in 2.2", 2, frame(2, "TT2", ByteVector()) },
    { "data length indicator and size 4", 4,
      frame(4, "TIT2", bytes(std::string("\0\0\0\1", 4)), 0, 0x01) },
    { "size beyond the data", 4, frame(4, "TIT2", ByteVector(200, 'a')).mid(0, 100) },
    { "shorter than an ID", 4, ByteVector("TI") },
    { "2.2 ID with a lower-case letter", 2, frame(2, "Tt2", someFields) },
  };

  for(const auto &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(create(row.data, row.version));
  }

  // The size may reach the end of the data.
  EXPECT_TRUE(create(frame(4, "TIT2", ByteVector("\0abcdefghij", 11)).mid(0, 11), 4));
}

// Unsynchronisation puts a zero byte after 0xFF, and decoding removes it. The PRIV content is
// owner "o", its terminating zero, then FF 00 FE, so the decoded data must be FF FE. In 2.4 either
// the frame's own flag or the one in the tag header is enough to trigger this.
TEST(ID3v2FrameFactory, UndoesUnsynchronisationOf24Frames)
{
  // The frame's own flag; the frame after it is not touched.
  auto f = create(frame(4, "PRIV", bytes(std::string("o\0\xFF\0\xFE", 5)), 0, 0x02) +
                    frame(4, "TIT2", someFields),
                  4);
  ASSERT_TRUE(f);
  // Exactly two bytes also shows that the frame ends at its own size and takes in nothing from the
  // TIT2 frame behind it.
  EXPECT_EQ(bytes("\xFF\xFE"), dynamic_cast<PrivateFrame *>(f.get())->data());

  // The tag header's flag.
  Header tagHeader(bytes(std::string("ID3\4\0\x80\0\0\0\0", 10)));
  // Guards the premise of the next step: if the flag byte 0x80 were not read as unsynchronisation,
  // the check on the frame would say nothing about the tag header.
  ASSERT_TRUE(tagHeader.unsynchronisation());
  f.reset(FrameFactory::instance()->createFrame(
    frame(4, "PRIV", bytes(std::string("o\0\xFF\0\xFE", 5))), &tagHeader));
  ASSERT_TRUE(f);
  EXPECT_EQ(bytes("\xFF\xFE"), dynamic_cast<PrivateFrame *>(f.get())->data());

  // 2.3 frames are not touched here (the tag decodes the whole tag).
  f = create(frame(3, "PRIV", bytes(std::string("o\0\xFF\0\xFE", 5))), 3);
  // All three bytes remain. Decoding here as well as in the tag would decode twice, and FF 00 00
  // would then shrink to FF instead of the correct FF 00.
  EXPECT_EQ(bytes(std::string("\xFF\0\xFE", 3)), dynamic_cast<PrivateFrame *>(f.get())->data());
}

// Flag 0x04 marks a 2.4 frame as encrypted. Its content cannot be parsed as text, so the ID TIT2
// does not lead to a text frame here.
TEST(ID3v2FrameFactory, KeepsEncryptedFramesAsUnknown)
{
  const ByteVector body = bytes(std::string("\x01secret", 7));
  const auto f = create(frame(4, "TIT2", body, 0, 0x04), 4);
  ASSERT_TRUE(f);
  const auto *unknown = dynamic_cast<UnknownFrame *>(f.get());
  ASSERT_NE(nullptr, unknown);
  // The leading byte 1 is part of what must be kept, since 2.4 stores the encryption method there
  // and the content could not be decrypted without it.
  EXPECT_EQ(body, unknown->data());
  // Unlike old frames without a 2.4 form, an encrypted one is not marked, although both end up as
  // UnknownFrame.
  EXPECT_FALSE(f->header()->tagAlterPreservation());
}

// Genre references in parentheses become separate fields. In "(4)(17)Rock" the 17 is dropped
// because the text after it is that genre's own name, giving 4 and Rock; in "(17)Pop|(9)" the name
// differs, so 17 stays. A doubled opening parenthesis stands for a literal one, an unclosed one is
// left alone, and the out-of-range 300 leaves nothing. Fields without parentheses are not merged,
// so "17|Rock" is unchanged.
TEST(ID3v2FrameFactory, NormalisesGenreReferences)
{
  const struct
  {
    const char *fields; // separated by '|'
    const char *genres; // separated by '|'
  } rows[] = {
    { "(17)Rock", "Rock" },
    { "(17)", "17" },
    { "(4)(17)Rock", "4|Rock" },
    { "(RX)", "RX" },
    { "(CR)Cover", "CR|Cover" },
    { "(Foo)Bar", "Bar" },
    { "(12", "(12" },
    { "Rock", "Rock" },
    { "((Foo) Bar", "(Foo) Bar" },
    { "(300)", "" },
    { "(17)Pop|(9)", "17|Pop|9" },
    { "17|Rock", "17|Rock" },
  };

  for(const auto &row : rows) {
    SCOPED_TRACE(row.fields);
    // Both versions must give the same list, so normalising cannot depend on the tag being 2.3.
    for(unsigned version : { 3u, 4u }) {
      const auto f = create(textFrame(version, "TCON", row.fields), version);
      const auto *tcon = dynamic_cast<TextIdentificationFrame *>(f.get());
      // Covers a rejected frame too, because dynamic_cast of a null pointer yields null.
      ASSERT_NE(nullptr, tcon);
      EXPECT_EQ(String(row.genres), tcon->fieldList().toString("|"));
    }
  }
}

TEST(ID3v2FrameFactory, CreatesFramesForATagVersion)
{
  // Long enough that the size exceeds 127, where the plain integer of 2.3 and the synch-safe one
  // of 2.4 are different bytes. All 200 characters have to come back.
  const ByteVector v3 = textFrame(3, "TIT2", std::string(200, 'a'));
  // The bool overload chooses the version: false reads the data as 2.3, true as 2.4.
  std::unique_ptr<Frame> f(FrameFactory::instance()->createFrame(v3, false));
  ASSERT_TRUE(f);
  EXPECT_EQ(200u, f->toString().size());
  EXPECT_EQ(3u, f->header()->version());

  f.reset(FrameFactory::instance()->createFrame(textFrame(4, "TIT2", "x"), true));
  ASSERT_TRUE(f);
  EXPECT_EQ(4u, f->header()->version());

  // No tag header: 2.4.
  f.reset(FrameFactory::instance()->createFrame(textFrame(4, "TIT2", "x"),
                                                static_cast<const Header *>(nullptr)));
  ASSERT_TRUE(f);
  EXPECT_EQ(4u, f->header()->version());
}

namespace {

// Little-endian UTF-16 with a byte order mark; "03" becomes FF FE 30 00 33 00. It holds for ASCII
// only, as the high byte is fixed at zero, and it adds no terminator, so a caller that wants one
// appends two zero bytes.
ByteVector utf16(const std::string &ascii)
{
  ByteVector data("\xFF\xFE");
  for(char c : ascii) {
    data.append(c);
    data.append(static_cast<char>(0));
  }
  return data;
}

} // namespace

// TDAT holds day then month and TIME hours then minutes, so 2004, 0312 and 1545 give
// 2004-12-03T15:45. The parts build on each other: a time needs a date, and a date needs a year of
// four characters. A part that is malformed or occurs twice is left out, and the year stays as it
// was.
TEST(ID3v2FrameFactory, FoldsDateAndTimeInto24RecordingTime)
{
  using ID3v2Test::tag;
  const struct
  {
    const char *name;
    ByteVector frames;
    const char *recordingTime;
  } rows[] = {
    { "year, date, time",
      textFrame(3, "TYER", "2004") + textFrame(3, "TDAT", "0312") + textFrame(3, "TIME", "1545"),
      "2004-12-03T15:45" },
    { "year and date", textFrame(3, "TYER", "2004") + textFrame(3, "TDAT", "0312"),
      "2004-12-03" },
    { "UTF-16 and terminated",
      textFrame(3, "TYER", "2004") +
        frame(3, "TDAT", ByteVector('\1') + utf16("0312") + ByteVector(2, 0)) +
        frame(3, "TIME", ByteVector('\1') + utf16("1545")),
      "2004-12-03T15:45" },
    { "date without year", textFrame(3, "TDAT", "0312"), "" },
    { "year not of 4 characters", textFrame(3, "TYER", "04") + textFrame(3, "TDAT", "0312"),
      "04" },
    { "date not of 4 characters", textFrame(3, "TYER", "2004") + textFrame(3, "TDAT", "312"),
      "2004" },
    { "time without date", textFrame(3, "TYER", "2004") + textFrame(3, "TIME", "1545"), "2004" },
    { "two dates",
      textFrame(3, "TYER", "2004") + textFrame(3, "TDAT", "0312") + textFrame(3, "TDAT", "0412"),
      "2004" },
  };

  for(const auto &row : rows) {
    SCOPED_TRACE(row.name);
    const ID3v2Test::ReadTag t(tag(3, row.frames));
    const FrameList &tdrc = t->frameList("TDRC");
    // With no TDRC frame the comparison uses an empty string, which is what the row with a date
    // but no year expects.
    EXPECT_EQ(String(row.recordingTime), tdrc.isEmpty() ? String() : tdrc.front()->toString());
  }

  // A 2.4 tag keeps what it says.
  const ID3v2Test::ReadTag t(tag(4, textFrame(4, "TDRC", "2004") + textFrame(4, "TDAT", "0312")));
  // TDAT has no effect in a 2.4 tag, so the year must not be extended to a full date.
  EXPECT_EQ(String("2004"), t->frameList("TDRC").front()->toString());

  // 2.2 has the same frames under three-character IDs.
  const ID3v2Test::ReadTag v22(
    tag(2, textFrame(2, "TYE", "2004") + textFrame(2, "TDA", "0312") + textFrame(2, "TIM", "1545")));
  EXPECT_EQ(String("2004-12-03T15:45"), v22->frameList("TDRC").front()->toString());
}

// IPLS alternates between a function and a name. Pairs whose function is a known role go to TIPL
// and the others to TMCL, in their original order, so "guitar|B|PRODUCER|A|MIX|C" leaves guitar
// and B for TMCL. Roles match in either case and keep their spelling. An odd number of fields
// cannot be paired up, so the whole list stays in TIPL.
TEST(ID3v2FrameFactory, SplitsMusiciansOutOf23InvolvedPeople)
{
  using ID3v2Test::tag;
  const struct
  {
    const char *name;
    const char *people; // fields separated by '|'
    const char *involved;
    const char *musicians;
  } rows[] = {
    { "roles and instruments", "guitar|B|PRODUCER|A|MIX|C", "PRODUCER|A|MIX|C", "guitar|B" },
    { "roles only", "PRODUCER|A", "PRODUCER|A", nullptr },
    { "roles in lower case", "producer|A|guitar|B|dj-mix|C", "producer|A|dj-mix|C", "guitar|B" },
    { "instruments only", "guitar|B|drums|C", nullptr, "guitar|B|drums|C" },
    { "odd number of fields", "guitar|B|PRODUCER", "guitar|B|PRODUCER", nullptr },
  };

  for(const auto &row : rows) {
    SCOPED_TRACE(row.name);
    const ID3v2Test::ReadTag t(tag(3, textFrame(3, "IPLS", row.people)));
    // Joins the fields of the first frame with this ID, in the same notation as the table. A
    // missing frame gives an empty string, which is also what a nullptr in the table is turned
    // into below.
    const auto fields = [&](const char *id) -> String {
      const FrameList &frames = t->frameList(id);
      if(frames.isEmpty())
        return String();
      return dynamic_cast<TextIdentificationFrame *>(frames.front())->fieldList().toString("|");
    };
    EXPECT_EQ(String(row.involved ? row.involved : ""), fields("TIPL"));
    EXPECT_EQ(String(row.musicians ? row.musicians : ""), fields("TMCL"));
  }
}

/*
 * Tests opening, tagging, saving and stripping whole MP4 files, both built in memory and read from
 * fixtures. The usual path is to build or load bytes, open them, change the tag, save, and then
 * parse the saved bytes again with a separate atom tree, so that a wrong offset kept by the open
 * file cannot hide. Since a save can move the audio, audioView compares what the chunk offsets,
 * fragment bases and random access entries point at, not their raw values. Later tests count the
 * bytes read, to prove that large covers are loaded only on demand, and compare MP4::File with a
 * tag made from the full tree.
 */
#include "mireth/framework/bytevectorstream.h"
#include "mireth/framework/filestream.h"
#include "mireth/mp4/mp4file.h"
#include "mp4/mp4builders.h"
#include "support/readcountingstream.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Mireth;
using namespace MP4Test;
using MirethTest::dataPath;
using MirethTest::readFile;

namespace {

ByteVector fixture(const char *name)
{
  const std::string bytes = readFile(dataPath(std::string("mp4/") + name));
  // The length is passed explicitly because fixture files contain zero bytes, at which a plain C
  // string would end.
  return ByteVector(bytes.data(), static_cast<unsigned>(bytes.size()));
}

ByteVector title(const char *value)
{
  // Two headers of 8 bytes plus the type and locale fields make 32 bytes around the value, so a
  // title of 40 characters is an atom of 64 bytes.
  return atom("\xa9" "nam", data(1, ByteVector(value)));
}

// The 32-bit size field at an offset.
unsigned sizeAt(const ByteVector &bytes, long offset)
{
  return bytes.toUInt(static_cast<unsigned>(offset), true);
}

struct Found {
  // Stays -1 when the path does not exist; the length is then 0.
  long offset = -1;
  long length = 0;
};

// Offset and length of the first atom at the path, read with a fresh tree.
Found locate(const ByteVector &bytes, const char *a, const char *b = nullptr, const char *c = nullptr,
             const char *d = nullptr)
{
  ByteVectorStream stream(bytes);
  RawFile file(&stream);
  MP4::Atoms atoms(&file);
  Found f;
  if(MP4::Atom *atom = atoms.find(a, b, c, d)) {
    // The numbers are copied out because the atoms are gone once this function returns.
    f.offset = atom->offset;
    f.length = atom->length;
  }
  return f;
}

std::vector<unsigned long long> chunkOffsets(const ByteVector &bytes, bool co64 = false)
{
  ByteVectorStream stream(bytes);
  RawFile file(&stream);
  MP4::Atoms atoms(&file);
  std::vector<unsigned long long> out;
  // The bytes must hold a moov, since the result of the lookup is used directly. Tables from
  // several tracks are joined into one list in the order in which they are found.
  for(MP4::Atom *table : atoms.find("moov")->findall(co64 ? "co64" : "stco", true)) {
    const unsigned count = bytes.toUInt(static_cast<unsigned>(table->offset + 12), true);
    // The count field is not trusted beyond the end of the atom. A 24-byte stco that claims 1000
    // entries passes for i = 0 (20) and i = 1 (24) and stops at i = 2 (28), giving two. A 12-byte
    // table gives none, whatever the four bytes read as its count say.
    for(unsigned i = 0; i < count && 16 + (co64 ? 8 : 4) * (i + 1) <= table->length; ++i) {
      const unsigned at = static_cast<unsigned>(table->offset + 16 + (co64 ? 8 : 4) * i);
      out.push_back(co64 ? static_cast<unsigned long long>(bytes.toLongLong(at, true)) : bytes.toUInt(at, true));
    }
  }
  return out;
}

// A stream whose writes all fail.
class FailingStream : public ByteVectorStream
{
public:
  using ByteVectorStream::ByteVectorStream;
  // The bytes are dropped and only the flag records it, so a caller learns of the failure through
  // hasError and not from the call itself.
  void writeBlock(const ByteVector &) override { m_failed = true; }
  bool hasError() const override { return m_failed || ByteVectorStream::hasError(); }
  void clearError() override
  {
    // Both the own flag and the error state of the base class have to be reset, because hasError
    // reports either.
    m_failed = false;
    ByteVectorStream::clearError();
  }

private:
  bool m_failed = false;
};

} // namespace

TEST(MP4File, IsSupported)
{
  ByteVectorStream good(atom("ftyp", ByteVector("M4A ")) + atom("moov"));
  // The same two atoms in the other order: having an ftyp somewhere is not enough, the file must
  // start with it.
  ByteVectorStream bad(atom("moov") + atom("ftyp"));
  EXPECT_TRUE(MP4::File::isSupported(&good));
  EXPECT_FALSE(MP4::File::isSupported(&bad));
}

TEST(MP4File, ReadsPropertiesOfBuiltFile)
{
  Opened f(buildFile(Layout()).bytes);
  ASSERT_TRUE(f.file.isValid());
  MP4::Properties *p = f.file.audioProperties();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->codec(), MP4::Properties::AAC);
  // The built mdhd has time scale 1000 and duration 2500, hence 2500 ms; whole seconds are cut off
  // to 2, not rounded up to 3.
  EXPECT_EQ(p->lengthInMilliseconds(), 2500);
  EXPECT_EQ(p->lengthInSeconds(), 2);
  EXPECT_EQ(p->channels(), 2);
  EXPECT_EQ(p->bitsPerSample(), 16);
  EXPECT_EQ(p->sampleRate(), 44100);
  EXPECT_EQ(p->bitrate(), 0);   // no esds
  EXPECT_FALSE(p->isEncrypted());

  // Without properties the tag must still be read. The layout has an ilst with nothing in it, and
  // that alone counts as having an MP4 tag.
  Opened noProps(buildFile(Layout()).bytes, false);
  EXPECT_EQ(noProps.file.audioProperties(), nullptr);
  EXPECT_TRUE(noProps.file.hasMP4Tag());
}

// ---- saving: layout of the item list ---------------------------------------------

TEST(MP4File, ShrinkFillsWithFreeOrShiftsTheFile)
{
  Layout l;
  // 40 characters make a title atom of 64 bytes and an ilst of 72.
  l.ilst = title("0123456789012345678901234567890123456789");
  const Built original = buildFile(l);
  const Found ilst = locate(original.bytes, "moov", "udta", "meta", "ilst");

  struct Case {
    const char *what;
    unsigned shorterBy;
    bool moves;
  };
  // A free atom needs 8 bytes for its own header. A gap of 20 can hold one and nothing moves; a
  // gap of 5 cannot, so the list is padded further and what lies behind moov has to shift.
  const Case cases[] = {{"20 bytes shorter: a 20-byte free fills the gap", 20, false},
                        {"5 bytes shorter: padded to 1024 and the file grows", 5, true}};
  for(const Case &c : cases) {
    Opened f(original.bytes);
    const std::string value(40 - c.shorterBy, 'x');
    f.file.tag()->setTitle(value.c_str());
    ASSERT_TRUE(f.file.save()) << c.what;
    const ByteVector saved = f.bytes();
    EXPECT_EQ(saved.size() != original.bytes.size(), c.moves) << c.what;
    // This holds in both cases: where mdat moved, the chunk offsets must have moved with it.
    EXPECT_EQ(audioView(saved), audioView(original.bytes)) << c.what;
    const Found newIlst = locate(saved, "moov", "udta", "meta", "ilst");
    EXPECT_EQ(newIlst.length, ilst.length - c.shorterBy) << c.what;
    // The filler has to start exactly where the item list ends, or the children of meta would no
    // longer join up.
    const long freeAt = newIlst.offset + newIlst.length;
    EXPECT_EQ(saved.mid(static_cast<unsigned>(freeAt + 4), 4), ByteVector("free")) << c.what;
    if(!c.moves) {
      EXPECT_EQ(sizeAt(saved, freeAt), c.shorterBy) << c.what;
    }
    else {
      // The payload of ilst and the whole free atom together fill a multiple of 1024; the 8 taken
      // off is the header of ilst. Here ilst shrinks from 72 to 67, so a free atom of 965 gives 59
      // + 965 = 1024.
      EXPECT_EQ((newIlst.length + sizeAt(saved, freeAt) - 8) % 1024, 0u) << c.what;
    }
  }
}

TEST(MP4File, FreeAtomsBesideTheItemListAreReused)
{
  Layout l;
  l.ilst = title("abc");
  // With their headers the two free atoms take 108 and 208 bytes, 316 in all. The title grows by
  // 250, more than either holds, so the save has to use both.
  l.metaHead = atom("free", zeros(100));
  l.metaTail = atom("free", zeros(200));
  const Built original = buildFile(l);
  const Found meta = locate(original.bytes, "moov", "udta", "meta");

  // 300 bytes of slack take a title 250 bytes longer without moving anything.
  Opened f(original.bytes);
  f.file.tag()->setTitle(std::string(253, 'y').c_str());
  ASSERT_TRUE(f.file.save());
  const ByteVector saved = f.bytes();
  // The item list grows by 250 inside 316 bytes of slack, so neither the file nor meta may change
  // in size.
  EXPECT_EQ(saved.size(), original.bytes.size());
  EXPECT_EQ(audioView(saved), audioView(original.bytes));

  ByteVectorStream stream(saved);
  RawFile raw(&stream);
  MP4::Atoms atoms(&raw);
  const MP4::Atom *newMeta = atoms.find("moov", "udta", "meta");
  ASSERT_TRUE(newMeta);
  EXPECT_EQ(newMeta->length, meta.length);
  std::vector<std::string> names;
  for(const MP4::Atom *a : newMeta->children)
    names.push_back(std::string(a->name.data(), 4));
  // One free atom is left, behind ilst: the one that stood before it has been merged into the
  // space, not kept as a leftover.
  EXPECT_EQ(names, (std::vector<std::string>{"hdlr", "ilst", "free"}));
}

TEST(MP4File, NewMetadataIsInsertedAfterTheRealHeader)
{
  struct Case {
    const char *what;
    bool moovFirst;
    bool moov64;
    bool moovToEnd;
    bool withUdta;
  };
  // The cases vary what a save has to find out before inserting: where the header of moov ends,
  // whether a udta exists already, and whether audio follows the insertion point.
  const Case cases[] = {
    {"no udta, moov first", true, false, false, false},
    {"no udta, moov last", false, false, false, false},
    {"udta without meta", true, false, false, true},
    {"64-bit moov", true, true, false, false},
    {"moov size 0 (to the end of the file)", false, false, true, false},
  };
  for(const Case &c : cases) {
    Layout l;
    l.moovFirst = c.moovFirst;
    l.moov64 = c.moov64;
    l.moovToEnd = c.moovToEnd;
    l.withUdta = false;
    // The udta is added by hand because the one of the layout always comes with a meta. It holds a
    // foreign atom, so the test can see on which side of it meta is put.
    if(c.withUdta)
      l.moovTail = atom("udta", atom("\xa9" "xyz", zeros(4)));
    const Built original = buildFile(l);
    // This offset stays valid for the saved bytes too, since the insertion happens behind the
    // header of moov.
    const Found moov = locate(original.bytes, "moov");

    Opened f(original.bytes);
    ASSERT_TRUE(f.file.isValid()) << c.what;
    EXPECT_FALSE(f.file.hasMP4Tag()) << c.what;
    f.file.tag()->setTitle("New");
    ASSERT_TRUE(f.file.save()) << c.what;
    EXPECT_TRUE(f.file.hasMP4Tag()) << c.what;
    const ByteVector saved = f.bytes();
    const long delta = static_cast<long>(saved.size()) - static_cast<long>(original.bytes.size());
    EXPECT_GT(delta, 0) << c.what;

    EXPECT_EQ(audioView(saved), audioView(original.bytes)) << c.what;
    const std::vector<unsigned long long> offsets = chunkOffsets(saved);
    // With moov first the audio lies behind the insertion and each chunk offset grows by delta.
    // With moov last the audio lies before it, and adding delta would point the entries past their
    // data.
    for(size_t i = 0; i < offsets.size(); ++i)
      EXPECT_EQ(offsets[i], original.chunkOffsets[i] + (c.moovFirst ? delta : 0)) << c.what;

    // A size of 0 means "to the end of the file" and still does after growing, so it has to remain
    // 0. Otherwise the new size goes into the field that the header really uses, the 64-bit one at
    // offset 8 or the 32-bit one at offset 0.
    if(c.moovToEnd)
      EXPECT_EQ(sizeAt(saved, moov.offset), 0u) << c.what;
    else if(c.moov64)
      EXPECT_EQ(saved.toLongLong(static_cast<unsigned>(moov.offset + 8), true), moov.length + delta) << c.what;
    else
      EXPECT_EQ(sizeAt(saved, moov.offset), moov.length + delta) << c.what;

    // A 64-bit size adds 8 bytes to the header. Inserting at a fixed 8 would split the size field
    // from its name and corrupt moov.
    const long headerSize = c.moov64 ? 16 : 8;
    if(c.withUdta) {
      const Found udta = locate(saved, "moov", "udta");
      // 8 bytes of udta header and the 4-byte size of its first child lead to that child's name:
      // meta is placed ahead of the atom that was there.
      EXPECT_EQ(saved.mid(static_cast<unsigned>(udta.offset + 12), 4), ByteVector("meta")) << c.what;
    }
    else {
      // The new udta becomes the first child of moov, so its name follows the real header and its
      // own 4-byte size.
      EXPECT_EQ(saved.mid(static_cast<unsigned>(moov.offset + headerSize + 4), 4), ByteVector("udta")) << c.what;
    }

    Opened again(saved);
    ASSERT_TRUE(again.file.isValid()) << c.what;
    EXPECT_EQ(again.file.tag()->title(), "New") << c.what;
  }
}

TEST(MP4File, ChunkOffsetTablesAreCheckedAndShiftedUnsigned)
{
  // Tables whose contents do not point into this small file: the test only looks at
  // the values written.
  auto stco = [](unsigned count, std::vector<unsigned long> entries) {
    // The count is passed separately from the entries so that a table can claim more than it
    // holds.
    ByteVector b = u32(0) + u32(count);
    for(unsigned long e : entries)
      b.append(u32(e));
    return atom("stco", b);
  };
  struct Case {
    const char *what;
    ByteVector table;
    bool saves;
    std::vector<unsigned long long> expectedDelta; // 1: shifted by delta, 0: unchanged
  };
  // The new metadata goes in right behind the header of moov, at offset 36 after a 28-byte ftyp.
  // Entries such as 2000 lie behind it and shift, while 10 lies before it and must not. The last
  // entry is 16 short of 2^32, so any insertion of that size or more would overflow it.
  const Case cases[] = {
    {"count beyond the table is clamped", stco(1000, {2000, 3000}), true, {1, 1}},
    {"table under 16 bytes is left alone", atom("stco", u32(0)), true, {}},
    {"entries above 2^31 are shifted", stco(2, {0x90000000UL, 10}), true, {1, 0}},
    {"an entry that would pass 2^32 refuses the save", stco(1, {0xFFFFFFF0UL}), false, {0}},
  };
  for(const Case &c : cases) {
    Layout l;
    l.withUdta = false;
    l.stcoOverride = c.table;
    const Built original = buildFile(l);
    // The offsets are read from the bytes, since the list in Built describes the generated table
    // and not the override.
    const std::vector<unsigned long long> before = chunkOffsets(original.bytes);

    Opened f(original.bytes);
    ASSERT_TRUE(f.file.isValid()) << c.what;
    f.file.tag()->setTitle("New");
    EXPECT_EQ(f.file.save(), c.saves) << c.what;
    const ByteVector saved = f.bytes();
    if(!c.saves) {
      // The refusal must come before the first write: a save that failed halfway would leave sizes
      // and offsets that disagree.
      EXPECT_EQ(saved, original.bytes) << c.what;
      continue;
    }
    const long delta = static_cast<long>(saved.size()) - static_cast<long>(original.bytes.size());
    const std::vector<unsigned long long> after = chunkOffsets(saved);
    ASSERT_EQ(after.size(), before.size()) << c.what;
    // The factor is 1 or 0 for each entry, so an entry is expected either to move by the full
    // growth of the file or to keep its value.
    for(size_t i = 0; i < after.size(); ++i)
      EXPECT_EQ(after[i], before[i] + c.expectedDelta[i] * delta) << c.what << " entry " << i;
    // A table of 12 bytes has no entries to compare, so its bytes are searched for as a whole to
    // show that they were left as they were.
    if(c.table.size() < 16) {
      EXPECT_GE(saved.find(c.table), 0) << c.what;
    }
  }
}

TEST(MP4File, SixtyFourBitChunkOffsetsAndFragmentHeaders)
{
  Layout l;
  l.withUdta = false;
  l.co64 = true;
  // A movie fragment after moov: tfhd with a base data offset (flag bit 0), one
  // without, and one too short to hold it.
  auto tfhd = [](unsigned flags, const ByteVector &rest) { return atom("tfhd", u32(flags) + u32(1) + rest); };
  const ByteVector moof = atom("moof", atom("traf", tfhd(0x000001, u64(0x100000000ULL))) +
                                       atom("traf", tfhd(0x000000, u64(0x100000000ULL))) +
                                       atom("traf", tfhd(0x000001, u32(0x7777))));
  l.trailer = moof;
  Built original = buildFile(l);
  // one entry beyond 4 GiB
  ByteVectorStream s0(original.bytes);
  {
    RawFile raw(&s0);
    MP4::Atoms atoms(&raw);
    MP4::Atom *co64 = atoms.find("moov")->findall("co64", true).front();
    // 16 bytes lead past the header, version, flags and count, and 8 more past the first entry.
    // The second is overwritten in place, which keeps all sizes, because buildFile only makes
    // offsets near its own audio.
    raw.seek(co64->offset + 16 + 8);
    raw.writeBlock(u64(0x123456789ULL));
  }
  const ByteVector bytes = *s0.data();

  Opened f(bytes);
  ASSERT_TRUE(f.file.isValid());
  f.file.tag()->setTitle("New");
  ASSERT_TRUE(f.file.save());
  const ByteVector saved = f.bytes();
  // Only the insertion changes the length, so the growth of the file is also the distance by which
  // everything behind it moved.
  const unsigned long long delta = saved.size() - bytes.size();

  const std::vector<unsigned long long> before = chunkOffsets(bytes, true);
  const std::vector<unsigned long long> after = chunkOffsets(saved, true);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(before[1], 0x123456789ULL);
  // All entries lie behind the insertion. The large one would lose its upper half if the shift
  // were done in 32 bits.
  for(size_t i = 0; i < after.size(); ++i)
    EXPECT_EQ(after[i], before[i] + delta);

  // The search uses the name of moof and the size field of its first child, bytes that the save
  // does not touch; 4 is taken off to get from the name back to the size field.
  const long moofAt = static_cast<long>(saved.find(moof.mid(4, 8))) - 4;
  ASSERT_GT(moofAt, 0);
  const ByteVector newMoof = saved.mid(static_cast<unsigned>(moofAt), moof.size());
  // Only the first base offset may change. The second header has the same value but no flag saying
  // that it is an offset, and the third ends after 20 bytes where the field would need 24.
  const ByteVector expected = atom("moof", atom("traf", tfhd(0x000001, u64(0x100000000ULL + delta))) +
                                           atom("traf", tfhd(0x000000, u64(0x100000000ULL))) +
                                           atom("traf", tfhd(0x000001, u32(0x7777))));
  EXPECT_EQ(newMoof, expected);
}

TEST(MP4File, FragmentRightBehindTheInsertionPointMovesWithItsIndex)
{
  // moov (last child an empty udta) directly followed by a fragment whose base data
  // offset is the fragment's own position: the new meta goes in at that very position.
  Layout l;
  // With moov last its end is the end of the file, so the fragment appended next touches the
  // insertion point.
  l.moovFirst = false;
  l.withUdta = false;
  l.moovTail = atom("udta");
  // Measured before the trailer is set: the size of the file without the fragment is the position
  // where the fragment will start.
  const unsigned long long moofAt = buildFile(l).bytes.size();
  const ByteVector moof = atom("moof", atom("traf", atom("tfhd", u32(1) + u32(1) + u64(moofAt))));
  l.trailer = moof;
  // and a random access index of two tracks pointing at it (version 1 and version 0,
  // with 1- and 2-byte traf, trun and sample numbers)
  const ByteVector tfra1 = atom("tfra", u32(0x01000000) + u32(1) + u32(0) + u32(1) + u64(0) + u64(moofAt) +
                                         ByteVector("\1\1\1"));
  // Version 0 has 32-bit time and offset. The widths 0x15 hold 1 in each 2-bit field, meaning two
  // bytes per number, so the entry is 8 + 6 = 14 bytes. The length 6 is given because the numbers
  // contain zero bytes.
  const ByteVector tfra0 = atom("tfra", u32(0) + u32(2) + u32(0x15) + u32(1) + u32(0) + u32(moofAt) +
                                         ByteVector("\0\1\0\1\0\1", 6));
  l.trailer = moof + atom("mfra", tfra1 + tfra0 + atom("mfro", u32(0) + u32(0)));
  const ByteVector original = buildFile(l).bytes;
  // Makes sure that the helper finds both entries before the save; otherwise the comparison below
  // could pass with nothing compared.
  EXPECT_EQ(audioView(original).randomAccessEntries, 2u);
  EXPECT_TRUE(audioView(original).randomAccessAtMoof);
  Opened f(original);
  ASSERT_TRUE(f.file.isValid());
  f.file.tag()->setTitle("New");
  ASSERT_TRUE(f.file.save());
  const ByteVector saved = f.bytes();
  EXPECT_EQ(audioView(saved), audioView(original));
  const long newMoofAt = static_cast<long>(saved.find(moof.mid(4, 8))) - 4;
  // The fragment must still sit directly before the index: from the name of mfra, 4 bytes back to
  // its size field and then the length of the fragment.
  EXPECT_EQ(newMoofAt, static_cast<long>(saved.find("mfra") - 4 - moof.size()));
  EXPECT_GT(newMoofAt, static_cast<long>(moofAt));
  // Headers of moof, traf and tfhd (24), flags (4) and track (4) put the base data offset at 32.
  // It must name the new position of the fragment; an offset equal to the insertion point
  // therefore counts as behind it.
  EXPECT_EQ(static_cast<long>(saved.toLongLong(static_cast<unsigned>(newMoofAt + 32), true)), newMoofAt);
}

TEST(MP4File, RepeatedSavesOnOneOpenFileMatchAFreshOpen)
{
  const ByteVector cover(300000, '\x5a');
  for(bool moovFirst : {true, false}) {
    Layout l;
    l.moovFirst = moovFirst;
    l.ilst = title("start");
    const Built original = buildFile(l);

    Opened f(original.bytes);
    // The same tag pointer is used through all saves and the strip, so it has to remain usable
    // after each of them.
    MP4::Tag *tag = f.file.tag();
    tag->setItem("covr", MP4::Item(MP4::CoverArtList{MP4::CoverArt(MP4::CoverArt::JPEG, cover)}));
    ASSERT_TRUE(f.file.save());
    tag->setTitle(std::string(3000, 't').c_str());
    tag->removeItem("covr");
    ASSERT_TRUE(f.file.save());
    // Taken after one large growth and one large shrink, when positions remembered from opening
    // would be furthest from the truth. The fresh file starts from these bytes and repeats the
    // remaining steps.
    const ByteVector afterTwo = f.bytes();
    tag->setArtist(std::string(5000, 'a').c_str());
    ASSERT_TRUE(f.file.save());
    ASSERT_TRUE(f.file.strip());
    tag->setTitle("again");
    ASSERT_TRUE(f.file.save());
    const ByteVector onOpenFile = f.bytes();

    Opened fresh(afterTwo);
    ASSERT_TRUE(fresh.file.isValid());
    EXPECT_EQ(fresh.file.tag()->title(), String(std::string(3000, 't').c_str()));
    fresh.file.tag()->setArtist(std::string(5000, 'a').c_str());
    ASSERT_TRUE(fresh.file.save());
    ASSERT_TRUE(fresh.file.strip());
    fresh.file.tag()->setTitle("again");
    ASSERT_TRUE(fresh.file.save());

    // Equal bytes mean that the open file kept its atom positions and sizes up to date after each
    // save and after the strip.
    EXPECT_EQ(onOpenFile, fresh.bytes()) << "moov first: " << moovFirst;
    EXPECT_EQ(audioView(onOpenFile), audioView(original.bytes)) << "moov first: " << moovFirst;
  }
}

TEST(MP4File, StripRemovesMeta)
{
  Layout l;
  l.ilst = title("x");
  const Built original = buildFile(l);
  const Found moov = locate(original.bytes, "moov");
  const Found udta = locate(original.bytes, "moov", "udta");
  const Found meta = locate(original.bytes, "moov", "udta", "meta");

  Opened f(original.bytes);
  // With no tag type selected there is nothing to do: the call succeeds and the bytes stay the
  // same.
  EXPECT_TRUE(f.file.strip(MP4::File::NoTags));
  EXPECT_EQ(f.bytes(), original.bytes);
  ASSERT_TRUE(f.file.strip());
  const ByteVector saved = f.bytes();
  EXPECT_FALSE(f.file.hasMP4Tag());
  EXPECT_TRUE(f.file.tag()->isEmpty());
  // The meta atom is cut out completely and no free atom takes its place. Its parents moov and
  // udta lose exactly its length, and the audio behind moves forward with its offsets.
  EXPECT_EQ(saved.size(), original.bytes.size() - meta.length);
  EXPECT_EQ(sizeAt(saved, moov.offset), moov.length - meta.length);
  EXPECT_EQ(sizeAt(saved, udta.offset), udta.length - meta.length);
  EXPECT_EQ(audioView(saved), audioView(original.bytes));
  EXPECT_TRUE(f.file.strip());   // nothing left to remove
}

TEST(MP4File, SaveReportsWriteErrorsAndInvalidFiles)
{
  Layout l;
  l.ilst = title("x");
  // The file parses normally because only writing fails, so the error can come from nothing but
  // the save.
  FailingStream stream(buildFile(l).bytes);
  MP4::File file(&stream);
  ASSERT_TRUE(file.isValid());
  // The list has to grow well beyond its old size, so the save cannot do without writing.
  file.tag()->setTitle(std::string(2000, 'z').c_str());
  EXPECT_FALSE(file.save());

  // There is no moov, so the file is invalid. It has no tag then, and saving, stripping and
  // reading properties must cope with that instead of using a null pointer.
  Opened invalid(atom("ftyp", ByteVector("M4A ")) + atom("mdat"));
  EXPECT_FALSE(invalid.file.isValid());
  EXPECT_EQ(invalid.file.tag(), nullptr);
  EXPECT_FALSE(invalid.file.save());
  EXPECT_FALSE(invalid.file.strip());
  EXPECT_TRUE(invalid.file.properties().isEmpty());
}

// ---- files written by ffmpeg and tagged by ffmpeg and mutagen ---------------------

TEST(MP4File, ReadsPropertiesOfEncodedFiles)
{
  struct Case {
    const char *file;
    MP4::Properties::Codec codec;
    int lengthMs;
    int bitrate;
    int sampleRate;
    int channels;   // as the sample entry says (2 for AAC whatever the stream holds)
    int bitsPerSample;
  };
  // The same audio with moov at the end or at the front has to give the same values. The
  // fragmented file reports length 0, yet its other properties are still read from the sample
  // entry.
  const Case cases[] = {
    {"aac-moov-end.m4a", MP4::Properties::AAC, 1046, 34, 22050, 2, 16},
    {"aac-faststart.m4a", MP4::Properties::AAC, 1046, 34, 22050, 2, 16},
    {"aac-fragmented.m4a", MP4::Properties::AAC, 0, 34, 22050, 2, 16},
    {"alac-moov-end.m4a", MP4::Properties::ALAC, 500, 706, 22050, 2, 16},
    {"alac-faststart.m4a", MP4::Properties::ALAC, 500, 706, 22050, 2, 16},
  };
  for(const Case &c : cases) {
    Opened f(fixture(c.file));
    ASSERT_TRUE(f.file.isValid()) << c.file;
    const MP4::Properties *p = f.file.audioProperties();
    ASSERT_TRUE(p) << c.file;
    EXPECT_EQ(p->codec(), c.codec) << c.file;
    EXPECT_EQ(p->lengthInMilliseconds(), c.lengthMs) << c.file;
    EXPECT_EQ(p->bitrate(), c.bitrate) << c.file;
    EXPECT_EQ(p->sampleRate(), c.sampleRate) << c.file;
    EXPECT_EQ(p->channels(), c.channels) << c.file;
    EXPECT_EQ(p->bitsPerSample(), c.bitsPerSample) << c.file;
  }
}

namespace {

// These are the exact results of show, so the order of the keys matters as well as the values;
// several values of one key are joined by "|".
const char *const ffmpegTagged =
  "ALBUM=Album;ALBUMARTIST=Album Artist;ARTIST=Artist;BPM=120;COMMENT=Comment;COMPILATION=1;"
  "COMPOSER=Composer;COPYRIGHT=Cprt;DATE=2019;DISCNUMBER=1/2;ENCODEDBY=Lavf59.27.100;GENRE=Ambient;"
  "GROUPING=Grp;TITLE=F\xc3\xbcnf T\xc3\xb6ne;TRACKNUMBER=3/12;";
const char *const mutagenTagged =
  "ALBUM=Mutagen Album;ARTIST=First Artist|Second Artist;BPM=98;COMPILATION=1;DATE=2021-05-04;"
  "DISCNUMBER=2/3;ENCODEDBY=Lavf59.27.100;LABEL=Label A|Label B;"
  "MUSICBRAINZ_TRACKID=0b2c1d6e-1f2a-4b3c-8d4e-5f6a7b8c9d0e;TITLE=\xce\xa9mega title;TRACKNUMBER=5/9;"
  "unsupported=----:org.example:blob|covr";

// A failed ASSERT leaves only this helper and not the test that called it, so the caller goes on
// with its next check.
void expectMutagenExtras(MP4::Tag *tag, const char *file)
{
  const MP4::CoverArtList covers = tag->item("covr").toCoverArtList();
  ASSERT_EQ(covers.size(), 2u) << file;
  EXPECT_EQ(covers[0].format(), MP4::CoverArt::JPEG) << file;
  EXPECT_TRUE(covers[0].data().startsWith(ByteVector("\xff\xd8\xff"))) << file;
  EXPECT_EQ(covers[1].format(), MP4::CoverArt::PNG) << file;
  EXPECT_TRUE(covers[1].data().startsWith(ByteVector("\x89PNG"))) << file;
  const MP4::Item blob = tag->item("----:org.example:blob");
  EXPECT_EQ(blob.atomDataType(), MP4::TypeImplicit) << file;
  ASSERT_EQ(blob.toByteVectorList().size(), 1u) << file;
  // The explicit length keeps the leading zero byte, which would otherwise end the string at once.
  EXPECT_EQ(blob.toByteVectorList().front(), ByteVector("\x00\x01\x02\xff", 4)) << file;
}

} // namespace

TEST(MP4File, ReadsItemsOfTaggedFiles)
{
  const struct {
    const char *file;
    const char *expected;
  } cases[] = {
    {"aac-moov-end.m4a", ffmpegTagged},
    {"alac-faststart.m4a", ffmpegTagged},
    {"aac-faststart.m4a", mutagenTagged},
    {"alac-moov-end.m4a", mutagenTagged},
    {"aac-fragmented.m4a", "ARTIST=Artist;ENCODEDBY=Lavf59.27.100;TITLE=Fragments;"},
  };
  for(const auto &c : cases) {
    Opened f(fixture(c.file));
    ASSERT_TRUE(f.file.isValid()) << c.file;
    EXPECT_EQ(show(f.file.properties()), c.expected) << c.file;
    // The comparison is between pointers, which works because the table stores these very
    // constants. The track is the number before the slash: 5 from "5/9", 3 from "3/12", and 0
    // where there is no track item.
    EXPECT_EQ(f.file.tag()->track(), c.expected == mutagenTagged ? 5u : c.expected == ffmpegTagged ? 3u : 0u);
    if(c.expected == mutagenTagged)
      expectMutagenExtras(f.file.tag(), c.file);
  }
}

TEST(MP4File, GrowsByAMegabyteCoverAndShrinksBackKeepingAudioAndItems)
{
  // The mapped items, without the list of unmapped ones (which gains "covr").
  auto mapped = [](MP4::File &file) {
    const std::string all = show(file.properties());
    // When there is no such part, find returns npos and substr keeps the whole string.
    return all.substr(0, all.find("unsupported="));
  };
  ByteVector bigCover("\xff\xd8\xff\xe0");
  bigCover.resize(1024 * 1024, '\x42');
  for(const char *name : {"aac-moov-end.m4a", "aac-faststart.m4a", "alac-moov-end.m4a",
                          "alac-faststart.m4a", "aac-fragmented.m4a"}) {
    const ByteVector original = fixture(name);
    // Works on a temporary copy, so the fixture itself is never changed and the test also covers a
    // real file on disk.
    MirethTest::TempFile temp = MirethTest::TempFile::copyOf(dataPath(std::string("mp4/") + name));
    std::string before;
    unsigned coversBefore = 0;
    {
      // The inner scope ends the life of the file before its contents are read back by name.
      MP4::File file(temp.c_str());
      ASSERT_TRUE(file.isValid()) << name;
      before = mapped(file);
      // The new cover is appended to the existing ones, because setItem replaces the whole item.
      MP4::CoverArtList covers = file.tag()->item("covr").toCoverArtList();
      coversBefore = covers.size();
      covers.append(MP4::CoverArt(MP4::CoverArt::JPEG, bigCover));
      file.tag()->setItem("covr", MP4::Item(covers));
      ASSERT_TRUE(file.save()) << name;
    }
    const std::string grown = temp.contents();
    const ByteVector grownBytes(grown.data(), static_cast<unsigned>(grown.size()));
    // The bound is a little below the 1048576 bytes of the cover, since free space already in the
    // file may take up part of the growth.
    EXPECT_GT(grownBytes.size(), original.size() + 1000 * 1000) << name;
    EXPECT_EQ(audioView(grownBytes), audioView(original)) << name;
    {
      MP4::File file(temp.c_str());
      ASSERT_TRUE(file.isValid()) << name;
      EXPECT_EQ(mapped(file), before) << name;
      MP4::CoverArtList covers = file.tag()->item("covr").toCoverArtList();
      ASSERT_EQ(covers.size(), coversBefore + 1) << name;
      EXPECT_EQ(covers.back().data(), bigCover) << name;
      // Takes off the cover that was appended, which was just checked to be the last one.
      covers.erase(--covers.end());
      // If the file had no covers at first, the item must go altogether, or the final comparison
      // with the original would find an extra covr.
      if(covers.isEmpty())
        file.tag()->removeItem("covr");
      else
        file.tag()->setItem("covr", MP4::Item(covers));
      ASSERT_TRUE(file.save()) << name;
    }
    const std::string shrunk = temp.contents();
    const ByteVector shrunkBytes(shrunk.data(), static_cast<unsigned>(shrunk.size()));
    EXPECT_EQ(audioView(shrunkBytes), audioView(original)) << name;
    MP4::File file(temp.c_str());
    ASSERT_TRUE(file.isValid()) << name;
    // Here the unmapped items are included again, since the list of covers is back to what it was.
    // File sizes are not compared, as padding may remain.
    EXPECT_EQ(show(file.properties()), show(Opened(original).file.properties())) << name;
    if(coversBefore)
      expectMutagenExtras(file.tag(), name);
    ASSERT_TRUE(file.audioProperties()) << name;
  }
}

// ---- large covers: read when they are needed -------------------------------------

namespace {

using MirethTest::ReadCountingStream;

// Formats and bytes of a cover list, for comparing.
std::vector<std::pair<int, ByteVector>> coverList(const MP4::Item &item)
{
  std::vector<std::pair<int, ByteVector>> out;
  for(const MP4::CoverArt &cover : item.toCoverArtList())
    out.emplace_back(static_cast<int>(cover.format()), cover.data());
  // Formats are plain integers here, so they can be compared with the type numbers written into
  // the built atoms.
  return out;
}

const unsigned largeCoverSize = 100 * 1024;
// Opening a tagged fixture reads its atom tree, the items and the track headers: far
// less than the cover.
const unsigned long long openingReadsAtMost = largeCoverSize / 4;

} // namespace

TEST(MP4File, LargeCoversAreReadWhenTheyAreNeeded)
{
  ByteVector largeCover("\x89PNG\r\n\x1a\n", 8);
  largeCover.resize(largeCoverSize, '\x37');

  // What a caller may do with a file whose large cover has not been read, and the
  // covers saved then: those of the file (read for the save), none, or a new one (the
  // old ones then need not be read).
  enum class Saved { Kept, Gone, Replaced };
  const struct {
    const char *what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(MP4::File &file);
    Saved saved;
  } changes[] = {
    {"title", [](MP4::File &file) { file.tag()->setTitle("changed"); }, Saved::Kept},
    {"removeItem", [](MP4::File &file) { file.tag()->removeItem("covr"); }, Saved::Gone},
    {"removeUnsupportedProperties",
     [](MP4::File &file) { file.removeUnsupportedProperties(StringList(String("covr"))); }, Saved::Gone},
    {"setItem",
     [](MP4::File &file) {
       file.tag()->setItem("covr", MP4::Item(MP4::CoverArtList{MP4::CoverArt(MP4::CoverArt::BMP, "bmp")}));
     },
     Saved::Replaced},
  };

  // One fixture with covers of its own before the large one, one without.
  for(const char *name : {"aac-faststart.m4a", "aac-moov-end.m4a"}) {
    ByteVector tagged;
    std::string eagerProperties;
    std::vector<std::pair<int, ByteVector>> covers;
    {
      Opened f(fixture(name));
      MP4::CoverArtList list = f.file.tag()->item("covr").toCoverArtList();
      list.append(MP4::CoverArt(MP4::CoverArt::PNG, largeCover));
      f.file.tag()->setItem("covr", MP4::Item(list));
      ASSERT_TRUE(f.file.save()) << name;
      tagged = f.bytes();
      // The expected values come from a tag whose cover was set in memory, so they do not depend
      // on the delayed reading under test.
      eagerProperties = show(f.file.properties());
      covers = coverList(f.file.tag()->item("covr"));
    }
    ASSERT_NE(eagerProperties.find("covr"), std::string::npos) << name;
    // Despite its name this is the whole ilst, not just the covr atom; only its end is used, for
    // the truncation below.
    const Found covr = locate(tagged, "moov", "udta", "meta", "ilst");

    // None of these questions may load the cover, although the properties do list covr as
    // unmapped. The byte count is therefore checked last, after all of them have been asked.
    auto open = [&](ReadCountingStream &stream, MP4::File &file) {
      ASSERT_TRUE(file.isValid()) << name;
      ASSERT_TRUE(file.audioProperties()) << name;
      EXPECT_EQ(show(file.properties()), eagerProperties) << name;
      EXPECT_TRUE(file.tag()->contains("covr")) << name;
      EXPECT_FALSE(file.tag()->isEmpty()) << name;
      EXPECT_LT(stream.bytesRead, openingReadsAtMost) << name << ": the cover was read on opening";
    };

    {
      ReadCountingStream stream(tagged);
      MP4::File file(&stream);
      open(stream, file);
      const MP4::ItemMap &items = file.tag()->itemMap();
      ASSERT_TRUE(items.contains("covr")) << name;
      // Access through the map has to give complete items as well, so the cover must have been
      // read by the time the iterator is used; the next check confirms the reading.
      EXPECT_EQ(coverList(items.find("covr")->second), covers) << name;
      EXPECT_GT(stream.bytesRead, largeCoverSize) << name;
      EXPECT_EQ(show(file.properties()), eagerProperties) << name;
    }

    for(const auto &c : changes) {
      ReadCountingStream stream(tagged);
      MP4::File file(&stream);
      open(stream, file);
      c.change(file);
      ASSERT_TRUE(file.save()) << name << ", " << c.what;
      // For a cover that is removed or replaced, the total for opening, change and save together
      // must stay under the limit of 25600 bytes, a quarter of the cover.
      if(c.saved != Saved::Kept) {
        EXPECT_LT(stream.bytesRead, openingReadsAtMost) << name << ", " << c.what << ": the cover was read";
      }

      // The result is judged by a second file opened from the saved bytes, not by what the first
      // one holds in memory.
      Opened saved(*stream.data());
      ASSERT_TRUE(saved.file.isValid()) << name << ", " << c.what;
      EXPECT_EQ(audioView(saved.bytes()), audioView(tagged)) << name << ", " << c.what;
      const auto savedCovers = coverList(saved.file.tag()->item("covr"));
      switch(c.saved) {
      case Saved::Kept:
        EXPECT_EQ(saved.file.tag()->title(), String("changed")) << name;
        EXPECT_EQ(savedCovers, covers) << name;
        break;
      case Saved::Gone:
        EXPECT_TRUE(savedCovers.empty()) << name << ", " << c.what;
        break;
      case Saved::Replaced:
        EXPECT_EQ(savedCovers, (std::vector<std::pair<int, ByteVector>>{{MP4::CoverArt::BMP, "bmp"}})) << name;
        break;
      }
    }

    // The file lost its end after opening: the cover can no longer be read, and the
    // save writes nothing rather than the file without it.
    {
      ReadCountingStream stream(tagged);
      MP4::File file(&stream);
      open(stream, file);
      // The title is changed while the cover is still unread, so the save itself has to fetch the
      // cover.
      file.tag()->setTitle("not written");
      // Cuts the stream 1000 bytes before the end of the item list, together with everything
      // behind it, while the open file still has its old positions.
      stream.truncate(covr.offset + covr.length - 1000);
      // Taken after the cut, so the later comparison shows only what the save did.
      const ByteVector cut = *stream.data();
      EXPECT_FALSE(file.save()) << name;
      EXPECT_EQ(*stream.data(), cut) << name;
      // The name remains known even though the data is lost, so a failed read looks different from
      // a removed item: contains says yes, but the item is not valid.
      EXPECT_TRUE(file.tag()->contains("covr")) << name;
      EXPECT_FALSE(file.tag()->item("covr").isValid()) << name;
    }
  }
}

TEST(MP4File, CoverAtomsReadOnOpeningOrLaterGiveTheSameItems)
{
  const ByteVector large(20 * 1024, 'L');
  const ByteVector small(1000, 's');
  const struct {
    const char *what;
    ByteVector ilst;
    std::vector<std::pair<int, ByteVector>> covers;
    // The reading is put off only for a single large covr atom that begins with a cover. In the
    // other layouts the atom is read at once, because its first bytes do not settle which covers
    // there are, or because a second atom has the same name and the first one wins.
    bool deferred;   // the atom is not read on opening
  } cases[] = {
    {"small cover", atom("covr", data(13, small)), {{13, small}}, false},
    {"large cover", atom("covr", data(13, large) + data(1, small) + data(14, small)),
     {{13, large}, {14, small}}, true},
    {"large cover, second atom of that name",
     atom("covr", data(13, small)) + atom("covr", data(14, large)), {{13, small}}, false},
    {"large cover, first atom of that name",
     atom("covr", data(14, large)) + atom("covr", data(13, small)), {{14, large}}, false},
    {"large cover behind a text atom", atom("covr", data(1, small) + data(13, large)), {{13, large}}, false},
    {"large atom without a cover", atom("covr", data(1, large)), {}, false},
    {"large atom with a misnamed first atom",
     atom("covr", atom("dat0", u32(13) + u32(0) + large)), {}, false},
  };
  for(const auto &c : cases) {
    Layout l;
    l.ilst = title("t") + c.ilst;
    ReadCountingStream stream(buildFile(l).bytes);
    MP4::File file(&stream);
    ASSERT_TRUE(file.isValid()) << c.what;
    // Checked before the covers are asked for: a covr without usable images must not be listed,
    // while a delayed one must be.
    EXPECT_EQ(show(file.properties()),
              std::string("TITLE=t;") + (c.covers.empty() ? "" : "unsupported=covr")) << c.what;
    EXPECT_EQ(file.tag()->contains("covr"), !c.covers.empty()) << c.what;
    // Fewer bytes read than the atom has means that it was skipped. For the deferred case that is
    // under 8 + 20496 + 1016 + 1016 = 22536 bytes. The check must come before the next line, which
    // loads the covers.
    EXPECT_EQ(stream.bytesRead < c.ilst.size(), c.deferred) << c.what;
    EXPECT_EQ(coverList(file.tag()->item("covr")), c.covers) << c.what;
  }
}

namespace {

// Whether no atom of the tree failed to read.
bool sound(const MP4::AtomList &atoms)
{
  for(const MP4::Atom *a : atoms) {
    // A length of 0 marks an atom that could not be read. One of them anywhere in the tree is
    // enough to make the result false.
    if(a->length == 0 || !sound(a->children))
      return false;
  }
  return true;
}

std::string audioText(const MP4::Properties *p)
{
  if(!p)
    return "none";
  return std::to_string(p->lengthInMilliseconds()) + " " + std::to_string(p->bitrate()) + " " +
         std::to_string(p->sampleRate()) + " " + std::to_string(p->channels()) + " " +
         std::to_string(p->bitsPerSample()) + " " + std::to_string(p->codec()) + " " +
         std::to_string(p->isEncrypted());
}

std::string itemsText(const MP4::ItemMap &items)
{
  std::string out;
  for(MP4::ItemMap::ConstIterator it = items.begin(); it != items.end(); ++it) {
    // Each item is shown as text, as a number and as a count of covers, since its kind is not
    // known here; images are compared by number only.
    out += it->first.to8Bit(true) + "=" + it->second.toStringList().toString("|").to8Bit(true) + "/" +
           std::to_string(it->second.toInt()) + "/" + std::to_string(it->second.toCoverArtList().size()) + ";";
  }
  return out;
}

} // namespace

// MP4::File keeps only part of the atom tree, and its tag reads the item atoms that the
// walk of the tree noted: it must read, and write, exactly as a tag and properties made
// from the whole tree of the public Atoms.
TEST(MP4File, OpensAndSavesAsThroughTheWholeAtomTree)
{
  // A small valid table that the malformed cases put before their bad leaf, because stcoOverride
  // replaces the whole chunk table.
  const ByteVector table = atom("stco", u32(0) + u32(1) + u32(0));
  const ByteVector fragment =
    atom("moof", atom("mfhd", zeros(8)) +
                   atom("traf", atom("tfhd", u32(1) + u32(1) + u64(1000000)) + atom("trun", zeros(12))));
  const ByteVector bigCover = atom("covr", data(13, ByteVector(20000, '\x11')));
  struct Case {
    const char *name;
    Layout layout;
  };
  std::vector<Case> cases;
  auto add = [&](const char *name, auto change) {
    Layout l;
    // The literal is split because A is a hex digit and would otherwise be taken as part of the
    // escape before it.
    l.ilst = title("start") + atom("\xa9" "ART", data(1, ByteVector("artist")));
    change(l);
    cases.push_back(Case{name, l});
  };
  add("plain", [](Layout &) {});
  add("free atoms beside the item list", [](Layout &l) {
    l.metaHead = atom("free", zeros(40));
    l.metaTail = atom("free", zeros(30));
  });
  add("an item atom with a 64-bit size", [](Layout &l) { l.ilst.append(atom64("\xa9" "alb", data(1, ByteVector("album")))); });
  // The name mdat has a meaning at the top level, but inside the item list it must be handled like
  // any other item.
  add("an item atom named like a kept atom", [](Layout &l) { l.ilst.append(atom("mdat", data(1, ByteVector("x")))); });
  add("a large cover, deferred", [&](Layout &l) { l.ilst.append(bigCover); });
  add("two large covers", [&](Layout &l) { l.ilst.append(bigCover + bigCover); });
  add("many items", [](Layout &l) {
    for(int i = 0; i < 45; ++i)
      l.ilst.append(freeform("org.example", ("k" + std::to_string(i)).c_str(), data(1, ByteVector("v"))));
  });
  add("leaf atoms beside the tracks", [](Layout &l) { l.moovTail = atom("free", zeros(20)) + atom64("skip", zeros(10)); });
  add("64-bit chunk offsets, moov last", [](Layout &l) {
    l.co64 = true;
    l.moovFirst = false;
  });
  add("a 64-bit moov", [](Layout &l) { l.moov64 = true; });
  add("no item list", [](Layout &l) { l.withUdta = false; });
  add("a movie fragment behind", [&](Layout &l) { l.trailer = fragment + atom("mfra", zeros(16)); });
  // The damage sits in a leaf that the tag does not need. The file must still be judged as the
  // full tree judges it.
  add("a leaf with size field 2", [&](Layout &l) { l.stcoOverride = table + u32(2) + ByteVector("stts"); });
  add("a leaf past its parent", [&](Layout &l) { l.stcoOverride = table + u32(500) + ByteVector("stts") + zeros(4); });
  add("a leaf too deep", [&](Layout &l) {
    // The 63 udta atoms take depths 1 to 63 below moov, which puts stts at depth 64. That is one
    // level more than the 64 levels, depths 0 to 63, that the atom tests accept.
    ByteVector nest = atom("stts", zeros(4));
    // the leaf at the depth limit: moov's children are at depth 1
    for(int i = 0; i < 63; ++i)
      nest = atom("udta", nest);
    l.moovTail = nest;
  });

  std::vector<std::pair<std::string, ByteVector>> files;
  for(const Case &c : cases)
    files.emplace_back(c.name, buildFile(c.layout).bytes);
  for(const char *name : {"aac-faststart.m4a", "aac-fragmented.m4a", "aac-moov-end.m4a", "alac-faststart.m4a",
                           "alac-moov-end.m4a", "mutagen-cover.m4a"})
    files.emplace_back(name, fixture(name));

  for(const auto &file : files) {
    const char *const name = file.first.c_str();
    const ByteVector &bytes = file.second;

    Opened own(bytes);
    ByteVectorStream wholeStream(bytes);
    // This file serves as the reader and writer beneath the separate tree, tag and properties; its
    // own tag is not used. Both sides have their own copy of the bytes, so their saves cannot
    // affect each other.
    MP4::File wholeFile(&wholeStream, false);
    MP4::Atoms atoms(&wholeFile);
    const bool wholeValid = sound(atoms.atoms) && atoms.find("moov");
    // Both ways must agree on which files are broken. For those the comparison ends here, because
    // there is no tag to look at.
    ASSERT_EQ(own.file.isValid(), wholeValid) << name;
    if(!wholeValid)
      continue;
    MP4::Tag tag(&wholeFile, &atoms);
    MP4::Properties properties(&wholeFile, &atoms);

    EXPECT_EQ(show(own.file.properties()), show(tag.properties())) << name;
    EXPECT_EQ(audioText(own.file.audioProperties()), audioText(&properties)) << name;
    EXPECT_EQ(own.file.hasMP4Tag(), atoms.find("moov", "udta", "meta", "ilst") != nullptr) << name;
    EXPECT_EQ(itemsText(own.file.tag()->itemMap()), itemsText(tag.itemMap())) << name;

    // The second save starts from the state that the first one left, so positions that were not
    // updated would show up as different bytes. The titles, one short and one of 3000 characters,
    // ask for different amounts of space.
    for(const std::string &value : {std::string("a new title"), std::string(3000, 't')}) {
      own.file.tag()->setTitle(value.c_str());
      tag.setTitle(value.c_str());
      ASSERT_TRUE(own.file.save()) << name;
      ASSERT_TRUE(tag.save()) << name;
      // The bytes must be identical, not just equal in meaning: padding, sizes and shifted offsets
      // have to match too.
      EXPECT_EQ(own.bytes(), *wholeStream.data()) << name << " / " << value.size();
    }
  }
}

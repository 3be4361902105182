/*
 * Feeds hand-built byte strings to the MP4 atom parser and checks the tree it makes, its verdict
 * on broken sizes, its lookups and its ownership of child atoms. For the tree tests the bytes pass
 * through an in-memory stream into a RawFile, which parses nothing itself, and from there into
 * MP4::Atoms; the malformed files are opened as a full MP4::File instead. Trees are flattened into
 * lines of text, so that a mismatch shows which atom is off. Stream, file and atoms are declared
 * in that order, so they are destroyed in reverse and none loses what it was built on.
 */
#include "mireth/framework/bytevectorstream.h"
#include "mireth/mp4/mp4atoms.h"
#include "mireth/mp4/mp4file.h"
#include "mp4/mp4builders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Mireth;
using namespace MP4Test;

namespace {

// Name, offset and length of every atom, depth-first, as "name@offset+length".
void describe(const MP4::AtomList &atoms, std::vector<std::string> &out, int depth = 0)
{
  for(const MP4::Atom *a : atoms) {
    // Two spaces per level show the nesting: an mvhd directly inside moov becomes "  mvhd@8+12".
    out.push_back(std::string(depth * 2, ' ') + std::string(a->name.data(), a->name.size()) + "@" +
                  std::to_string(a->offset) + "+" + std::to_string(a->length));
    describe(a->children, out, depth + 1);
  }
}

std::vector<std::string> tree(const ByteVector &bytes)
{
  ByteVectorStream stream(bytes);
  RawFile file(&stream);
  MP4::Atoms atoms(&file);
  std::vector<std::string> out;
  describe(atoms.atoms, out);
  return out;
}

bool opensValid(const ByteVector &bytes)
{
  ByteVectorStream stream(bytes);
  MP4::File file(&stream);
  return file.isValid();
}

const ByteVector ftyp = atom("ftyp", ByteVector("M4A ") + u32(0));

} // namespace

TEST(MP4Atom, ReadsTreeShapes)
{
  struct Case {
    const char *what;
    ByteVector bytes;
    std::vector<std::string> expected;
  };
  // Offsets count from the start of the file and lengths include the header. In the stsd case 8
  // header bytes, 4 of version and flags and 4 of count put mp4a at 16; it is 12 long, so drms
  // starts at 28.
  const Case cases[] = {
    {"file shorter than a header", ByteVector("abc"), {}},
    {"trailing bytes under 8 are ignored", atom("free") + ByteVector("1234567"), {"free@0+8"}},
    {"size 0 runs to the end; container children read to the end",
     u32(0) + ByteVector("moov") + atom("mvhd", zeros(4)) + atom("trak"),
     {"moov@0+28", "  mvhd@8+12", "  trak@20+8"}},
    {"64-bit size", atom64("moov", atom("trak")) + atom("free"),
     {"moov@0+24", "  trak@16+8", "free@24+8"}},
    {"meta without version and flags",
     atom("moov", atom("udta", atom("meta", atom("hdlr", zeros(4)) + atom("ilst")))),
     {"moov@0+44", "  udta@8+36", "    meta@16+28", "      hdlr@24+12", "      ilst@36+8"}},
    {"meta with version and flags",
     atom("moov", atom("udta", atom("meta", zeros(4) + atom("hdlr", zeros(4)) + atom("ilst")))),
     {"moov@0+48", "  udta@8+40", "    meta@16+32", "      hdlr@28+12", "      ilst@40+8"}},
    {"stsd entries follow version, flags and count",
     atom("stsd", u32(0) + u32(2) + atom("mp4a", zeros(4)) + atom("drms")),
     {"stsd@0+36", "  mp4a@16+12", "  drms@28+8"}},
    {"a 4-byte terminator inside a container is skipped",
     atom("udta", atom("free") + u32(0)) + atom("free"),
     {"udta@0+20", "  free@8+8", "free@20+8"}},
    {"non-containers are leaves", atom("mdat", atom("moov")), {"mdat@0+16"}},
  };
  for(const Case &c : cases)
    EXPECT_EQ(tree(c.bytes), c.expected) << c.what;
}

TEST(MP4Atom, MalformedSizesMakeTheFileInvalid)
{
  // A well-formed file, then broken ones; each must open without crashing or hanging.
  auto nested = [](int levels) {
    ByteVector bytes;
    // Each size covers everything that follows it. With 2 levels the sizes are 24 and 16, and the
    // closing free atom takes the last 8 bytes.
    for(int i = 0; i < levels; ++i)
      bytes.append(u32(8 * (levels - i) + 8) + ByteVector("moov"));
    return bytes + atom("free");
  };
  const ByteVector deep = nested(10000);
  // 63 moov atoms and the free inside them make 64 levels, which must still open.
  const ByteVector notTooDeep = nested(63);

  struct Case {
    const char *what;
    ByteVector bytes;
    bool valid;
  };
  // The 100 zeros behind the oversized child make it fit in the file, so only the end of its
  // parent can rule it out. The case with size 2 has a sound moov behind the bad atom, which must
  // not rescue the file.
  const Case cases[] = {
    {"sound", ftyp + atom("moov", atom("trak")), true},
    {"no moov", ftyp + atom("mdat", zeros(8)), false},
    {"size 7", ftyp + atom("moov", u32(7) + ByteVector("trak")), false},
    {"size 2 at top level", ftyp + u32(2) + ByteVector("moov") + atom("moov"), false},
    {"child larger than its parent", ftyp + atom("moov", u32(100) + ByteVector("trak")) + zeros(100), false},
    {"64-bit size past the offset range",
     ftyp + atom("moov", u32(1) + ByteVector("trak") + u64(0x8000000000000000ULL)), false},
    {"64-bit size shorter than its header", ftyp + atom("moov", u32(1) + ByteVector("trak") + u64(12)), false},
    {"truncated child header", ftyp + atom("moov", atom("trak")).mid(0, 12), false},
    {"moov truncated by the end of the file", ftyp + u32(400) + ByteVector("moov") + atom("trak"), false},
    {"64 nesting levels", ftyp + notTooDeep, true},
    {"10,000 nested moov atoms", ftyp + deep, false},
  };
  for(const Case &c : cases)
    EXPECT_EQ(opensValid(c.bytes), c.valid) << c.what;
}

TEST(MP4Atom, FindAndPathFollowFirstChildOfEachName)
{
  const ByteVector bytes =
    atom("moov", atom("trak", atom("tkhd")) +
                 atom("trak", atom("mdia", atom("minf", atom("stbl", atom("stco", zeros(8)))))) +
                 atom("udta") +
                 atom("trak", atom("mdia", atom("minf", atom("stbl", atom("stco", zeros(8)))))));
  ByteVectorStream stream(bytes);
  RawFile file(&stream);
  MP4::Atoms atoms(&file);

  EXPECT_EQ(atoms.find("moov", "trak", "mdia"), nullptr);   // only the first trak is tried
  ASSERT_NE(atoms.find("moov", "trak", "tkhd"), nullptr);
  // A null name ends the search, so the atom itself comes back.
  EXPECT_EQ(atoms.find("moov")->find(nullptr), atoms.find("moov"));

  // A path is all or nothing: udta exists but meta does not, and the result is empty rather than
  // the two atoms found so far.
  EXPECT_EQ(atoms.path("moov", "udta", "meta", "ilst").size(), 0u);
  EXPECT_EQ(atoms.path("moov", "udta").size(), 2u);

  const MP4::AtomList stco = atoms.find("moov")->findall("stco", true);
  ASSERT_EQ(stco.size(), 2u);
  EXPECT_LT(stco.front()->offset, stco.back()->offset);
  // Without the second argument only direct children are searched.
  EXPECT_EQ(atoms.find("moov")->findall("trak").size(), 3u);
}

// Under the sanitizer build a child that is not deleted, or deleted twice, fails here.
TEST(MP4Atom, AtomsDeleteTheirChildrenAddedOrRead)
{
  const ByteVector bytes = atom("moov", atom("mvhd", zeros(4)) + atom("udta"));
  const ByteVector extra = atom("free", zeros(4));
  ByteVectorStream extraStream(extra);
  RawFile extraFile(&extraStream);
  auto readExtra = [&]() {
    // Reading moves the file position, so each new atom needs a rewind first.
    extraFile.seek(0);
    return new MP4::Atom(&extraFile);
  };

  // Declared outside the block so that it outlives the stream, the file and the tree.
  MP4::AtomList kept;
  {
    ByteVectorStream stream(bytes);
    RawFile file(&stream);
    MP4::Atoms atoms(&file);
    MP4::Atom *moov = atoms.find("moov");
    ASSERT_NE(moov, nullptr);
    EXPECT_TRUE(moov->children.owning());

    // A leaf and an empty container: read without children, then given some.
    MP4::Atom *mvhd = moov->find("mvhd");
    MP4::Atom *udta = moov->find("udta");
    ASSERT_NE(mvhd, nullptr);
    ASSERT_NE(udta, nullptr);
    EXPECT_TRUE(mvhd->children.isEmpty());
    EXPECT_TRUE(udta->children.isEmpty());
    // The list takes over the new atom; nothing here deletes it.
    mvhd->children.append(readExtra());
    udta->children.append(readExtra());
    udta->children.append(readExtra());
    // A copy of a child list that outlives the tree keeps its atoms alive until it goes.
    kept = udta->children;
  }
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept.front()->name, "free");
  EXPECT_EQ(kept.back()->length, 12);
}

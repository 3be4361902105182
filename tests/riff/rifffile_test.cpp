/*
 * Runs the chunk handling of RIFF::File on containers built in memory, both little-endian RIFF and
 * big-endian FORM. ChunkFile makes the chunk functions callable, and chunksOf() turns an open file
 * into a list of ChunkInfo that can be compared and printed. Three tests are driven by tables of
 * named cases: one compares parsed lists, one compares the bytes and the list after an edit, and
 * one makes the stream fail during the edit. The expected bytes come from the builders in
 * riffbuilder.h and not from the library, so a mistake shared by its reader and writer still shows
 * up.
 */
#include "mireth/riff/rifffile.h"

#include "mireth/framework/bytevectorstream.h"

#include "riff/riffbuilder.h"
#include "support/failingstream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Mireth;
using namespace MirethTest;

namespace {

// The chunk list of a RIFF::File, opened for the tests.
class ChunkFile : public RIFF::File
{
public:
  // The overrides below are stubs, since the tests call the chunk functions directly; save()
  // returns false and plays no part in an edit.
  ChunkFile(IOStream *stream, Endianness endianness) : RIFF::File(stream, endianness) {}
  Mireth::Tag *tag() const override { return nullptr; }
  AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }

  using RIFF::File::chunkCount;
  using RIFF::File::chunkData;
  using RIFF::File::chunkDataSize;
  using RIFF::File::chunkName;
  using RIFF::File::chunkOffset;
  using RIFF::File::chunkPadding;
  using RIFF::File::containerID;
  using RIFF::File::formType;
  using RIFF::File::removeChunk;
  using RIFF::File::replaceChunks;
  using RIFF::File::riffSize;
  using RIFF::File::setChunkData;
};

struct ChunkInfo
{
  // A copy of the identifier's bytes, so a list taken before an edit stays as it was when the file
  // changes.
  std::string name;
  // Where the data starts, 8 bytes behind the start of the chunk: the first chunk follows the
  // 12-byte container header, so its offset is 20.
  long offset;
  unsigned size;
  // 1 when a pad byte follows odd data, else 0; size does not include it.
  unsigned padding;

  bool operator==(const ChunkInfo &o) const
  {
    return name == o.name && offset == o.offset && size == o.size && padding == o.padding;
  }
};

// Lets gtest print a readable list when a comparison fails, for example "data@32+2/0" for two
// bytes at 32 without padding.
std::ostream &operator<<(std::ostream &s, const ChunkInfo &c)
{
  return s << c.name << "@" << c.offset << "+" << c.size << "/" << c.padding;
}

std::vector<ChunkInfo> chunksOf(const ChunkFile &f)
{
  std::vector<ChunkInfo> list;
  for(unsigned i = 0; i < f.chunkCount(); ++i)
    list.push_back({str(f.chunkName(i)), f.chunkOffset(i), f.chunkDataSize(i), f.chunkPadding(i)});
  return list;
}

// Values for the builders' bigEndian parameter; the loops translate them to RIFF::File's own
// enumeration.
const bool LE = false;
const bool BE = true;

} // namespace

TEST(RIFFFile, ReadsTheChunkList)
{
  // The malformed cases all expect the list to end before the bad chunk while the earlier ones
  // stay. With "data" starting at 32 in a file of 34 bytes, a size of 3 ends at 35, one byte too
  // far. A size of 0xFFFFFFFF would wrap to 31 if the sum were made in 32 bits, and so look as if
  // it fitted.
  const struct Case
  {
    const char *what;
    bool bigEndian;
    std::string bytes;
    // After "xyz" at 20 to 22, the byte at 23 decides: a zero or "!" with an identifier behind it
    // counts as padding and the next data starts at 32, but when "ZZZZ" itself begins at 23 there
    // is no padding and its data starts at 31.
    std::vector<ChunkInfo> expected;
  } cases[] = {
    {"two even chunks", LE, riff(chunk("fmt ", "0123") + chunk("data", "ab")),
     {{"fmt ", 20, 4, 0}, {"data", 32, 2, 0}}},
    {"big-endian sizes", BE,
     container("FORM", "AIFF", chunk("COMM", "012345", BE) + chunk("SSND", "abcd", BE), BE),
     {{"COMM", 20, 6, 0}, {"SSND", 34, 4, 0}}},
    {"odd chunk with a zero pad byte", LE, riff(chunk("abcd", "xyz") + chunk("efgh", "")),
     {{"abcd", 20, 3, 1}, {"efgh", 32, 0, 0}}},
    {"odd chunk, non-zero pad byte before an identifier", LE,
     riff(chunk("abcd", "xyz", LE, false) + "!" + chunk("efgh", "")),
     {{"abcd", 20, 3, 1}, {"efgh", 32, 0, 0}}},
    {"odd chunk without pad byte: the next chunk starts at the odd position", LE,
     riff(chunk("abcd", "xyz", LE, false) + chunk("ZZZZ", "12")),
     {{"abcd", 20, 3, 0}, {"ZZZZ", 31, 2, 0}}},
    {"odd last chunk at the end of the file", LE, riff(chunk("abcd", "xyz", LE, false)),
     {{"abcd", 20, 3, 0}}},
    {"size past the end of the file", LE,
     riff(chunk("fmt ", "0123") + chunk("data", "ab", LE, true, 3)), {{"fmt ", 20, 4, 0}}},
    {"size of 4 GiB - 1", LE, riff(chunk("fmt ", "0123") + chunk("data", "ab", LE, true, 0xFFFFFFFF)),
     {{"fmt ", 20, 4, 0}}},
    {"identifier with a control byte", LE, riff(chunk("fmt ", "0123") + chunk("da\x01" "a", "ab")),
     {{"fmt ", 20, 4, 0}}},
    {"identifier with a byte above 0x7F", LE, riff(chunk("fmt ", "0123") + chunk("da\x80" "a", "ab")),
     {{"fmt ", 20, 4, 0}}},
    {"trailing bytes shorter than a chunk header", LE, riff(chunk("fmt ", "0123") + "LIST\x02"),
     {{"fmt ", 20, 4, 0}}},
    {"no chunks", LE, riff(""), {}},
    {"shorter than a container header", LE, "RIFF\x04", {}},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ByteVectorStream stream(bytes(c.bytes));
    ChunkFile f(&stream, c.bigEndian ? RIFF::File::BigEndian : RIFF::File::LittleEndian);
    EXPECT_EQ(chunksOf(f), c.expected);
  }
}

TEST(RIFFFile, GivesTheHeaderAndChunkData)
{
  ByteVectorStream stream(bytes(riff(chunk("fmt ", "0123") + chunk("data", "abcde"))));
  ChunkFile f(&stream, RIFF::File::LittleEndian);
  EXPECT_EQ(str(f.containerID()), "RIFF");
  EXPECT_EQ(str(f.formType()), "WAVE");
  // The form type, then 8 + 4 bytes for "fmt " and 8 + 5 + 1 for "data": the pad byte counts in
  // the container size though not in the chunk's.
  EXPECT_EQ(f.riffSize(), 4u + 12 + 14);
  EXPECT_EQ(str(f.chunkData(1)), "abcde");
  // The second argument limits how many bytes are returned.
  EXPECT_EQ(str(f.chunkData(1, 2)), "ab");
  // Indexes past the end give nothing.
  EXPECT_TRUE(f.chunkData(2).isEmpty());
  EXPECT_TRUE(f.chunkName(2).isEmpty());
  // Real data never starts before 20, so 0 cannot be taken for a chunk's offset.
  EXPECT_EQ(f.chunkOffset(2), 0);
  EXPECT_EQ(f.chunkDataSize(2), 0u);
}

// Each edit is checked against the bytes a writer would produce, and the edited file,
// read again, must give the chunk list the edit left in memory.
TEST(RIFFFile, EditsChunksInPlace)
{
  using Edit = std::function<void(ChunkFile &)>;
  const std::string fmt = chunk("fmt ", "0123");
  // Odd on purpose: it takes 8 + 11 + 1 = 20 bytes, so replacing or removing it must also deal
  // with the pad byte.
  const std::string eleven = chunk("ABCD", "elevenbytes");
  const std::string data = chunk("data", "ab");
  const struct Case
  {
    const char *what;
    bool bigEndian;
    std::string before;
    Edit edit;
    // The whole stream, container size included, so bytes behind the container such as "junk" must
    // survive too.
    std::string after;
  } cases[] = {
    {"replace 11 bytes by 8", LE, riff(fmt + eleven + data),
     [](ChunkFile &f) { f.setChunkData(1, bytes("eight..8")); },
     riff(fmt + chunk("ABCD", "eight..8") + data)},
    {"replace by odd data adds a pad byte", BE,
     container("FORM", "AIFF", chunk("COMM", "0123", BE) + chunk("SSND", "ab", BE), BE),
     [](ChunkFile &f) { f.setChunkData(0, bytes("xyz")); },
     container("FORM", "AIFF", chunk("COMM", "xyz", BE) + chunk("SSND", "ab", BE), BE)},
    {"replace by name", LE, riff(fmt + eleven + data),
     [](ChunkFile &f) { f.setChunkData(bytes("data"), bytes("new data")); },
     riff(fmt + eleven + chunk("data", "new data"))},
    {"unknown name appends", LE, riff(fmt + data),
     [](ChunkFile &f) { f.setChunkData(bytes("ID3 "), bytes("tag")); },
     riff(fmt + data + chunk("ID3 ", "tag"))},
    {"append behind an odd last chunk without pad byte", LE,
     riff(fmt + chunk("data", "abc", LE, false)),
     [](ChunkFile &f) { f.setChunkData(bytes("ID3 "), bytes("tag!")); },
     riff(fmt + chunk("data", "abc") + chunk("ID3 ", "tag!"))},
    {"append behind a padded chunk at an odd position", LE,
     riff(chunk("abcd", "xyz", LE, false) + chunk("ZZZZ", "12")),
     [](ChunkFile &f) {
       // Padding follows the position in the file, not the size: the data starts at 31, so one
       // byte ends at 32, which is even, and no pad byte is expected.
       f.setChunkData(1, bytes("1"));
       // No chunk has this name, so it is appended, with its header at 32.
       f.setChunkData(bytes("ID3 "), bytes("tag!"));
     },
     riff(chunk("abcd", "xyz", LE, false) + chunk("ZZZZ", "1", LE, false) + chunk("ID3 ", "tag!"))},
    {"a list is always appended", LE, riff(fmt + chunk("LIST", "adtl")),
     [](ChunkFile &f) { f.setChunkData(bytes("LIST"), bytes("INFO"), true); },
     riff(fmt + chunk("LIST", "adtl") + chunk("LIST", "INFO"))},
    {"always-create refuses other names", LE, riff(fmt + data),
     [](ChunkFile &f) { f.setChunkData(bytes("ID3 "), bytes("tag"), true); }, riff(fmt + data)},
    {"invalid names are refused", LE, riff(fmt + data),
     [](ChunkFile &f) { f.setChunkData(bytes("ID3"), bytes("tag")); }, riff(fmt + data)},
    {"append to an empty list goes behind the header", LE, riff("") + "junk",
     [](ChunkFile &f) { f.setChunkData(bytes("ID3 "), bytes("tag")); },
     riff(chunk("ID3 ", "tag")) + "junk"},
    {"remove by index", LE, riff(fmt + eleven + data),
     [](ChunkFile &f) { f.removeChunk(1); }, riff(fmt + data)},
    {"remove every chunk of a name", LE, riff(data + fmt + eleven + data),
     [](ChunkFile &f) { f.removeChunk(bytes("data")); }, riff(fmt + eleven)},
    {"remove adjacent chunks of a name", BE,
     container("FORM", "AIFF", chunk("ID3 ", "a", BE) + chunk("ID3 ", "bc", BE) + chunk("SSND", "x", BE), BE),
     [](ChunkFile &f) { f.removeChunk(bytes("ID3 ")); },
     container("FORM", "AIFF", chunk("SSND", "x", BE), BE)},
    {"remove the last chunk: the size covers the form type", LE, riff(fmt),
     [](ChunkFile &f) { f.removeChunk(0); }, riff("")},
    {"replace chunks, growing", LE, riff(fmt + chunk("ID3 ", "ab") + data),
     [](ChunkFile &f) {
       // New chunks go to the end in the order given, not into the gap: "data" moves up and the
       // file grows by 18 + 12 - 10 = 20 bytes.
       f.replaceChunks({1}, {{bytes("ID3 "), bytes("longer tag")}, {bytes("LIST"), bytes("INFO")}});
     },
     riff(fmt + data + chunk("ID3 ", "longer tag") + chunk("LIST", "INFO"))},
    {"replace chunks, shrinking", BE,
     container("FORM", "AIFF", chunk("ID3 ", "a long old tag", BE) + chunk("SSND", "ab", BE), BE),
     [](ChunkFile &f) { f.replaceChunks({0}, {{bytes("ID3 "), bytes("x")}}); },
     container("FORM", "AIFF", chunk("SSND", "ab", BE) + chunk("ID3 ", "x", BE), BE)},
    {"replace chunks: repeated and unknown indexes", LE, riff(fmt + eleven + data),
     [](ChunkFile &f) { f.replaceChunks({2, 0, 2, 7}, {}); }, riff(eleven)},
    {"indexes out of range change nothing", LE, riff(fmt + data),
     [](ChunkFile &f) {
       // With two chunks, 2 is the first index out of range.
       f.setChunkData(2, bytes("x"));
       f.removeChunk(2);
     },
     riff(fmt + data)},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const RIFF::File::Endianness order = c.bigEndian ? RIFF::File::BigEndian : RIFF::File::LittleEndian;
    ByteVectorStream stream(bytes(c.before));
    ChunkFile f(&stream, order);
    // Names asked for before the edit keep their bytes; the names after it are new.
    const std::vector<ChunkInfo> before = chunksOf(f);
    const ByteVector firstName = f.chunkName(0);
    c.edit(f);
    // The cases that start without chunks have no first name to compare, and front() needs a list
    // that is not empty.
    if(!before.empty()) {
      EXPECT_EQ(str(firstName), before.front().name);
    }
    EXPECT_EQ(str(*stream.data()), c.after);

    ByteVectorStream again(*stream.data());
    ChunkFile reread(&again, order);
    // Offsets and padding kept in memory can be wrong even when the bytes are right, and a later
    // edit would then write to the wrong place.
    EXPECT_EQ(chunksOf(f), chunksOf(reread));
    EXPECT_EQ(f.riffSize(), reread.riffSize());
  }
}

// A failed write leaves the chunk list as it was; a growing replacement writes first,
// so that a file that cannot grow is not changed at all.
TEST(RIFFFile, StopsAtAFailedWrite)
{
  using Edit = std::function<void(ChunkFile &)>;
  // The two "ID3 " chunks have "data" between them, so removing them by name cannot be done as one
  // continuous cut. The file has 54 bytes, which makes the container size 46.
  const std::string original =
    riff(chunk("fmt ", "0123") + chunk("ID3 ", "ab") + chunk("data", "xy") + chunk("ID3 ", "c"));
  const struct Case
  {
    const char *what;
    Edit edit;
  } cases[] = {
    {"replace", [](ChunkFile &f) { f.setChunkData(1, bytes("longer")); }},
    {"append", [](ChunkFile &f) { f.setChunkData(bytes("LIST"), bytes("INFO"), true); }},
    {"remove", [](ChunkFile &f) { f.removeChunk(1); }},
    {"remove chunks apart from each other", [](ChunkFile &f) { f.removeChunk(bytes("ID3 ")); }},
    {"growing replacement",
     [](ChunkFile &f) { f.replaceChunks({1}, {{bytes("ID3 "), bytes("a longer tag")}}); }},
    {"shrinking replacement", [](ChunkFile &f) { f.replaceChunks({0, 1}, {{bytes("ID3 "), bytes("a")}}); }},
  };
  for(const Case &c : cases) {
    SCOPED_TRACE(c.what);
    FailingStream stream(bytes(original));
    ChunkFile f(&stream, RIFF::File::LittleEndian);
    const std::vector<ChunkInfo> before = chunksOf(f);
    // Armed only after the list has been read, so that opening succeeds and the failure falls in
    // the edit; true keeps later operations failing as well.
    stream.arm(1, true);
    c.edit(f);
    // The edits return nothing here, so the file's error state is what reports the failure.
    EXPECT_TRUE(f.hasError());
    EXPECT_EQ(str(*stream.data()), original);
    EXPECT_EQ(chunksOf(f), before);
    // The size held in memory must not run ahead of the one in the file, which is still 46.
    EXPECT_EQ(f.riffSize(), original.size() - 8);
  }
}

/*
 * Checks the Utils functions that locate tags at the start or end of a file. The three finders
 * return the offset of a signature or -1, and readHeader() returns the leading bytes, on request
 * those behind an ID3v2 tag. The input is built in memory: bytesWith() plants a signature in
 * filler and id3v2Header() makes a tag header. The finders work on a MemoryFile, including one
 * constructed as invalid, in which they must find nothing; readHeader() takes a stream.
 */
#include "mireth/framework/tagutils.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "framework/testfile.h"
#include "mireth/framework/bytevectorstream.h"

using namespace Mireth;
using MirethTest::MemoryFile;

namespace {

// size bytes of filler with text written at offset (offset < 0 counts from the end).
ByteVector bytesWith(unsigned size, long offset, const std::string &text)
{
  std::string s(size, 'x');
  if(!text.empty()) {
    // For size 1000 and offset -128 the text starts at 872. It has to fit before the end: a longer
    // text would make s grow, and the return below would cut it off.
    const size_t at = offset < 0 ? size + offset : static_cast<size_t>(offset);
    s.replace(at, text.size(), text);
  }
  return ByteVector(s.data(), size);
}

// A 10-byte ID3v2 header with the given synch-safe size bytes and flags.
std::string id3v2Header(unsigned char flags, const char size[4])
{
  // The explicit lengths are needed because the version and size bytes contain zeros, which would
  // end a C string early.
  return std::string("ID3\x04\x00", 5) + static_cast<char>(flags) + std::string(size, 4);
}

} // namespace

TEST(TagUtils, FindID3v1)
{
  // "APETAGEX" at -131 starts at 869, which puts its "TAG" at 872, exactly where an ID3v1 tag of a
  // 1000-byte file begins; the "APE" in front must rule it out. Files of 128 to 130 bytes have
  // fewer than three bytes ahead of the tag, so that look back has no room.
  const struct {
    const char *name;
    ByteVector data;
    long expected;
  } cases[] = {
    { "file that is only the tag", bytesWith(128, 0, "TAG"), 0 },
    { "tag at the end", bytesWith(1000, -128, "TAG"), 872 },
    { "129-byte file", bytesWith(129, -128, "TAG"), 1 },
    { "130-byte file", bytesWith(130, -128, "TAG"), 2 },
    { "131-byte file", bytesWith(131, -128, "TAG"), 3 },
    { "end of an APE tag signature", bytesWith(1000, -131, "APETAGEX"), -1 },
    { "no signature", bytesWith(1000, 0, ""), -1 },
    { "too short", bytesWith(127, 0, "TAG"), -1 },
    { "empty", ByteVector(), -1 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFile file(c.data);
    EXPECT_EQ(Utils::findID3v1(&file), c.expected);
  }

  MemoryFile invalid(bytesWith(128, 0, "TAG"), nullptr, false);
  EXPECT_EQ(Utils::findID3v1(&invalid), -1);
}

TEST(TagUtils, FindID3v2)
{
  const struct {
    ByteVector data;
    long expected;
  } cases[] = {
    { bytesWith(100, 0, "ID3"), 0 },
    { ByteVector("ID3"), 0 },
    { ByteVector("ID"), -1 },
    { bytesWith(100, 1, "ID3"), -1 },
    { ByteVector(), -1 },
  };
  for(const auto &c : cases) {
    // data() may be null for an empty vector, and a std::string must not be built from a null
    // pointer. The size is passed because the bytes need not end in a zero.
    SCOPED_TRACE(std::string(c.data.data() ? c.data.data() : "", c.data.size()));
    MemoryFile file(c.data);
    EXPECT_EQ(Utils::findID3v2(&file), c.expected);
  }

  MemoryFile invalid(bytesWith(100, 0, "ID3"), nullptr, false);
  EXPECT_EQ(Utils::findID3v2(&invalid), -1);
}

TEST(TagUtils, FindAPE)
{
  const struct {
    const char *name;
    ByteVector data;
    // -1 when there is no ID3v1 tag; otherwise the footer of 32 bytes has to end here. A location
    // of 500 gives 468, while 300 makes the search look at 268 and miss a footer at 468.
    long id3v1Location;
    long expected;
  } cases[] = {
    { "footer at the end", bytesWith(500, -32, "APETAGEX"), -1, 468 },
    { "footer before ID3v1", bytesWith(628, 468, "APETAGEX"), 500, 468 },
    { "footer ignored when ID3v1 follows", bytesWith(500, -32, "APETAGEX"), 300, -1 },
    { "file that is only the footer", bytesWith(32, 0, "APETAGEX"), -1, 0 },
    { "no footer", bytesWith(500, 0, ""), -1, -1 },
    { "file shorter than a footer", bytesWith(20, 0, "APETAGEX"), -1, -1 },
    { "ID3v1 location shorter than a footer", bytesWith(200, 0, "APETAGEX"), 20, -1 },
    { "empty", ByteVector(), -1, -1 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFile file(c.data);
    EXPECT_EQ(Utils::findAPE(&file, c.id3v1Location), c.expected);
  }

  MemoryFile invalid(bytesWith(500, -32, "APETAGEX"), nullptr, false);
  EXPECT_EQ(Utils::findAPE(&invalid, -1), -1);
}

TEST(TagUtils, ReadHeaderBehindID3v2)
{
  const std::string body(1024, '\0');
  const std::string audio = "abcdefgh";
  const struct {
    const char *name;
    // Each size byte carries seven bits: 08 00 is 8 * 128 = 1024, and with the header of ten bytes
    // the audio starts at 1034. With the footer flag, 07 76 is 1014, plus ten each for header and
    // footer, again 1034. A size byte with the high bit set is not valid, and just the header's
    // ten bytes are skipped.
    std::string data;
    bool skipID3v2;
    unsigned length;
    long offset;
  } cases[] = {
    { "tag of 1024 bytes", id3v2Header(0, "\x00\x00\x08\x00") + body + audio, true, 4, 1034 },
    { "tag kept when not skipping", id3v2Header(0, "\x00\x00\x08\x00") + body + audio, false, 4,
      0 },
    { "tag with a footer", id3v2Header(0x10, "\x00\x00\x07\x76") + body + audio, true, 4, 1034 },
    { "size byte with the high bit", id3v2Header(0x10, "\x00\x00\x08\x80") + audio, true, 4,
      10 },
    { "no tag", audio + body, true, 4, 0 },
    { "header cut short", "ID3\x04", true, 4, 10 },
    { "fewer bytes than asked for", id3v2Header(0, "\x00\x00\x00\x00") + "ab", true, 8, 10 },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ByteVectorStream stream(ByteVector(c.data.data(), static_cast<unsigned>(c.data.size())));
    // A position other than 0 shows that readHeader() puts the stream back where it was.
    stream.seek(3, IOStream::Beginning);
    // No case expects this value, so an offset that is never written is noticed.
    long offset = -7;
    const ByteVector header = Utils::readHeader(&stream, c.length, c.skipID3v2, &offset);
    EXPECT_EQ(offset, c.offset);
    const std::string expected =
      c.data.substr(std::min<size_t>(c.data.size(), c.offset), c.length);
    // With the header cut short, offset 10 lies beyond the four bytes of data; the start is capped
    // at 4 and the expected result is empty.
    EXPECT_EQ(header, ByteVector(expected.data(), static_cast<unsigned>(expected.size())));
    EXPECT_EQ(stream.tell(), 3);
    EXPECT_EQ(Utils::readHeader(&stream, c.length, c.skipID3v2), header);
  }

  // A null stream yields an empty vector, and the offset pointer may be null too.
  EXPECT_TRUE(Utils::readHeader(nullptr, 4, true, nullptr).isEmpty());
}

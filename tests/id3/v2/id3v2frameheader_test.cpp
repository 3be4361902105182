/*
 * Checks how Frame::Header decodes and renders the fixed part of a frame: ID, size and flags,
 * whose layout depends on the ID3v2 version. Headers are put together byte by byte, so the
 * expected values do not rely on the class's own rendering. The tests cover both directions,
 * including truncated input and 2.4 tags that store plain sizes where synch-safe ones belong.
 */
#include "mireth/id3/v2/id3v2frame.h"

#include <gtest/gtest.h>

#include <string>

using Mireth::ByteVector;
using FrameHeader = Mireth::ID3v2::Frame::Header;

namespace {

// Passes the length explicitly, because size bytes are often zero and a C string would end at the
// first of them.
ByteVector bytes(const std::string &s)
{
  return ByteVector(s.data(), static_cast<unsigned>(s.size()));
}

// A 10-byte frame header: ID, four size bytes, two flag bytes.
ByteVector header(const char *id, const std::string &size, unsigned char flags8 = 0,
                  unsigned char flags9 = 0)
{
  // The flags land at offsets 8 and 9 only if the ID and the size are four bytes each; nothing
  // here pads or cuts them.
  ByteVector data(id);
  data.append(bytes(size));
  data.append(static_cast<char>(flags8));
  data.append(static_cast<char>(flags9));
  return data;
}

// A numbering private to this test, unrelated to the bits in the header, so that 2.3 and 2.4 flags
// can be compared in the same terms.
enum Flag {
  TagAlter = 1 << 0,
  FileAlter = 1 << 1,
  ReadOnly = 1 << 2,
  Compression = 1 << 3,
  Encryption = 1 << 4,
  Grouping = 1 << 5,
  Unsynchronisation = 1 << 6,
  LengthIndicator = 1 << 7,
};

// Gathers the flags into one mask, so a single comparison shows a missing flag as well as one that
// is set by mistake.
unsigned flagsOf(const FrameHeader &h)
{
  return (h.tagAlterPreservation() ? TagAlter : 0) |
         (h.fileAlterPreservation() ? FileAlter : 0) | (h.readOnly() ? ReadOnly : 0) |
         (h.compression() ? Compression : 0) | (h.encryption() ? Encryption : 0) |
         (h.groupingIdentity() ? Grouping : 0) |
         (h.unsynchronisation() ? Unsynchronisation : 0) |
         (h.dataLengthIndicator() ? LengthIndicator : 0);
}

} // namespace

TEST(ID3v2FrameHeader, ReadsTheFlagsOfEachVersion)
{
  const struct
  {
    unsigned version;
    unsigned char flags8, flags9;
    unsigned expected;
  } cases[] = {
    { 3, 0x80, 0x00, TagAlter },
    { 3, 0x40, 0x00, FileAlter },
    { 3, 0x20, 0x00, ReadOnly },
    { 3, 0x00, 0x80, Compression },
    { 3, 0x00, 0x40, Encryption },
    { 3, 0x00, 0x20, Grouping },
    { 3, 0x1F, 0x1F, 0 },
    { 4, 0x40, 0x00, TagAlter },
    { 4, 0x20, 0x00, FileAlter },
    { 4, 0x10, 0x00, ReadOnly },
    { 4, 0x00, 0x40, Grouping },
    { 4, 0x00, 0x08, Compression },
    { 4, 0x00, 0x04, Encryption },
    { 4, 0x00, 0x02, Unsynchronisation },
    { 4, 0x00, 0x01, LengthIndicator },
    { 4, 0x8F, 0xB0, 0 },
  };
  for(const auto &c : cases) {
    const FrameHeader h(header("TIT2", std::string("\x00\x00\x00\x05", 4), c.flags8, c.flags9),
                        c.version);
    EXPECT_EQ(c.expected, flagsOf(h)) << "version " << c.version << " flags "
                                      << int(c.flags8) << " " << int(c.flags9);
    // These pairs are two names for the same flag and must agree for each row.
    EXPECT_EQ(h.fileAlterPreservation(), h.frameAlterPreservation());
    EXPECT_EQ(h.unsynchronisation(), h.unsycronisation());
  }
}

TEST(ID3v2FrameHeader, ReadsIDAndSizeOfEachVersion)
{
  const struct
  {
    unsigned version;
    std::string data;
    std::string id;
    unsigned size;
  } cases[] = {
    { 2, std::string("TT2\x00\x01\x02", 6), "TT2", 258 },
    { 2, std::string("TT2\x00", 4), "TT2", 0 },
    { 2, "TT", "", 0 },
    { 3, std::string("TIT2\x00\x00\x01\x2C\x00\x00", 10), "TIT2", 300 },
    { 3, std::string("TIT2\x80\x00\x00\x00\x00\x00", 10), "TIT2", 0x80000000u },
    { 3, "TIT2", "TIT2", 0 },
    { 3, "TIT", "", 0 },
    { 4, std::string("TIT2\x00\x00\x02\x2C\x00\x00", 10), "TIT2", 300 },
    // A plain integer where a synch-safe one belongs, and nothing after the frame to
    // tell otherwise: read by the plain fallback.
    { 4, std::string("TIT2\x00\x00\x00\xFF\x00\x00", 10), "TIT2", 255 },
    { 4, std::string("TIT2\x00\x00\x02", 7), "TIT2", 0 },
  };
  for(const auto &c : cases) {
    const FrameHeader h(bytes(c.data), c.version);
    EXPECT_EQ(bytes(c.id), h.frameID()) << c.data;
    EXPECT_EQ(c.size, h.frameSize()) << c.data;
    EXPECT_EQ(c.version, h.version());
    EXPECT_EQ(0u, flagsOf(h));
  }
  // The bool constructor maps true to 2.4 and false to 2.3.
  EXPECT_EQ(4u, FrameHeader(ByteVector("TIT2"), true).version());
  EXPECT_EQ(3u, FrameHeader(ByteVector("TIT2"), false).version());
}

TEST(ID3v2FrameHeader, ChoosesBetweenSynchSafeAndPlainSizeByTheNextFrame)
{
  // Size bytes 00 00 01 7F: 255 synch-safe, 383 plain. The frame begins at offset 0, so
  // the next frame's ID is looked for at 265 or at 393.
  const ByteVector sizeBytes = bytes(std::string("\x00\x00\x01\x7F", 4));
  const struct
  {
    unsigned idAt;
    const char *id;
    unsigned size;
  } cases[] = {
    { 265, "TPE1", 255 },
    { 393, "TPE1", 383 },
    { 393, "tpe1", 255 },
    { 600, "TPE1", 255 },
  };
  // The filler is lower case, so it cannot pass for a frame ID. When neither candidate offset
  // holds a valid one, as with "tpe1" or an ID at 600, the synch-safe reading wins.
  for(const auto &c : cases) {
    ByteVector data = header("TIT2", std::string(sizeBytes.data(), 4)) + ByteVector(600, 'x');
    for(unsigned i = 0; i < 4 && c.idAt + i < data.size(); ++i)
      data[c.idAt + i] = c.id[i];
    EXPECT_EQ(c.size, FrameHeader(data, 4u).frameSize()) << c.idAt << " " << c.id;
  }

  // Sizes below 128 read the same either way and are not questioned.
  ByteVector small = header("TIT2", std::string("\x00\x00\x00\x05", 4)) + ByteVector(20, 'x');
  EXPECT_EQ(5u, FrameHeader(small, 4u).frameSize());
}

TEST(ID3v2FrameHeader, RendersSizeByVersionAndNoFlags)
{
  // The header starts with flags set in both bytes, yet the rendered form must end in two zero
  // bytes. Changing the version re-encodes the same 300 from 01 2C to 02 2C.
  FrameHeader h(header("TIT2", std::string("\x00\x00\x00\x05", 4), 0xE0, 0xA0), 3u);
  h.setFrameSize(300);
  EXPECT_EQ(header("TIT2", std::string("\x00\x00\x01\x2C", 4)), h.render());
  h.setVersion(4);
  EXPECT_EQ(header("TIT2", std::string("\x00\x00\x02\x2C", 4)), h.render());

  // An ID longer than four characters is cut to four, while a shorter one is neither padded nor
  // refused.
  h.setFrameID(ByteVector("TXXXY"));
  EXPECT_EQ(ByteVector("TXXX"), h.frameID());
  h.setFrameID(ByteVector("TT"));
  EXPECT_EQ(ByteVector("TT"), h.frameID());

  EXPECT_EQ(10u, FrameHeader::size());
  // Three ID bytes and three size bytes, with no flags in 2.2.
  EXPECT_EQ(6u, FrameHeader::size(2));
  EXPECT_EQ(10u, FrameHeader::size(3));
  EXPECT_EQ(10u, FrameHeader::size(4));
}

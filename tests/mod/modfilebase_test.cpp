/*
 * Checks the text and number field operations of Mod::FileBase on in-memory streams. PlainFile
 * makes the abstract base usable without parsing anything, so each test decides which bytes are
 * there and where reading starts. Reads report success through their return value and deliver the
 * result through a reference, which has to stay untouched when too few bytes are left.
 */
#include "mireth/mod/modfilebase.h"

#include "mod/modtestsupport.h"

#include <gtest/gtest.h>

using namespace Mireth;
using namespace ModTest;

namespace {

// The field operations over a stream, without a format of their own.
class PlainFile : public Mod::FileBase
{
public:
  explicit PlainFile(IOStream *stream) : Mod::FileBase(stream) {}
  Tag *tag() const override { return nullptr; }
  AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }
};

} // namespace

TEST(ModFileBase, ReadsTextFields)
{
  // The 0xFF literal is split before "b" because b is a hex digit and would otherwise become part
  // of the escape.
  const struct {
    const char *name;
    ByteVector bytes;
    unsigned long size;
    const char *text;
  } cases[] = {
    { "ends at the first zero", ByteVector("ab\0cd", 5), 5, "ab" },
    { "0xFF reads as a space", ByteVector("a\xFF\xFF" "b\xFF", 5), 5, "a  b " },
    { "bytes are Latin-1", ByteVector("\xE9t\xE9", 3), 3, "\xE9t\xE9" },
    { "only size bytes", ByteVector("abcdef"), 4, "abcd" },
  };
  for(const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ByteVectorStream stream(c.bytes);
    PlainFile file(&stream);
    String s;
    ASSERT_TRUE(file.readString(s, c.size));
    EXPECT_EQ(s, latin1(c.text));
    // The position moves by the whole field even when a zero ends the text early: "ab" is
    // returned, but all 5 bytes are consumed, so the next field is read from the right place.
    EXPECT_EQ(file.tell(), static_cast<long>(c.size));
  }
}

TEST(ModFileBase, ShortReadsLeaveTheOutputAlone)
{
  ByteVectorStream stream(ByteVector("abc"));
  PlainFile file(&stream);
  String s = "keep";
  EXPECT_FALSE(file.readString(s, 4));
  EXPECT_EQ(s, "keep");

  const struct {
    long offset;
    // Returns true if the read succeeded or changed its output, so false is the one good result
    // for both checks.
    bool (*read)(PlainFile &);
  } cases[] = {
    { 3, [](PlainFile &f) { unsigned char v = 7; return f.readByte(v) || v != 7; } },
    { 2, [](PlainFile &f) { unsigned short v = 7; return f.readU16L(v) || v != 7; } },
    { 2, [](PlainFile &f) { unsigned short v = 7; return f.readU16B(v) || v != 7; } },
    { 0, [](PlainFile &f) { unsigned long v = 7; return f.readU32L(v) || v != 7; } },
    { 0, [](PlainFile &f) { unsigned long v = 7; return f.readU32B(v) || v != 7; } },
  };
  for(const auto &c : cases) {
    // Too few bytes from the offset to the end: 0 of 1, 1 of 2, 3 of 4.
    file.seek(c.offset);
    EXPECT_FALSE(c.read(file));
  }
}

TEST(ModFileBase, ReadsAndWritesNumbersInBothByteOrders)
{
  ByteVectorStream stream{ ByteVector() };
  PlainFile file(&stream);
  file.writeByte(0xFE);
  file.writeU16L(0x1234);
  file.writeU16B(0x1234);
  // The top bit is set, so a sign-extended result would show up where unsigned long is wider than
  // 32 bits.
  file.writeU32L(0x89ABCDEF);
  file.writeU32B(0x89ABCDEF);
  // Longer text is cut to the field size, giving "abcd"; shorter text is filled with the given
  // padding, giving "ab" and two spaces.
  file.writeString(latin1("abcdef"), 4);
  file.writeString(latin1("ab"), 4, ' ');
  EXPECT_EQ(*stream.data(),
            ByteVector("\xFE\x34\x12\x12\x34\xEF\xCD\xAB\x89\x89\xAB\xCD\xEF" "abcdab  ", 21));

  file.seek(0);
  unsigned char byte = 0;
  unsigned short u16l = 0, u16b = 0;
  unsigned long u32l = 0, u32b = 0;
  // The reads must come in the order of the writes above, since each one starts where the last one
  // ended.
  ASSERT_TRUE(file.readByte(byte) && file.readU16L(u16l) && file.readU16B(u16b) &&
              file.readU32L(u32l) && file.readU32B(u32b));
  EXPECT_EQ(byte, 0xFE);
  EXPECT_EQ(u16l, 0x1234);
  EXPECT_EQ(u16b, 0x1234);
  EXPECT_EQ(u32l, 0x89ABCDEFul);
  EXPECT_EQ(u32b, 0x89ABCDEFul);
}

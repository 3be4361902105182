/*
 * Pins down how String converts between encodings, edits its text and shares it between copies.
 * Most tests are tables: each row is turned into a String, run through one method and compared as
 * plain numbers, with the row's name or text printed on failure. The helpers at the top move
 * between those number lists and the library's types, so that zeros, high bytes and lone
 * surrogates can be written exactly. The last tests look at state rather than text: the null mark,
 * shared characters, and the cached bytes behind toCString.
 */
#include "mireth/toolkit/string.h"

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mireth/toolkit/stringlist.h"

using namespace Mireth;

namespace {

typedef std::vector<unsigned> Units;
typedef std::vector<unsigned char> Bytes;

// The length is passed explicitly, so zero bytes in a table row reach the ByteVector; where a text
// is cut at a zero, it is the String constructor that cuts it.
ByteVector vectorOf(const Bytes &bytes)
{
  return ByteVector(reinterpret_cast<const char *>(bytes.data()),
                    static_cast<unsigned>(bytes.size()));
}

// Converting each char to unsigned char makes the result independent of whether char is signed:
// the byte 0xE9 compares as 0xE9 and not as a negative number.
Bytes bytesOf(const ByteVector &v)
{
  return Bytes(v.begin(), v.end());
}

Bytes bytesOf(const std::string &s)
{
  return Bytes(s.begin(), s.end());
}

// Units go in one by one without pairing surrogates, so a row can hold a lone 0xD800 or, where
// wchar_t is wider than 16 bits, a value such as 0x12341.
std::wstring wideOf(const Units &units)
{
  std::wstring s;
  for(unsigned u : units)
    s.push_back(static_cast<wchar_t>(u));
  return s;
}

// A string holding exactly these code units.
String stringOf(const Units &units)
{
  // For wide text UTF16BE means that the units are taken as they are: nothing is swapped and no
  // byte-order mark is looked for. Another type here would alter the input of the tests built on
  // this helper.
  return String(wideOf(units), String::UTF16BE);
}

Units unitsOf(const String &s)
{
  Units units;
  for(wchar_t c : s.toWString())
    units.push_back(static_cast<unsigned>(c));
  return units;
}

// Stands for a type that the conversions do not know; both decoding and encoding with it are
// expected to give an empty result.
const String::Type invalidType = static_cast<String::Type>(7);

} // namespace

TEST(String, DecodesByteVectors)
{
  struct Case {
    const char *name;
    Bytes bytes;
    String::Type type;
    Units units;
  };
  // Invalid UTF-8 empties the whole result instead of keeping the valid start, and the check runs
  // past a zero: 41 00 42 gives "A", but 41 00 FF gives nothing. In the UTF-16 rows only a zero
  // unit cuts the text, not a single zero byte, and an odd last byte is dropped. As an example of
  // a pair, F0 9F 98 80 is U+1F600; less 0x10000 that is 0xF600, whose upper and lower ten bits
  // give 0xD83D and 0xDE00.
  const Case cases[] = {
    {"latin1 high bytes", {0x41, 0xE9, 0xFF}, String::Latin1, {0x41, 0xE9, 0xFF}},
    {"latin1 cut at zero", {0x41, 0x00, 0x42}, String::Latin1, {0x41}},
    {"utf8 ascii", {0x61, 0x62}, String::UTF8, {0x61, 0x62}},
    {"utf8 two bytes", {0xC3, 0xA9}, String::UTF8, {0xE9}},
    {"utf8 three bytes", {0xE2, 0x82, 0xAC}, String::UTF8, {0x20AC}},
    {"utf8 four bytes", {0xF0, 0x9F, 0x98, 0x80}, String::UTF8, {0xD83D, 0xDE00}},
    {"utf8 highest code point", {0xF4, 0x8F, 0xBF, 0xBF}, String::UTF8, {0xDBFF, 0xDFFF}},
    {"utf8 mixed", {0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80, 0x42}, String::UTF8,
     {0x41, 0xE9, 0xD83D, 0xDE00, 0x42}},
    {"utf8 byte-order mark kept", {0xEF, 0xBB, 0xBF, 0x41}, String::UTF8, {0xFEFF, 0x41}},
    {"utf8 cut at zero", {0x41, 0x00, 0x42}, String::UTF8, {0x41}},
    {"utf8 long ascii cut at zero", {0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x00, 0x6A},
     String::UTF8, {0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69}},
    {"utf8 cut at zero behind non-ascii", {0xC3, 0xA9, 0x00, 0x41}, String::UTF8, {0xE9}},
    {"utf8 invalid behind a zero", {0x41, 0x00, 0xFF}, String::UTF8, {}},
    {"utf8 non-ascii behind eight ascii", {0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0xC3, 0xA9},
     String::UTF8, {0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0xE9}},
    {"utf8 truncated two bytes", {0x41, 0xC3}, String::UTF8, {}},
    {"utf8 truncated three bytes", {0xE2, 0x82}, String::UTF8, {}},
    {"utf8 truncated four bytes", {0xF0, 0x9F, 0x98}, String::UTF8, {}},
    {"utf8 missing continuation", {0xC3, 0x41}, String::UTF8, {}},
    {"utf8 overlong two bytes", {0xC0, 0x80}, String::UTF8, {}},
    {"utf8 overlong three bytes", {0xE0, 0x80, 0x80}, String::UTF8, {}},
    {"utf8 overlong four bytes", {0xF0, 0x80, 0x80, 0x80}, String::UTF8, {}},
    {"utf8 stray continuation", {0x41, 0x80}, String::UTF8, {}},
    {"utf8 invalid lead", {0xFF}, String::UTF8, {}},
    {"utf8 surrogate code point", {0xED, 0xA0, 0x80}, String::UTF8, {}},
    {"utf8 above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, String::UTF8, {}},
    {"utf8 valid prefix dropped", {0x41, 0x42, 0xC3, 0xA9, 0xFE}, String::UTF8, {}},
    {"utf16 little-endian mark", {0xFF, 0xFE, 0x41, 0x00, 0x42, 0x00}, String::UTF16, {0x41, 0x42}},
    {"utf16 big-endian mark", {0xFE, 0xFF, 0x00, 0x41}, String::UTF16, {0x41}},
    {"utf16 no mark", {0x41, 0x00, 0x42, 0x00}, String::UTF16, {}},
    {"utf16 only a mark", {0xFF, 0xFE}, String::UTF16, {}},
    {"utf16 one byte", {0xFF}, String::UTF16, {}},
    {"utf16 surrogate pair", {0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}, String::UTF16, {0xD83D, 0xDE00}},
    {"utf16 odd length", {0xFF, 0xFE, 0x41, 0x00, 0x42}, String::UTF16, {0x41}},
    {"utf16 lone surrogate kept", {0xFE, 0xFF, 0xD8, 0x00}, String::UTF16, {0xD800}},
    {"utf16be", {0x00, 0x41, 0x00, 0x42}, String::UTF16BE, {0x41, 0x42}},
    {"utf16be surrogate pair", {0xD8, 0x3D, 0xDE, 0x00}, String::UTF16BE, {0xD83D, 0xDE00}},
    {"utf16be odd length", {0x00, 0x41, 0x00}, String::UTF16BE, {0x41}},
    {"utf16be lone trail surrogate kept", {0xDC, 0x00}, String::UTF16BE, {0xDC00}},
    {"utf16be mark not removed", {0xFE, 0xFF, 0x00, 0x41}, String::UTF16BE, {0xFEFF, 0x41}},
    {"utf16le odd length", {0x41, 0x00, 0x42}, String::UTF16LE, {0x41}},
    {"utf16le cut at zero", {0x41, 0x00, 0x00, 0x00, 0x42, 0x00}, String::UTF16LE, {0x41}},
    {"utf16le units with a zero byte", {0x00, 0x01, 0x41, 0x00}, String::UTF16LE, {0x0100, 0x41}},
    {"utf16be cut at zero", {0x00, 0x41, 0x00, 0x00, 0x00, 0x42}, String::UTF16BE, {0x41}},
    {"utf16 cut at zero", {0xFE, 0xFF, 0x00, 0x41, 0x00, 0x00, 0x00, 0x42}, String::UTF16, {0x41}},
    {"utf16le starts with zero", {0x00, 0x00, 0x41, 0x00}, String::UTF16LE, {}},
    {"utf16le surrogate pair", {0x3D, 0xD8, 0x00, 0xDE}, String::UTF16LE, {0xD83D, 0xDE00}},
    {"utf16le one byte", {0x41}, String::UTF16LE, {}},
    {"unknown type", {0x41, 0x42}, invalidType, {}},
  };
  for(const Case &c : cases)
    EXPECT_EQ(unitsOf(String(vectorOf(c.bytes), c.type)), c.units) << c.name;

  for(String::Type t : {String::Latin1, String::UTF8, String::UTF16, String::UTF16BE,
                        String::UTF16LE})
    EXPECT_TRUE(String(ByteVector(), t).isEmpty()) << t;
}

TEST(String, DecodesLatin1AndASCIIOfEveryLength)
{
  // Lengths around the eight bytes that are widened at once, each byte value in turn
  // (the last one 0xFF, then 0x01 again) and no zero.
  for(unsigned length = 0; length <= 40; ++length) {
    // The starts put the awkward values at different places. From 1 the first bytes are ASCII;
    // from 0x78 the first byte above 0x7F is at index 8, just behind a full group of eight; from
    // 0xF9 the bytes are high from the start and wrap to 1 at index 7.
    for(unsigned first : { 1u, 0x78u, 0xF9u }) {
      Bytes latin1;
      Units units;
      for(unsigned i = 0; i < length; ++i) {
        // Runs through 1 to 255 and skips 0, which would cut the text: with first = 0xF9, i = 6
        // gives 248 + 6 = 254, so 255, and i = 7 gives 255 % 255 + 1 = 1.
        const unsigned value = (first - 1 + i) % 255 + 1;
        latin1.push_back(static_cast<unsigned char>(value));
        units.push_back(value);
      }
      EXPECT_EQ(unitsOf(String(vectorOf(latin1), String::Latin1)), units)
        << "length " << length << ", first " << first;
      // The std::string constructor has to give the same units as the ByteVector one for text
      // without zeros.
      const std::string narrow(latin1.begin(), latin1.end());
      EXPECT_EQ(unitsOf(String(narrow, String::Latin1)), units)
        << "length " << length << ", first " << first;
    }
    Bytes ascii;
    Units units;
    for(unsigned i = 0; i < length; ++i) {
      ascii.push_back(static_cast<unsigned char>('a' + i % 26));
      units.push_back('a' + i % 26);
    }
    EXPECT_EQ(unitsOf(String(vectorOf(ascii), String::UTF8)), units) << "length " << length;
  }
}

TEST(String, EncodesToByteVectors)
{
  struct Case {
    const char *name;
    Units units;
    String::Type type;
    Bytes bytes;
  };
  // Encoding to Latin-1 loses data without a sign of it, as 0x0141 becomes 0x41. UTF-8 is strict
  // instead: one surrogate without its partner empties the whole result, even behind a valid "A".
  // A zero unit does not end the text in this direction. UTF16 writes a little-endian mark even
  // for an empty string, while UTF16BE and UTF16LE write none.
  const Case cases[] = {
    {"latin1", {0x41, 0xE9}, String::Latin1, {0x41, 0xE9}},
    {"latin1 keeps the low byte", {0x0141}, String::Latin1, {0x41}},
    {"latin1 empty", {}, String::Latin1, {}},
    {"utf16 writes a mark", {0x41}, String::UTF16, {0xFF, 0xFE, 0x41, 0x00}},
    {"utf16 empty is only the mark", {}, String::UTF16, {0xFF, 0xFE}},
    {"utf16be", {0x41, 0x20AC}, String::UTF16BE, {0x00, 0x41, 0x20, 0xAC}},
    {"utf16le", {0x41, 0x20AC}, String::UTF16LE, {0x41, 0x00, 0xAC, 0x20}},
    {"utf16be surrogate pair", {0xD83D, 0xDE00}, String::UTF16BE, {0xD8, 0x3D, 0xDE, 0x00}},
    {"utf16le lone surrogate written", {0xD800}, String::UTF16LE, {0x00, 0xD8}},
    {"utf16be empty", {}, String::UTF16BE, {}},
    {"utf8 ascii", {0x41, 0x42}, String::UTF8, {0x41, 0x42}},
    {"utf8 two bytes", {0xE9}, String::UTF8, {0xC3, 0xA9}},
    {"utf8 three bytes", {0x20AC, 0xFFFF}, String::UTF8, {0xE2, 0x82, 0xAC, 0xEF, 0xBF, 0xBF}},
    {"utf8 surrogate pair", {0x41, 0xD83D, 0xDE00}, String::UTF8, {0x41, 0xF0, 0x9F, 0x98, 0x80}},
    {"utf8 embedded zero", {0x41, 0x00, 0x42}, String::UTF8, {0x41, 0x00, 0x42}},
    {"utf8 lone lead at the end", {0x41, 0xD800}, String::UTF8, {}},
    {"utf8 lead without trail", {0xD800, 0x41}, String::UTF8, {}},
    {"utf8 lone trail", {0xDC00}, String::UTF8, {}},
    {"utf8 pair in wrong order", {0xDE00, 0xD83D}, String::UTF8, {}},
    {"utf8 empty", {}, String::UTF8, {}},
    {"unknown type", {0x41}, invalidType, {}},
  };
  for(const Case &c : cases) {
    const String s = stringOf(c.units);
    EXPECT_EQ(bytesOf(s.data(c.type)), c.bytes) << c.name;
    // to8Bit and toCString take a flag instead of a type, true for UTF-8 and false for Latin-1, so
    // only these two encodings can be compared with data().
    if(c.type == String::UTF8 || c.type == String::Latin1) {
      const bool unicode = c.type == String::UTF8;
      EXPECT_EQ(bytesOf(s.to8Bit(unicode)), c.bytes) << c.name;
      // Both calls must return the same pointer, or the two iterators would not form a range. The
      // length comes from the expected bytes and not from a search for the terminator, because the
      // row with an embedded zero has a byte behind it.
      EXPECT_EQ(Bytes(s.toCString(unicode), s.toCString(unicode) + c.bytes.size()), c.bytes)
        << c.name;
    }
  }
}

TEST(String, RoundTripsEveryEncoding)
{
  // The texts hold no zero unit, since decoding a ByteVector would cut them there, and no lone
  // surrogate, since UTF-8 would then come out empty. The last text includes 0xDBFF, 0xDFFF, the
  // pair for the highest code point, U+10FFFF.
  const Units texts[] = {
    {},
    {0x41},
    {0x41, 0xE9, 0xFF, 0x20},
    {0x41, 0xE9, 0x20AC, 0x4E2D, 0xD83D, 0xDE00, 0xDBFF, 0xDFFF, 0xFFFD},
  };
  for(const Units &units : texts) {
    const String s = stringOf(units);
    // UTF16 only survives the trip because data() writes the mark that the constructor demands;
    // for the empty text the bytes are just that mark, which decodes to an empty string again.
    for(String::Type t : {String::UTF8, String::UTF16, String::UTF16BE, String::UTF16LE})
      EXPECT_EQ(String(s.data(t), t), s) << t << " " << units.size();
    EXPECT_EQ(String(s.to8Bit(true), String::UTF8), s);
    // A unit above 0xFF would come back as its low byte, so the Latin-1 trip is only made for
    // texts that fit.
    if(s.isLatin1()) {
      EXPECT_EQ(String(s.data(String::Latin1), String::Latin1), s);
      EXPECT_EQ(String(s.to8Bit(false), String::Latin1), s);
    }
  }
}

TEST(String, ConstructsFromNarrowText)
{
  struct Case {
    const char *name;
    String value;
    Units units;
  };
  // The explicit length keeps the zero and the byte behind it. Read as Latin-1 this gives three
  // units, because std::string input is not cut at a zero as a ByteVector is; read as UTF-8 it is
  // invalid, since 0xE9 announces continuation bytes that do not follow.
  const std::string withZero("a\0\xE9", 3);
  // Narrow text is only accepted as Latin-1 or UTF-8, and a UTF-16 type gives an empty string
  // rather than pairing up the bytes. A single char is too short for a UTF-8 sequence, so 0xE9
  // alone gives nothing.
  const Case cases[] = {
    {"std::string latin1 keeps zeros", String(withZero, String::Latin1), {0x61, 0x00, 0xE9}},
    {"std::string utf8 keeps zeros", String(std::string("a\0b", 3), String::UTF8), {0x61, 0x00, 0x62}},
    {"std::string invalid utf8", String(withZero, String::UTF8), {}},
    {"std::string utf16 not handled", String(std::string("ab"), String::UTF16LE), {}},
    {"char pointer latin1", String("a\xE9", String::Latin1), {0x61, 0xE9}},
    {"char pointer utf8", String("\xE2\x82\xAC", String::UTF8), {0x20AC}},
    {"char pointer truncated utf8", String("\xE2\x82", String::UTF8), {}},
    {"char pointer default latin1", String("\xE9"), {0xE9}},
    {"char pointer utf16 not handled", String("ab", String::UTF16), {}},
    {"null char pointer", String(static_cast<const char *>(nullptr)), {}},
    {"char latin1", String('\xE9', String::Latin1), {0xE9}},
    {"char utf8 ascii", String('A', String::UTF8), {0x41}},
    {"char utf8 high byte", String('\xE9', String::UTF8), {}},
    {"char utf16 not handled", String('A', String::UTF16BE), {}},
  };
  for(const Case &c : cases)
    EXPECT_EQ(unitsOf(c.value), c.units) << c.name;
}

TEST(String, ConstructsFromWideText)
{
  struct Case {
    const char *name;
    String value;
    Units units;
  };
  // For whole wide strings UTF16BE keeps the units and UTF16LE swaps their bytes, 0x0041 becoming
  // 0x4100; the constructor for one wchar_t expects the reverse. UTF16 needs a mark in front:
  // 0xFEFF keeps what follows, and 0xFFFE swaps it, so that 0x3DD8 becomes 0xD83D. The mark itself
  // is removed, which leaves nothing of a single character.
  const Case cases[] = {
    {"utf16be as it is", String(wideOf({0x0041}), String::UTF16BE), {0x0041}},
    {"utf16le swapped", String(wideOf({0x0041}), String::UTF16LE), {0x4100}},
    {"utf16 mark as it is", String(wideOf({0xFEFF, 0x0041}), String::UTF16), {0x0041}},
    {"utf16 swapped mark", String(wideOf({0xFFFE, 0x4100, 0x3DD8}), String::UTF16), {0x0041, 0xD83D}},
    {"utf16 without mark", String(wideOf({0x0041}), String::UTF16), {}},
    {"utf16 empty", String(std::wstring(), String::UTF16), {}},
    {"low 16 bits only", String(wideOf({0x12341}), String::UTF16BE), {0x2341}},
    {"latin1 not handled", String(wideOf({0x41}), String::Latin1), {}},
    {"utf8 not handled", String(wideOf({0x41}), String::UTF8), {}},
    {"pointer stops at zero", String(L"ab\0c"), {0x61, 0x62}},
    {"pointer utf16le", String(L"\x0041", String::UTF16LE), {0x4100}},
    {"null pointer", String(static_cast<const wchar_t *>(nullptr)), {}},
    {"wchar utf16le as it is", String(L'\x0041', String::UTF16LE), {0x0041}},
    {"wchar utf16be swapped", String(L'\x0041', String::UTF16BE), {0x4100}},
    {"wchar utf16 never", String(L'\xFEFF', String::UTF16), {}},
    {"wchar latin1 not handled", String(L'A', String::Latin1), {}},
  };
  for(const Case &c : cases)
    EXPECT_EQ(unitsOf(c.value), c.units) << c.name;
}

TEST(String, AssignmentsUseFixedEncodings)
{
  String s;
  s = std::string("\xE9");
  EXPECT_EQ(unitsOf(s), Units({0xE9}));
  // Assigning a char pointer reads Latin-1, so the two bytes that would be one character in UTF-8
  // stay two units.
  s = "\xC3\xA9";
  EXPECT_EQ(unitsOf(s), Units({0xC3, 0xA9}));
  s = 'x';
  EXPECT_EQ(unitsOf(s), Units({0x78}));
  s = std::wstring(L"\x20AC");
  EXPECT_EQ(unitsOf(s), Units({0x20AC}));
  s = L"\x0041";
  EXPECT_EQ(unitsOf(s), Units({0x0041}));
  s = L'\x0041';
  EXPECT_EQ(unitsOf(s), Units({0x0041}));
  s = ByteVector("ab\0c", 4);
  EXPECT_EQ(s, "ab");
}

TEST(String, ToInt)
{
  struct Case {
    const char *text;
    int value;
    bool ok;
  };
  // A value out of range is clamped to INT_MAX or INT_MIN and reported as not ok. Leading blanks
  // are accepted and trailing ones are not; the digits read so far are still returned, so "12abc"
  // gives 12 with ok false.
  const Case cases[] = {
    {"42", 42, true},
    {" 42", 42, true},
    {"42 ", 42, false},
    {"-7", -7, true},
    {"+7", 7, true},
    {"0", 0, true},
    {"2147483647", INT_MAX, true},
    {"-2147483648", INT_MIN, true},
    {"2147483648", INT_MAX, false},
    {"-2147483649", INT_MIN, false},
    {"99999999999", INT_MAX, false},
    {"99999999999999999999999", INT_MAX, false},
    {"-99999999999999999999999", INT_MIN, false},
    {"12abc", 12, false},
    {"abc", 0, false},
    {"", 0, false},
    {"-", 0, false},
    {" ", 0, false},
  };
  for(const Case &c : cases) {
    // Starts as the opposite of what is expected, so the check below fails if toInt leaves the
    // flag untouched.
    bool ok = !c.ok;
    EXPECT_EQ(String(c.text).toInt(&ok), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_EQ(String(c.text).toInt(), c.value) << c.text;
  }

  // The parse must reach the end: an embedded zero unit stops it early.
  bool ok = true;
  // The literal is written in two parts because "\02" would be read as one octal escape. The three
  // bytes are '4', zero and '2'.
  EXPECT_EQ(String(std::string("4\0" "2", 3)).toInt(&ok), 4);
  EXPECT_FALSE(ok);
}

TEST(String, Number)
{
  EXPECT_EQ(String::number(0), "0");
  EXPECT_EQ(String::number(-5), "-5");
  EXPECT_EQ(String::number(INT_MAX), "2147483647");
  // INT_MIN has no positive counterpart in int, so a conversion that negated the number first
  // would overflow.
  EXPECT_EQ(String::number(INT_MIN), "-2147483648");
}

TEST(String, StripWhiteSpace)
{
  struct Case {
    String text;
    String stripped;
  };
  // Only the ends are stripped, and the vertical tab does not count as white space although tab,
  // line feed, form feed, carriage return and space do.
  const Case cases[] = {
    {"\t a b \r\n", "a b"},
    {"    ", ""},
    {"", ""},
    {"\f\nx", "x"},
    {"\vx\v", "\vx\v"},
    {"abc", "abc"},
  };
  for(const Case &c : cases)
    EXPECT_EQ(c.text.stripWhiteSpace(), c.stripped) << c.text;
}

TEST(String, Split)
{
  struct Case {
    String text;
    String separator;
    std::vector<String> pieces;
  };
  // Each separator found adds a piece, so a text that ends in one yields an empty last piece, and
  // an empty text still yields one. In "a::b::::c" the four colons are two separators with an
  // empty piece between them. An empty separator leaves the text whole.
  const Case cases[] = {
    {"a,b,", ",", {"a", "b", ""}},
    {"", ",", {""}},
    {",", ",", {"", ""}},
    {"abc", ",", {"abc"}},
    {"a::b::::c", "::", {"a", "b", "", "c"}},
    {"abc", "", {"abc"}},
    {"", "", {""}},
  };
  for(const Case &c : cases) {
    const StringList pieces = c.text.split(c.separator);
    EXPECT_EQ(std::vector<String>(pieces.begin(), pieces.end()), c.pieces)
      << c.text << " / " << c.separator;
  }
}

TEST(String, FindAndRFind)
{
  struct Case {
    const char *text;
    const char *pattern;
    int offset;
    int found;
    int rfound;
  };
  // For rfind the offset is the last position where a match may start: "bc" in "abcabc" gives 1
  // for offset 2 and 4 for offset 4. A negative offset lets rfind search from the end, but makes
  // find fail. An empty pattern matches at any position up to the length, so at offset 4 in "abc"
  // find gives -1, while rfind falls back to 3.
  const Case cases[] = {
    {"abcabc", "bc", 0, 1, -1},
    {"abcabc", "bc", 1, 1, 1},
    {"abcabc", "bc", 2, 4, 1},
    {"abcabc", "bc", 4, 4, 4},
    {"abcabc", "bc", 5, -1, 4},
    {"abcabc", "bc", -1, -1, 4},
    {"abcabc", "x", 0, -1, -1},
    {"abc", "", 3, 3, 3},
    {"abc", "", 4, -1, 3},
    {"abc", "", 1, 1, 1},
    {"abc", "abcd", 0, -1, -1},
    {"", "", 0, 0, 0},
  };
  for(const Case &c : cases) {
    EXPECT_EQ(String(c.text).find(c.pattern, c.offset), c.found) << c.text << " " << c.offset;
    EXPECT_EQ(String(c.text).rfind(c.pattern, c.offset), c.rfound) << c.text << " " << c.offset;
  }
  EXPECT_EQ(String("abcabc").rfind("bc"), 4);
}

TEST(String, StartsWithAndSubstr)
{
  const String s("abcd");
  EXPECT_TRUE(s.startsWith(""));
  EXPECT_TRUE(s.startsWith("ab"));
  EXPECT_TRUE(s.startsWith("abcd"));
  EXPECT_FALSE(s.startsWith("abcde"));
  EXPECT_FALSE(s.startsWith("b"));

  struct Case {
    unsigned position;
    unsigned n;
    String result;
  };
  // The length is cut to what is left, and a position at or behind the end gives an empty string.
  // In the last row the sum of position and length wraps around in 32 bits, so a bounds check
  // built on that sum could not be relied on.
  const Case cases[] = {
    {0, 4, "abcd"}, {0, 100, "abcd"}, {1, 2, "bc"}, {2, 100, "cd"},
    {3, 0, ""}, {4, 1, ""}, {100, 1, ""}, {0xFFFFFFFF, 0xFFFFFFFF, ""},
  };
  for(const Case &c : cases)
    EXPECT_EQ(s.substr(c.position, c.n), c.result) << c.position << " " << c.n;
  EXPECT_EQ(s.substr(1), "bcd");
}

TEST(String, UpperAndCharacterClasses)
{
  // Only a to z are changed: 0xE9 has an upper-case form but stays, and 0x7B, the unit right
  // behind 'z', checks the upper bound of the range.
  EXPECT_EQ(unitsOf(stringOf({0x61, 0xE9, 0x7A, 0x41, 0x7B}).upper()),
            Units({0x41, 0xE9, 0x5A, 0x41, 0x7B}));
  EXPECT_EQ(String("ABC").upper(), "ABC");

  struct Case {
    Units units;
    bool latin1;
    bool ascii;
  };
  // The rows sit on both sides of each limit, 0x7F for ASCII and 0xFF for Latin-1; an empty string
  // passes as both.
  const Case cases[] = {
    {{}, true, true},
    {{0x41, 0x7F}, true, true},
    {{0x41, 0x80}, true, false},
    {{0xFF}, true, false},
    {{0x100}, false, false},
  };
  for(const Case &c : cases) {
    EXPECT_EQ(stringOf(c.units).isLatin1(), c.latin1) << c.units.size();
    EXPECT_EQ(stringOf(c.units).isAscii(), c.ascii) << c.units.size();
  }
}

TEST(String, Comparisons)
{
  EXPECT_TRUE(String("abc") == "abc");
  EXPECT_FALSE(String("abc") == "ab");
  EXPECT_FALSE(String("ab") == "abc");
  EXPECT_TRUE(String("abc") != "abd");
  EXPECT_TRUE(stringOf({0xE9}) == "\xE9");
  // Comparing must not go through the Latin-1 encoding, which would turn 0x0141 into 0x41 and make
  // the two equal.
  EXPECT_FALSE(stringOf({0x0141}) == "\x41");
  EXPECT_TRUE(String("") == "");
  // The length counts as well: a zero unit at the end makes the string different from the literal
  // that ends there.
  EXPECT_FALSE(String(std::string("a\0", 2)) == "a");

  EXPECT_TRUE(String("abc") == L"abc");
  EXPECT_FALSE(String("abc") == L"abcd");
  EXPECT_TRUE(stringOf({0x20AC}) == L"\x20AC");

  EXPECT_TRUE(String("abc") == String("abc"));
  EXPECT_TRUE(String("abc") != String("abC"));

  struct Case {
    Units a;
    Units b;
    bool less;
  };
  // Order goes by code unit, with a prefix before the longer text. The last row shows the
  // difference from code point order: U+FFFF is below U+1F600, yet 0xFFFF is greater than the lead
  // surrogate 0xD83D.
  const Case order[] = {
    {{0x61}, {0x62}, true},
    {{0x62}, {0x61}, false},
    {{0x61}, {0x61, 0x61}, true},
    {{0x61, 0x61}, {0x61}, false},
    {{0x61}, {0x61}, false},
    {{}, {0x61}, true},
    {{0x7A}, {0xE9}, true},
    {{0xFFFF}, {0xD83D, 0xDE00}, false},
  };
  for(const Case &c : order)
    EXPECT_EQ(stringOf(c.a) < stringOf(c.b), c.less);
}

TEST(String, Concatenation)
{
  String s("a");
  s += String("b");
  s += "\xE9";
  s += 'c';
  s += L"\x20AC";
  // A lone surrogate may be appended: units are added without a check for pairs.
  s += L'\xD83D';
  s.append("d");
  EXPECT_EQ(unitsOf(s), Units({0x61, 0x62, 0xE9, 0x63, 0x20AC, 0xD83D, 0x64}));

  EXPECT_EQ(String("a") + String("b"), "ab");
  EXPECT_EQ("a" + String("b"), "ab");
  EXPECT_EQ(String("a") + "\xE9", stringOf({0x61, 0xE9}));

  String self("ab");
  // Source and target are the same object here, so the append must not lose or reread characters
  // while it grows the text.
  self += self;
  EXPECT_EQ(self, "abab");

  std::ostringstream out;
  out << stringOf({0x41, 0xE9, 0x0141});
  // The stream receives one byte for each unit, as in Latin-1, so 0x0141 is written as 0x41.
  EXPECT_EQ(out.str(), "A\xE9\x41");
}

TEST(String, NullString)
{
  EXPECT_TRUE(String::null.isNull());
  EXPECT_TRUE(String::null.isEmpty());
  String copy = String::null;
  EXPECT_TRUE(copy.isNull());
  String assigned("x");
  assigned = String::null;
  EXPECT_TRUE(assigned.isNull());
  EXPECT_FALSE(String().isNull());
  EXPECT_FALSE(String("").isNull());

  // Appending clears the null mark even when nothing is added. The change has to stay in copy,
  // since String::null is shared by the whole program and must remain null and empty.
  copy += "";
  EXPECT_FALSE(copy.isNull());
  EXPECT_TRUE(copy.isEmpty());
  EXPECT_TRUE(String::null.isEmpty());

  String appended = String::null;
  appended.append("a");
  EXPECT_FALSE(appended.isNull());
  EXPECT_TRUE(String::null.isEmpty());
}

TEST(String, CopiesShareUntilChanged)
{
  const String original("abc");
  String copy = original;
  // Equal pointers show that the characters are shared and not merely alike. A substr covering the
  // whole text shares them too, while a shorter one needs its own.
  EXPECT_EQ(copy.toCWString(), original.toCWString());
  EXPECT_EQ(original.substr(0, 3).toCWString(), original.toCWString());
  EXPECT_EQ(original.substr(0).toCWString(), original.toCWString());
  EXPECT_NE(original.substr(0, 2).toCWString(), original.toCWString());

  copy += "d";
  EXPECT_EQ(original, "abc");
  EXPECT_EQ(copy, "abcd");

  String indexed = original;
  // A non-const [] hands out a reference that can be written to, so the string has to take its own
  // characters before returning it.
  indexed[0] = L'X';
  EXPECT_EQ(original, "abc");
  EXPECT_EQ(indexed, "Xbc");

  // The same holds for begin() on a non-const string: the characters must be separated before the
  // iterator is made, as the write through it happens outside String.
  String iterated = original;
  *iterated.begin() = L'Y';
  EXPECT_EQ(original, "abc");
  EXPECT_EQ(iterated, "Ybc");

  String cleared = original;
  cleared.clear();
  EXPECT_TRUE(cleared.isEmpty());
  EXPECT_EQ(original, "abc");

  String a("a"), b("b");
  a.swap(b);
  EXPECT_EQ(a, "b");
  EXPECT_EQ(b, "a");
}

TEST(String, ChangingASharedStringKeepsEmbeddedZeros)
{
  // A change must give the same text whether or not the characters were shared.
  const String original(std::string("a\0b", 3), String::Latin1);
  String shared = original;
  // The append first has to copy the shared characters. A copy that stopped at the zero would lose
  // the 'b' and no longer match alone, which had nothing to copy.
  shared += 'c';
  String alone(std::string("a\0b", 3), String::Latin1);
  alone += 'c';
  EXPECT_EQ(unitsOf(shared), Units({0x61, 0x00, 0x62, 0x63}));
  EXPECT_EQ(shared, alone);
  EXPECT_EQ(original.size(), 3u);
}

TEST(String, CStringStaysValidUntilTheNextCall)
{
  const String s = stringOf({0x41, 0xE9});
  const char *latin1 = s.toCString(false);
  const String copy = s;  // copying leaves the cached bytes alone
  String changed = s;
  changed += "x";         // so does changing a copy, which takes its own characters
  // Checked before toCString is called on copy, as the bytes are only promised to last until the
  // next call.
  EXPECT_STREQ(latin1, "A\xE9");
  EXPECT_STREQ(copy.toCString(true), "A\xC3\xA9");
  EXPECT_STREQ(changed.toCString(), "A\xE9x");
  EXPECT_STREQ(String().toCString(), "");

  // A string of its own keeps its bytes while unchanged, and gives new ones after a
  // change through an iterator taken before they were made.
  String own = stringOf({0x41, 0x42});
  // The iterator exists before the bytes are cached, so the write through it calls no String
  // method that could discard them. The last check therefore requires toCString to give "ZB" and
  // not the "AB" it returned before.
  const String::Iterator first = own.begin();
  const char *before = own.toCString();
  EXPECT_EQ(own.toCString(), before);
  *first = L'Z';
  EXPECT_STREQ(own.toCString(), "ZB");
}

// Strings made on a thread reuse what strings released there left behind: every new one
// must hold its own text and bytes only, whatever the one before held.
TEST(String, StringsMadeAfterOthersAreReleasedHoldOnlyTheirOwnText)
{
  // The literal is split because "\xFEa" would be read as one longer hexadecimal escape. The
  // length is given since the text contains zero bytes: a mark and two little-endian units.
  const ByteVector utf16 = ByteVector("\xFF\xFE" "a\0b\0", 6);
  for(int round = 0; round < 200; ++round) {
    {
      std::vector<String> dropped;
      for(int i = 0; i < 100; ++i) {
        // The lengths run from 0 to 69, so short and long texts are both released. Caching the
        // bytes and then appending leaves each string with bytes made for an older text when the
        // block ends and drops them all.
        dropped.emplace_back(std::string(static_cast<size_t>(i % 70), 'z'), String::UTF8);
        dropped.back().toCString(true);
        dropped.back() += "\xC3\xA9";
      }
    }
    // Built right after the release, each entry comes from a different way of making a string, so
    // leftovers would show in whichever one fails to reset them. The empty string matters most
    // here, as it writes no characters of its own.
    const std::pair<String, std::string> made[] = {
      { String(ByteVector("title"), String::Latin1), "title" },
      { String(utf16, String::UTF16), "ab" },
      { String::number(-round), std::to_string(-round) },
      { String("mixed Case").upper(), "MIXED CASE" },
      { String("abcdef").substr(2, 3), "cde" },
      { String(std::string("x"), String::UTF8), "x" },
      { String(), "" },
    };
    for(const auto &m : made) {
      ASSERT_EQ(m.second, m.first.to8Bit(true)) << round;
      ASSERT_STREQ(m.second.c_str(), m.first.toCString(true)) << round;
      // The sizes can be compared directly because all these texts are ASCII, where one unit is
      // one UTF-8 byte. This also catches leftover characters behind a terminator, which the
      // comparison of C strings cannot see.
      ASSERT_EQ(m.second.size(), m.first.size()) << round;
    }
  }
}

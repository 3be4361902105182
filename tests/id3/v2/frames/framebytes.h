#ifndef MIRETH_TESTS_ID3_V2_FRAMES_FRAMEBYTES_H
#define MIRETH_TESTS_ID3_V2_FRAMES_FRAMEBYTES_H

// Builders for the bytes of ID3v2 frames in the frame tests: field data in each text
// encoding, and whole 2.4 frames around field data.

#include "mireth/id3/v2/id3v2synchdata.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/string.h"

#include <cstddef>
#include <string>

namespace FrameBytes {

using Mireth::ByteVector;
using Mireth::String;

// The characters of a string literal, zero bytes included: raw("a\0b") has 3.
template <std::size_t N>
std::string raw(const char (&literal)[N])
{
  return std::string(literal, N - 1);
}

inline ByteVector bytes(const std::string &s)
{
  return ByteVector(s.data(), static_cast<unsigned>(s.size()));
}

// The ways text is stored in frames. UTF-16 with a byte order mark may be written in
// either byte order.
enum class Text { Latin1, UTF16LittleEndian, UTF16BigEndian, UTF16BE, UTF8 };

// The encoding byte of a frame whose text is stored this way.
inline char encodingByte(Text t)
{
  switch(t) {
  case Text::Latin1: return 0;
  case Text::UTF16LittleEndian:
  case Text::UTF16BigEndian: return 1;
  case Text::UTF16BE: return 2;
  case Text::UTF8: return 3;
  }
  return 0;
}

inline String::Type stringType(Text t)
{
  return static_cast<String::Type>(encodingByte(t));
}

// s as stored, without terminator.
inline ByteVector encode(const String &s, Text t)
{
  switch(t) {
  case Text::Latin1: return s.data(String::Latin1);
  case Text::UTF16LittleEndian: return s.data(String::UTF16);
  case Text::UTF16BigEndian: return bytes("\xFE\xFF") + s.data(String::UTF16BE);
  case Text::UTF16BE: return s.data(String::UTF16BE);
  case Text::UTF8: return s.data(String::UTF8);
  }
  return ByteVector();
}

inline ByteVector terminator(Text t)
{
  return t == Text::Latin1 || t == Text::UTF8 ? ByteVector(1, 0) : ByteVector(2, 0);
}

// s as stored, then its terminator.
inline ByteVector terminated(const String &s, Text t)
{
  return encode(s, t) + terminator(t);
}

// A whole 2.4 frame: ID, synch-safe size, no flags, fields.
inline ByteVector frame(const char *id, const ByteVector &fields)
{
  return ByteVector(id) + Mireth::ID3v2::SynchData::fromUInt(fields.size()) +
         ByteVector(2, 0) + fields;
}

// A copy in a buffer of its own, so that the sanitizers see a read past its end.
inline ByteVector isolated(const ByteVector &v)
{
  return ByteVector(v.data(), v.size());
}

} // namespace FrameBytes

#endif

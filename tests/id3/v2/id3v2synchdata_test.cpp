#include "mireth/id3/v2/id3v2synchdata.h"

#include <gtest/gtest.h>

#include <string>

using Mireth::ByteVector;
namespace SynchData = Mireth::ID3v2::SynchData;

namespace {

ByteVector bytes(const std::string &s)
{
  return ByteVector(s.data(), static_cast<unsigned>(s.size()));
}

// Unsynchronisation as a writer applies it: a zero byte after every 0xFF that is
// followed by a zero or by a byte of the form 111xxxxx, and after a final 0xFF.
ByteVector unsynchronise(const ByteVector &data)
{
  ByteVector out;
  for(unsigned i = 0; i < data.size(); ++i) {
    out.append(data[i]);
    if(static_cast<unsigned char>(data[i]) != 0xFF)
      continue;
    const bool last = i + 1 == data.size();
    const unsigned char next = last ? 0 : static_cast<unsigned char>(data[i + 1]);
    if(last || next == 0 || next >= 0xE0)
      out.append(char(0));
  }
  return out;
}

} // namespace

TEST(ID3v2SynchData, ReadsSynchSafeAndPlainIntegers)
{
  const struct
  {
    std::string data;
    unsigned value;
  } cases[] = {
    { "", 0 },
    { std::string("\x00\x00\x02\x01", 4), 257 },
    { std::string("\x7F\x7F\x7F\x7F", 4), (1u << 28) - 1 },
    { std::string("\x01\x7F", 2), 255 },
    // Five bytes: only the first four count.
    { std::string("\x00\x00\x02\x01\x7F", 5), 257 },
    // A high bit set: a writer stored a plain big-endian integer.
    { std::string("\x00\x00\x01\xFF", 4), 511 },
    // ... which is padded at its end when it is short.
    { std::string("\x80\x01\x02", 3), 2147549696u },
  };
  for(const auto &c : cases)
    EXPECT_EQ(c.value, SynchData::toUInt(bytes(c.data))) << ByteVector(bytes(c.data)).toHex();
}

TEST(ID3v2SynchData, WritesSynchSafeIntegers)
{
  const struct
  {
    unsigned value;
    std::string data;
  } cases[] = {
    { 0, std::string(4, '\0') },
    { 257, std::string("\x00\x00\x02\x01", 4) },
    { 383, std::string("\x00\x00\x02\x7F", 4) },
    { (1u << 28) - 1, std::string("\x7F\x7F\x7F\x7F", 4) },
    // Bits above bit 27 do not fit.
    { 1u << 28, std::string(4, '\0') },
  };
  for(const auto &c : cases) {
    EXPECT_EQ(bytes(c.data), SynchData::fromUInt(c.value)) << c.value;
    if(c.value < (1u << 28)) {
      EXPECT_EQ(c.value, SynchData::toUInt(SynchData::fromUInt(c.value))) << c.value;
    }
  }
}

TEST(ID3v2SynchData, RemovesUnsynchronisation)
{
  const struct
  {
    std::string data;
    std::string decoded;
  } cases[] = {
    { "", "" },
    { std::string("\xFF\x00\x00", 3), std::string("\xFF\x00", 2) },
    { std::string("\xFF\xFF\x00", 3), std::string("\xFF\xFF", 2) },
    { std::string("\xFF\x00", 2), std::string("\xFF", 1) },
    { std::string("\x00\xFF", 2), std::string("\x00\xFF", 2) },
    { std::string("\xFF\x00\xE0\xFF\x00\xFF\x00", 7), std::string("\xFF\xE0\xFF\xFF", 4) },
    { std::string("\xFF\xFE", 2), std::string("\xFF\xFE", 2) },
  };
  for(const auto &c : cases)
    EXPECT_EQ(bytes(c.decoded), SynchData::decode(bytes(c.data))) << bytes(c.data).toHex();
}

TEST(ID3v2SynchData, UndoesWhatAWriterUnsynchronised)
{
  // Data with every sequence that unsynchronisation changes: a final 0xFF, 0xFF 0x00,
  // 0xFF followed by a sync-like byte, runs of 0xFF, and 0xFF 0x00 0x00.
  const std::string cases[] = {
    std::string("\xFF", 1),
    std::string("abc\xFF", 4),
    std::string("\xFF\x00", 2),
    std::string("\xFF\x00\x00", 3),
    std::string("\xFF\xE0\x12", 3),
    std::string("\xFF\xFF\xFF", 3),
    std::string("\xFF\xFB\x90\x00\xFF\x00\xFF", 7),
    std::string("\x00\xFF\x7F\xFF\xDF", 5),
  };
  for(const auto &c : cases) {
    const ByteVector data = bytes(c);
    const ByteVector encoded = unsynchronise(data);
    EXPECT_EQ(data, SynchData::decode(encoded)) << encoded.toHex();
  }
}

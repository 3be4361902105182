#ifndef MIRETH_TESTS_RIFF_RIFFBUILDER_H
#define MIRETH_TESTS_RIFF_RIFFBUILDER_H

// Builders for RIFF and FORM containers in memory: a chunk is its identifier, its size
// in the container's byte order, its data and (by default) a pad byte after odd data.

#include "mireth/toolkit/bytevector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace MirethTest {

inline std::string uint32Bytes(std::uint32_t n, bool bigEndian)
{
  std::string s(4, '\0');
  for(int i = 0; i < 4; ++i)
    s[bigEndian ? 3 - i : i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  return s;
}

inline std::string uint16Bytes(unsigned n, bool bigEndian)
{
  std::string s(2, '\0');
  s[bigEndian ? 1 : 0] = static_cast<char>(n & 0xFF);
  s[bigEndian ? 0 : 1] = static_cast<char>((n >> 8) & 0xFF);
  return s;
}

// A chunk whose size field says declaredSize (the data's size when negative).
inline std::string chunk(const std::string &name, const std::string &data, bool bigEndian = false,
                         bool pad = true, long long declaredSize = -1)
{
  const std::uint32_t size = declaredSize < 0 ? static_cast<std::uint32_t>(data.size())
                                              : static_cast<std::uint32_t>(declaredSize);
  std::string s = name + uint32Bytes(size, bigEndian) + data;
  if(pad && (data.size() & 1))
    s += '\0';
  return s;
}

// A container: identifier, size (everything behind the size field), form type, body.
inline std::string container(const std::string &id, const std::string &formType,
                             const std::string &body, bool bigEndian = false)
{
  return id + uint32Bytes(static_cast<std::uint32_t>(4 + body.size()), bigEndian) + formType + body;
}

inline std::string riff(const std::string &body)
{
  return container("RIFF", "WAVE", body);
}

inline Mireth::ByteVector bytes(const std::string &s)
{
  return Mireth::ByteVector(s.data(), static_cast<unsigned>(s.size()));
}

inline std::string str(const Mireth::ByteVector &v)
{
  return v.isEmpty() ? std::string() : std::string(v.data(), v.size());
}

inline std::uint32_t readUInt32(const std::string &s, std::size_t offset, bool bigEndian)
{
  std::uint32_t n = 0;
  for(int i = 0; i < 4; ++i) {
    const std::uint32_t b = static_cast<unsigned char>(s[offset + (bigEndian ? i : 3 - i)]);
    n = (n << 8) | b;
  }
  return n;
}

typedef std::vector<std::pair<std::string, std::string>> ChunkList;

// The chunks of a saved file, read independently of the library. With check, reports
// a failure unless the container size is the file length - 8, every chunk lies inside
// the file, every odd-sized chunk is followed by a zero pad byte and the last chunk ends
// the file.
inline ChunkList walkChunks(const std::string &file, bool bigEndian, bool check = true)
{
  ChunkList list;
  if(file.size() < 12) {
    ADD_FAILURE() << "no container header";
    return list;
  }
  if(check) {
    EXPECT_EQ(readUInt32(file, 4, bigEndian), file.size() - 8) << "container size";
  }
  std::size_t offset = 12;
  while(offset + 8 <= file.size()) {
    const std::uint32_t size = readUInt32(file, offset + 4, bigEndian);
    if(offset + 8 + size > file.size()) {
      ADD_FAILURE() << "chunk at " << offset << " runs past the end";
      return list;
    }
    list.emplace_back(file.substr(offset, 4), file.substr(offset + 8, size));
    offset += 8 + size;
    if(size & 1) {
      if(check) {
        EXPECT_TRUE(offset < file.size() && file[offset] == 0) << "pad byte at " << offset;
      }
      ++offset;
    }
  }
  if(check) {
    EXPECT_EQ(offset, file.size()) << "bytes behind the last chunk";
  }
  return list;
}

// The data of the first chunk called name in list, or "<none>".
inline std::string chunkOf(const ChunkList &list, const std::string &name)
{
  for(const auto &c : list) {
    if(c.first == name)
      return c.second;
  }
  return "<none>";
}

inline std::vector<std::string> namesOf(const ChunkList &list)
{
  std::vector<std::string> names;
  for(const auto &c : list)
    names.push_back(c.first);
  return names;
}

} // namespace MirethTest

#endif

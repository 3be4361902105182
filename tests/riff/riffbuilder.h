#ifndef MIRETH_TESTS_RIFF_RIFFBUILDER_H
#define MIRETH_TESTS_RIFF_RIFFBUILDER_H

// Builders for RIFF and FORM containers in memory: a chunk is its identifier, its size
// in the container's byte order, its data and (by default) a pad byte after odd data.

#include "mireth/toolkit/bytevector.h"

#include <cstdint>
#include <initializer_list>
#include <string>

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

} // namespace MirethTest

#endif

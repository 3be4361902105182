#ifndef MIRETH_TESTS_APE_APEBYTES_H
#define MIRETH_TESTS_APE_APEBYTES_H

// Builders for APE tag bytes: items, header and footer blocks and whole tags, with every
// field open to being set wrong on purpose.

#include <string>
#include <vector>

#include "mireth/toolkit/bytevector.h"

namespace MirethTest {

inline std::string le32(unsigned value)
{
  std::string s(4, '\0');
  for(int i = 0; i < 4; ++i)
    s[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return s;
}

// One item; valueLength overrides the stored length when not negative.
inline std::string apeItem(const std::string &key, const std::string &value, unsigned flags = 0,
                           long valueLength = -1)
{
  const unsigned length = valueLength < 0 ? static_cast<unsigned>(value.size())
                                          : static_cast<unsigned>(valueLength);
  return le32(length) + le32(flags) + key + std::string(1, '\0') + value;
}

constexpr unsigned apeHasHeader = 1u << 31;
constexpr unsigned apeIsHeader = 1u << 29;

inline std::string apeBlock(unsigned tagSize, unsigned itemCount, unsigned flags,
                            unsigned version = 2000)
{
  return "APETAGEX" + le32(version) + le32(tagSize) + le32(itemCount) + le32(flags) +
         std::string(8, '\0');
}

// Header (when withHeader), the items, and the footer. tagSize and itemCount override
// the computed values when not negative.
inline std::string apeTag(const std::vector<std::string> &items, bool withHeader = true,
                          long itemCount = -1, long tagSize = -1)
{
  std::string body;
  for(const auto &item : items)
    body += item;
  const unsigned size = tagSize < 0 ? static_cast<unsigned>(body.size() + 32)
                                    : static_cast<unsigned>(tagSize);
  const unsigned count = itemCount < 0 ? static_cast<unsigned>(items.size())
                                       : static_cast<unsigned>(itemCount);
  const unsigned flags = withHeader ? apeHasHeader : 0;
  std::string tag;
  if(withHeader)
    tag += apeBlock(size, count, flags | apeIsHeader);
  return tag + body + apeBlock(size, count, flags);
}

inline Mireth::ByteVector bytes(const std::string &s)
{
  return Mireth::ByteVector(s.data(), static_cast<unsigned>(s.size()));
}

} // namespace MirethTest

#endif

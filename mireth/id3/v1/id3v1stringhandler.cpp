#include "mireth/id3/v1/id3v1stringhandler.h"

#include <cstring>

namespace Mireth {
namespace ID3v1 {

namespace {

// What String::stripWhiteSpace() removes.
bool isWhiteSpace(char c)
{
  return c == 0x20 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D;
}

} // namespace

StringHandler::StringHandler() = default;

String StringHandler::parse(const ByteVector &data) const
{
  // Latin-1 bytes are the characters themselves: the text and its white space are
  // found in the bytes, and only what is left is decoded.
  if(data.isEmpty())
    return String();
  const char *bytes = data.data();
  unsigned end = data.size();
  if(const void *zero = std::memchr(bytes, 0, end))
    end = static_cast<unsigned>(static_cast<const char *>(zero) - bytes);
  unsigned start = 0;
  while(start < end && isWhiteSpace(bytes[start]))
    ++start;
  while(end > start && isWhiteSpace(bytes[end - 1]))
    --end;
  if(start == end)
    return String();
  return String(data.mid(start, end - start), String::Latin1);
}

ByteVector StringHandler::render(const String &s) const
{
  if(!s.isLatin1())
    return ByteVector();
  return s.data(String::Latin1);
}

} // namespace ID3v1
} // namespace Mireth

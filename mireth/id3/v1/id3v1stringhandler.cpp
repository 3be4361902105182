/*
 * Converts ID3v1 text by default rules: reading trims white space, and writing gives up a whole
 * field over one unsuitable character.
 */
#include "mireth/id3/v1/id3v1stringhandler.h"

namespace Mireth {
namespace ID3v1 {

StringHandler::StringHandler() = default;

String StringHandler::parse(const ByteVector &data) const
{
  return String(data, String::Latin1).stripWhiteSpace();
}

ByteVector StringHandler::render(const String &s) const
{
  if(!s.isLatin1())
    return ByteVector();
  return s.data(String::Latin1);
}

} // namespace ID3v1
} // namespace Mireth

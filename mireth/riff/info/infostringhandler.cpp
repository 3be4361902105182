/*
 * Converts the bytes of an INFO field to text and back as UTF-8, keeping no state between calls.
 */
#include "mireth/riff/info/infostringhandler.h"

namespace Mireth {
namespace RIFF {
namespace Info {

StringHandler::StringHandler() = default;

String StringHandler::parse(const ByteVector &data) const
{
  return String(data, String::UTF8);
}

ByteVector StringHandler::render(const String &text) const
{
  return text.data(String::UTF8);
}

} // namespace Info
} // namespace RIFF
} // namespace Mireth

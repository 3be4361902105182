#ifndef MIRETH_RIFF_INFO_INFOSTRINGHANDLER_H
#define MIRETH_RIFF_INFO_INFOSTRINGHANDLER_H

#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/string.h"

namespace Mireth {
namespace RIFF {
namespace Info {

// Turns the bytes of an INFO field into text and back. The format names no character
// set; the default handler reads and writes UTF-8. An application that knows its files
// use another character set derives from this class and installs its handler with
// RIFF::Info::Tag::setStringHandler().
//
// The class has no virtual destructor: the library never deletes a handler, and a
// caller deletes its own handler through its own type.
class MIRETH_EXPORT StringHandler
{
public:
  StringHandler();

  // The bytes of one field as text. Default: UTF-8, ending at the first zero character
  // (fields are stored with a terminating zero).
  virtual String parse(const ByteVector &data) const;

  // The bytes to store for text, without a terminator (the tag adds it). An empty
  // result leaves the field out. Default: the UTF-8 bytes of text.
  virtual ByteVector render(const String &text) const;
};

} // namespace Info
} // namespace RIFF
} // namespace Mireth

#endif

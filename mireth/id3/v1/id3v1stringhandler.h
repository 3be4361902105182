#ifndef MIRETH_ID3_V1_ID3V1STRINGHANDLER_H
#define MIRETH_ID3_V1_ID3V1STRINGHANDLER_H

#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/string.h"

namespace Mireth {
namespace ID3v1 {

// Turns the bytes of an ID3v1 text field into text and back. The format has no way to
// name its character set; the default handler reads and writes Latin-1. An application
// that knows its files use another character set derives from this class and installs
// its handler with ID3v1::Tag::setStringHandler().
//
// The class has no virtual destructor: the library never deletes a handler, and a
// caller deletes its own handler through its own type.
class MIRETH_EXPORT StringHandler
{
public:
  StringHandler();

  // The bytes of one field as text. Default: Latin-1, ending at the first zero byte,
  // with leading and trailing white space removed.
  virtual String parse(const ByteVector &data) const;

  // The bytes to store for s; the tag cuts or pads them to the field's width. Default:
  // the Latin-1 bytes of s, or an empty vector (the field is written as zero bytes)
  // when s holds a character outside Latin-1.
  virtual ByteVector render(const String &s) const;
};

} // namespace ID3v1
} // namespace Mireth

#endif

#ifndef MIRETH_ID3_V2_ID3V2LATIN1STRINGHANDLER_H
#define MIRETH_ID3_V2_ID3V2LATIN1STRINGHANDLER_H

#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/string.h"

namespace Mireth {
namespace ID3v2 {

// Decodes the text fields of ID3v2 frames whose encoding byte says Latin-1. Many
// writers put text of a local 8-bit character set there; an application that knows
// which one derives from this class and installs its handler with
// ID3v2::Tag::setLatin1StringHandler(). The library never deletes a handler.
class MIRETH_EXPORT Latin1StringHandler
{
public:
  Latin1StringHandler();
  virtual ~Latin1StringHandler();

  // The bytes as text. Default: Latin-1, ending at the first zero byte.
  virtual String parse(const ByteVector &data) const;
};

} // namespace ID3v2
} // namespace Mireth

#endif

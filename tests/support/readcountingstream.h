#ifndef MIRETH_TESTS_SUPPORT_READCOUNTINGSTREAM_H
#define MIRETH_TESTS_SUPPORT_READCOUNTINGSTREAM_H

// A stream over bytes in memory that counts the bytes read from it, and whose reads can
// be made to fail (give nothing), as those of a file cut short after it was opened.

#include "mireth/framework/bytevectorstream.h"

namespace MirethTest {

class ReadCountingStream : public Mireth::ByteVectorStream
{
public:
  explicit ReadCountingStream(const Mireth::ByteVector &data) : ByteVectorStream(data) {}

  Mireth::ByteVector readBlock(unsigned long length) override
  {
    if(failReads)
      return Mireth::ByteVector();
    const Mireth::ByteVector block = ByteVectorStream::readBlock(length);
    bytesRead += block.size();
    return block;
  }

  unsigned long long bytesRead = 0;
  bool failReads = false;
};

} // namespace MirethTest

#endif

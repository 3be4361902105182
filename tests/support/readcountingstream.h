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

// Saves file while the reads of its stream fail: what a save must survive when a part it
// left unread can no longer be read. The result of the save.
template <class SavedFile>
bool saveWhileReadsFail(SavedFile &file, ReadCountingStream &stream)
{
  stream.failReads = true;
  const bool saved = file.save();
  stream.failReads = false;
  return saved;
}

} // namespace MirethTest

#endif

#ifndef MIRETH_MP4_MP4BLOCKREADER_P_H
#define MIRETH_MP4_MP4BLOCKREADER_P_H

#include "mireth/toolkit/bytevector.h"

namespace Mireth {

class File;

namespace MP4 {

// Reads the small structures of an MP4 file (atom headers, item atoms, the heads of
// the track atoms) from blocks of the file: neighbouring structures mostly lie in one
// block, so that they cost one read instead of one each. A block is read at the first
// byte asked for that the block before did not hold. Blocks are kept small: below the
// sizes that make the allocator tidy up all the small blocks freed before.
class BlockReader
{
public:
  explicit BlockReader(Mireth::File *file);

  // The `length` bytes at `position` (length at most blockSize), or null when the file
  // holds fewer there. The pointer is good until the next call.
  const char *bytes(long position, unsigned length);

  // The bytes [position, position + length), or as many of them as the file holds, as
  // a view of the block that holds them; a request larger than a block gets a block of
  // its own.
  ByteVector view(long position, unsigned long length);

protected:
  static constexpr unsigned long blockSize = 896;

  // Reads the block at `position` of max(length, blockSize) bytes.
  void load(long position, unsigned long length);
  // Whether the block holds [position, position + length).
  bool holds(long position, unsigned long length) const;

  Mireth::File *const m_file;
  ByteVector m_block;
  long m_start = -1;
  int m_blocks = 0;
};

} // namespace MP4
} // namespace Mireth

#endif

#ifndef MIRETH_FRAMEWORK_BLOCKREADER_P_H
#define MIRETH_FRAMEWORK_BLOCKREADER_P_H

#include "mireth/toolkit/bytevector.h"

namespace Mireth {

class File;

// The bytes of a file at given offsets, taken from one block of the file held in
// memory. Parsers whose structures lie close together (chunk and object headers, the
// blocks behind a marker, the tables and headers of a module) read them one after
// another through it: what lies inside the block costs no read, and anything else is
// read as a new block at the offset asked, which then serves the next structures.
//
// A new block holds the bytes asked or the next block size, whichever is more. The
// next block size starts at the size given and doubles with each block read, up to
// the largest block size: equal sizes give a window of fixed size, and a next block
// size of 0 makes every read outside the block read just the bytes asked (for a
// reader that starts with a block the caller read). A block shorter than what was
// read for ends the file, and also answers for what lies behind it. The file must not
// change while the reader is in use.
class BlockReader
{
public:
  // Reads its first block, of blockSize bytes at least, at the first call.
  BlockReader(File &file, unsigned blockSize, unsigned largestBlockSize);
  // Starts with block, the bytes of the file at blockOffset (0 or more) that the
  // caller read.
  BlockReader(File &file, const ByteVector &block, long blockOffset, unsigned nextBlockSize,
              unsigned largestBlockSize);
  // A reader of the same file that starts with the block of other.
  BlockReader(const BlockReader &other);
  BlockReader &operator=(const BlockReader &) = delete;

  // Points bytes at the size bytes of the file at offset and returns size, or fewer
  // where the file ends before offset + size (0 at or past its end, for a negative
  // offset, and when size is 0). The bytes stay valid until the next call.
  unsigned read(long offset, unsigned size, const unsigned char *&bytes)
  {
    // Most reads lie wholly inside the block.
    if(offset >= m_blockOffset) {
      const unsigned long start = static_cast<unsigned long>(offset - m_blockOffset);
      if(start <= m_size && size <= m_size - start) {
        bytes = m_data + start;
        return size;
      }
    }
    return readOutsideBlock(offset, size, bytes);
  }

  // The length bytes of the file at offset: a view of the block when it holds them,
  // else what a read at offset gives; fewer where the file ends before offset +
  // length, and none at or past its end or for a negative offset.
  ByteVector bytesAt(long offset, unsigned long length);

  // Whether the block holds the size bytes at offset: a read of them costs no read of
  // the file.
  bool holds(long offset, unsigned long size) const
  {
    return offset >= m_blockOffset && static_cast<unsigned long>(offset - m_blockOffset) <= m_size &&
           size <= m_size - static_cast<unsigned long>(offset - m_blockOffset);
  }

  // The number of blocks read from the file so far (a copy counts those of the reader
  // it copies); a block the caller gave is not counted.
  unsigned blocksRead() const { return m_blocksRead; }

private:
  unsigned readOutsideBlock(long offset, unsigned size, const unsigned char *&bytes);
  // Makes the block start at offset, unless it ends the file and starts at or before
  // offset; the offset of the bytes at offset in the block, or -1 when the file has
  // none there.
  long fill(long offset, unsigned long length);
  void setBytes();

  File &m_file;
  ByteVector m_block;
  // The bytes of the block.
  const unsigned char *m_data = nullptr;
  unsigned m_size = 0;
  long m_blockOffset = 0;
  bool m_blockEndsFile = false;
  unsigned m_blocksRead = 0;
  unsigned long m_nextBlockSize;
  unsigned long m_largestBlockSize;
};

} // namespace Mireth

#endif

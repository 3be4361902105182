#include "mireth/framework/blockreader_p.h"

#include "mireth/framework/file.h"
#include "mireth/toolkit/bytevector_p.h"

#include <algorithm>

using namespace Mireth;

BlockReader::BlockReader(File &file, unsigned blockSize, unsigned largestBlockSize) :
  m_file(file),
  m_nextBlockSize(blockSize),
  m_largestBlockSize(std::max(blockSize, largestBlockSize))
{
}

BlockReader::BlockReader(File &file, const ByteVector &block, long blockOffset,
                         unsigned nextBlockSize, unsigned largestBlockSize) :
  m_file(file),
  m_block(block),
  m_blockOffset(blockOffset),
  m_nextBlockSize(nextBlockSize),
  m_largestBlockSize(std::max(nextBlockSize, largestBlockSize))
{
  setBytes();
}

BlockReader::BlockReader(const BlockReader &other) :
  m_file(other.m_file),
  m_block(other.m_block),
  m_blockOffset(other.m_blockOffset),
  m_blockEndsFile(other.m_blockEndsFile),
  m_blocksRead(other.m_blocksRead),
  m_nextBlockSize(other.m_nextBlockSize),
  m_largestBlockSize(other.m_largestBlockSize)
{
  setBytes();
}

void BlockReader::setBytes()
{
  // Through a constant reference: the block is shared with the views handed out and
  // must not be detached from them.
  const ByteVector &block = m_block;
  m_data = reinterpret_cast<const unsigned char *>(block.data());
  m_size = block.size();
}

ByteVector BlockReader::bytesAt(long offset, unsigned long length)
{
  long start = -1;
  if(holds(offset, length))
    start = offset - m_blockOffset;
  else if(length > 0)
    start = fill(offset, length);
  if(start < 0)
    return ByteVector();
  return m_block.mid(static_cast<unsigned>(start),
                     static_cast<unsigned>(std::min<unsigned long>(length, m_size - static_cast<unsigned long>(start))));
}

unsigned BlockReader::readOutsideBlock(long offset, unsigned size, const unsigned char *&bytes)
{
  bytes = nullptr;
  if(size == 0)
    return 0;
  const long start = fill(offset, size);
  if(start < 0)
    return 0;
  bytes = m_data + start;
  return static_cast<unsigned>(std::min<unsigned long>(size, m_size - static_cast<unsigned long>(start)));
}

long BlockReader::fill(long offset, unsigned long length)
{
  if(offset < 0)
    return -1;

  if(offset < m_blockOffset || !m_blockEndsFile) {
    const unsigned long wanted = std::max(length, m_nextBlockSize);
    m_nextBlockSize = std::min(2 * m_nextBlockSize, m_largestBlockSize);
    m_file.seek(offset);
    ByteVector block = m_file.readBlock(wanted);
    // Views of the block are handed out and may be kept (atom names, chunk names):
    // they should keep the block alive, not the stream's larger read-ahead block,
    // unless the block is most of that.
    ByteVectorAccess::ownSmallPart(block);
    m_block.swap(block);
    setBytes();
    m_blockOffset = offset;
    m_blockEndsFile = m_size < wanted;
    ++m_blocksRead;
  }

  const unsigned long start = static_cast<unsigned long>(offset - m_blockOffset);
  return start < m_size ? static_cast<long>(start) : -1;
}

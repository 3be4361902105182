/*
 * Serves byte ranges of a file from one cached block. Both accessors ask holds() first and call
 * load() on a miss, which replaces the block; they differ at the end of the file, where bytes()
 * gives null and view() a shortened range.
 */
#include "mireth/mp4/mp4blockreader_p.h"

#include "mireth/framework/file.h"

#include <algorithm>

using namespace Mireth;

MP4::BlockReader::BlockReader(Mireth::File *file) : m_file(file)
{
}

bool MP4::BlockReader::holds(long position, unsigned long length) const
{
  if(m_start < 0 || position < m_start)
    return false;
  const unsigned long held = m_block.size();
  const unsigned long skip = static_cast<unsigned long>(position - m_start);
  // Testing skip first keeps the subtraction from wrapping. With 896 bytes held from 1000, 8 bytes
  // at 1890 miss: skip is 890 and only 6 remain.
  return skip <= held && length <= held - skip;
}

void MP4::BlockReader::load(long position, unsigned long length)
{
  m_file->seek(position);
  m_block = m_file->readBlock(std::max(length, blockSize));
  m_start = position;
  ++m_blocks;
}

const char *MP4::BlockReader::bytes(long position, unsigned length)
{
  if(!holds(position, length)) {
    load(position, length);
    if(m_block.size() < length)
      return nullptr;
  }
  const ByteVector &block = m_block;
  return block.data() + (position - m_start);
}

ByteVector MP4::BlockReader::view(long position, unsigned long length)
{
  if(!holds(position, length))
    load(position, length);
  // The block (read at the position when it did not hold the whole range) may end
  // early: what the file holds.
  const unsigned long skip = static_cast<unsigned long>(position - m_start);
  // Nothing could be read at the position, as at the file's end.
  if(skip >= m_block.size())
    return ByteVector();
  return m_block.mid(static_cast<unsigned>(skip), static_cast<unsigned>(std::min(length, m_block.size() - skip)));
}

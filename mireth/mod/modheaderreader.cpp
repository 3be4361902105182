#include "mireth/mod/modheaderreader_p.h"

#include "mireth/framework/file.h"

#include <algorithm>

using namespace Mireth;

namespace {

// What the first block holds at least: the headers of most S3M and IT files, and the
// module header and first patterns of an XM file, lie within a few KiB. Each further
// block is twice as large, up to the largest: the headers of a file that needs more
// than one block are spread over its pattern and sample data (an XM file walks through
// all of it), and fewer, larger reads cost less than many small ones.
constexpr unsigned firstBlockSize = 4096;
constexpr unsigned largestBlockSize = 64 * 1024;

} // namespace

Mod::HeaderReader::HeaderReader(Mireth::File &file) :
  m_file(file),
  m_nextBlockSize(firstBlockSize)
{
}

Mod::HeaderReader::HeaderReader(const HeaderReader &other) :
  m_file(other.m_file),
  m_block(other.m_block),
  m_blockOffset(other.m_blockOffset),
  m_blockEndsFile(other.m_blockEndsFile),
  m_nextBlockSize(other.m_nextBlockSize)
{
  setBytes();
}

void Mod::HeaderReader::setBytes()
{
  const ByteVector &block = m_block;
  m_data = reinterpret_cast<const unsigned char *>(block.data());
  m_size = block.size();
}

unsigned Mod::HeaderReader::readOutsideBlock(long offset, unsigned size, const unsigned char *&bytes)
{
  bytes = nullptr;
  if(offset < 0)
    return 0;

  // The block also answers for what lies behind it when the file ends with it.
  if(offset < m_blockOffset || !m_blockEndsFile) {
    const unsigned wanted = std::max(size, m_nextBlockSize);
    m_nextBlockSize = std::min(2 * m_nextBlockSize, largestBlockSize);
    m_file.seek(offset);
    ByteVector block = m_file.readBlock(wanted);
    m_block.swap(block);
    setBytes();
    m_blockOffset = offset;
    m_blockEndsFile = m_size < wanted;
  }

  const unsigned long start = static_cast<unsigned long>(offset - m_blockOffset);
  if(start >= m_size)
    return 0;
  bytes = m_data + start;
  return static_cast<unsigned>(std::min<unsigned long>(size, m_size - start));
}

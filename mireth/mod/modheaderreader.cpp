#include "mireth/mod/modheaderreader_p.h"

#include "mireth/framework/file.h"

#include <algorithm>

using namespace Mireth;

namespace {

// What a block holds at least: the headers of a typical module lie within a few KiB.
constexpr unsigned blockSize = 4096;

} // namespace

Mod::HeaderReader::HeaderReader(Mireth::File &file) : m_file(file)
{
}

Mod::HeaderReader::HeaderReader(const HeaderReader &other) :
  m_file(other.m_file),
  m_block(other.m_block),
  m_blockOffset(other.m_blockOffset),
  m_blockEndsFile(other.m_blockEndsFile)
{
  setBytes();
}

void Mod::HeaderReader::setBytes()
{
  const ByteVector &block = m_block;
  m_data = reinterpret_cast<const unsigned char *>(block.data());
  m_size = block.size();
}

unsigned Mod::HeaderReader::read(long offset, unsigned size, const unsigned char *&bytes)
{
  bytes = nullptr;
  if(offset < 0)
    return 0;

  const bool inBlock = offset >= m_blockOffset &&
    (m_blockEndsFile || static_cast<unsigned long>(offset - m_blockOffset) + size <= m_size);
  if(!inBlock) {
    const unsigned wanted = std::max(size, blockSize);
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

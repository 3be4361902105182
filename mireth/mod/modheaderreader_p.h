#ifndef MIRETH_MOD_MODHEADERREADER_P_H
#define MIRETH_MOD_MODHEADERREADER_P_H

#include "mireth/toolkit/bytevector.h"

namespace Mireth {

class File;

namespace Mod {

// Reads the headers of a module file through blocks of a few KiB and more. The headers
// of a module (the module header, the order and position tables, the instrument and
// sample headers) mostly lie close together, so that one read of a block serves several
// of them, and each header is parsed from the bytes of its block.
class HeaderReader
{
public:
  explicit HeaderReader(Mireth::File &file);
  // A reader of the same file that starts with the block of other.
  HeaderReader(const HeaderReader &other);
  HeaderReader &operator=(const HeaderReader &) = delete;

  // Points bytes at the size bytes of the file at offset and returns size, or fewer
  // where the file ends before offset + size (0 at or past its end, and for a negative
  // offset). The bytes stay valid until the next call.
  unsigned read(long offset, unsigned size, const unsigned char *&bytes)
  {
    // Most headers lie wholly inside the block read last.
    if(offset >= m_blockOffset && static_cast<unsigned long>(offset - m_blockOffset) + size <= m_size) {
      bytes = m_data + (offset - m_blockOffset);
      return size;
    }
    return readOutsideBlock(offset, size, bytes);
  }

private:
  unsigned readOutsideBlock(long offset, unsigned size, const unsigned char *&bytes);
  void setBytes();

  Mireth::File &m_file;
  ByteVector m_block;
  // The bytes of the block.
  const unsigned char *m_data = nullptr;
  unsigned m_size = 0;
  long m_blockOffset = 0;
  // Whether the file ends with the block, which then also answers for what lies after it.
  bool m_blockEndsFile = false;
  unsigned m_nextBlockSize;
};

} // namespace Mod
} // namespace Mireth

#endif

#ifndef MIRETH_MP4_MP4HEADERREADER_P_H
#define MIRETH_MP4_MP4HEADERREADER_P_H

#include "mireth/framework/blockreader_p.h"

namespace Mireth {

class File;

namespace MP4 {

// A reader of the small structures of an MP4 file (atom headers, item atoms, the heads
// of the track atoms): neighbouring structures mostly lie in one block, so that they
// cost one read instead of one each. The blocks are a window of 896 bytes, below the
// requests (1 KiB and more) at which the allocator first tidies up all the small
// blocks freed before; a structure larger than the window gets a block of its own.
inline BlockReader headerReader(File &file)
{
  return BlockReader(file, 896, 896);
}

} // namespace MP4
} // namespace Mireth

#endif

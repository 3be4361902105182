#ifndef MIRETH_MPEG_XINGHEADER_P_H
#define MIRETH_MPEG_XINGHEADER_P_H

// The summary block (Xing, Info or VBRI) of the first frame read into plain fields, so
// that a reader that finds none allocates nothing for it.

#include "mireth/mpeg/xingheader.h"

#include <memory>

namespace Mireth {
namespace MPEG {
namespace XingBlock {

struct Fields
{
  unsigned totalFrames = 0;
  unsigned totalSize = 0;
  XingHeader::HeaderType type = XingHeader::Invalid;

  // XingHeader::isValid() for these fields.
  bool isValid() const { return type != XingHeader::Invalid && totalFrames > 0 && totalSize > 0; }
};

// What XingHeader(data) reads from the bytes of a frame.
Fields read(const ByteVector &data);

} // namespace XingBlock

// A XingHeader of fields already read, so that a reader that has them does not search
// the frame again.
class XingHeaderAccess
{
public:
  static std::unique_ptr<XingHeader> make(const XingBlock::Fields &fields);
};
} // namespace MPEG
} // namespace Mireth

#endif

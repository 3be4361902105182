#ifndef MIRETH_MPEG_XINGHEADER_H
#define MIRETH_MPEG_XINGHEADER_H

#include "mireth/mpeg/mpegheader.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/bytevector.h"

#include <memory>

namespace Mireth {
namespace MPEG {

// The summary that encoders of variable-bit-rate streams put into the first audio
// frame: the number of frames and of bytes of the whole stream. Integers are
// big-endian, offsets counted from the magic:
//
//   block        magic   needs                              frames  bytes
//   Xing/Info    "Xing"  16 bytes, flags at +7 with both    +8      +12
//                "Info"  low bits (frame and byte counts)
//   VBRI         "VBRI"  32 bytes                           +14     +10
class MIRETH_EXPORT XingHeader
{
public:
  enum HeaderType {
    Invalid = 0,
    // A "Xing" or an "Info" block.
    Xing = 1,
    VBRI = 2
  };

  // Searches data, the bytes of the first audio frame, for a block: "Xing" first, then
  // "Info" only when there is no "Xing", then "VBRI" only when there is neither. A block
  // found but cut short, or without both counts, leaves the header Invalid.
  explicit XingHeader(const ByteVector &data);
  virtual ~XingHeader();

  XingHeader(const XingHeader &) = delete;
  XingHeader &operator=(const XingHeader &) = delete;

  // A block was found and both counts are above 0.
  bool isValid() const;

  unsigned totalFrames() const;
  // Bytes of the stream.
  unsigned totalSize() const;
  HeaderType type() const;

  // Always 0: the block is found by search, not at a fixed offset.
  static int xingHeaderOffset(Header::Version version, Header::ChannelMode channelMode);

private:
  friend class XingHeaderAccess;
  class XingHeaderPrivate;
  std::unique_ptr<XingHeaderPrivate> d;
};

} // namespace MPEG
} // namespace Mireth

#endif

#ifndef MIRETH_OGG_OGGPAGEHEADER_H
#define MIRETH_OGG_OGGPAGEHEADER_H

// The header of an Ogg page: 27 fixed bytes and the segment (lacing) table.
//
// Layout (integers little-endian):
//    0  4  capture pattern "OggS"
//    4  1  stream structure version (0)
//    5  1  header type: bit 0 first packet continued from the previous page,
//          bit 1 first page of the logical stream, bit 2 last page of the stream
//    6  8  absolute granule position (signed)
//   14  4  stream serial number
//   18  4  page sequence number
//   22  4  CRC-32 of the whole page, computed with this field zero
//   26  1  number of segments
//   27  n  lacing values
//
// A packet of s bytes is laced as s / 255 values of 255 and one value s % 255 (which may
// be 0); a packet that goes on on the next page ends the table with a 255 and has no
// final value.

#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/list.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/smallblocks.h"

namespace Mireth {
namespace Ogg {

class File;

class MIRETH_EXPORT PageHeader
{
public:
  MIRETH_SMALL_BLOCKS

  // Reads the header at pageOffset when file is given and the offset is not negative;
  // otherwise an empty, invalid header to fill in with the setters.
  explicit PageHeader(File *file = nullptr, long pageOffset = -1);
  virtual ~PageHeader();

  PageHeader(const PageHeader &) = delete;
  PageHeader &operator=(const PageHeader &) = delete;

  // True when a complete header with at least one segment was read.
  bool isValid() const;

  // The sizes of the packets on the page, in order; a packet that begins or ends on
  // another page counts with the part that lies on this page.
  List<int> packetSizes() const;
  void setPacketSizes(const List<int> &sizes);

  bool firstPacketContinued() const;
  void setFirstPacketContinued(bool continued);

  // False when the last packet goes on on the next page.
  bool lastPacketCompleted() const;
  void setLastPacketCompleted(bool completed);

  bool firstPageOfStream() const;
  void setFirstPageOfStream(bool first);

  bool lastPageOfStream() const;
  void setLastPageOfStream(bool last);

  long long absoluteGranularPosition() const;
  void setAbsoluteGranularPosition(long long position);

  // -1 until read or set.
  int pageSequenceNumber() const;
  void setPageSequenceNumber(int sequenceNumber);

  unsigned streamSerialNumber() const;
  void setStreamSerialNumber(unsigned serialNumber);

  // Header bytes: 27 + the number of lacing values of the packet sizes (0 without
  // packets, as for a header that could not be read).
  int size() const;
  // Bytes of packet data that follow the header: the sum of the packet sizes.
  int dataSize() const;

  // The header bytes with a zero CRC field. Bit 1 of the header type is set exactly
  // when the sequence number is 0.
  ByteVector render() const;

private:
  // Ogg::File and Page read the packet sizes without making a list of them, and
  // Ogg::File copies the header of a page it has read.
  friend class File;
  friend class Page;

  void read(File *file, long pageOffset);
  ByteVector lacingValues() const;
  // The packet sizes in order; packetSizeCount() of them.
  const int *packetSizeData() const;
  unsigned packetSizeCount() const;
  void copyFrom(const PageHeader &other);

  class PageHeaderPrivate;
  PageHeaderPrivate *d;
};

} // namespace Ogg
} // namespace Mireth

#endif

#ifndef MIRETH_OGG_OGGPAGE_H
#define MIRETH_OGG_OGGPAGE_H

// One Ogg page: its header and the packet data it carries, either still in the file
// (a page read by Ogg::File, whose data is read on demand) or held in memory (a page
// built from packets, to be rendered and written).

#include "mireth/toolkit/bytevectorlist.h"
#include "mireth/toolkit/list.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/smallblocks.h"

#include <memory>

namespace Mireth {
namespace Ogg {

class File;
class PageHeader;
class PageRun;

class MIRETH_EXPORT Page
{
public:
  // Pages come from SmallBlocks: reading a stream makes and drops many.
  MIRETH_SMALL_BLOCKS

  // How a packet lies on a page (a bit set).
  enum ContainsPacketFlags {
    DoesNotContainPacket = 0x0000,
    // The packet begins and ends on this page.
    CompletePacket = 0x0001,
    // The packet is the first one on the page (it may have begun on an earlier page).
    BeginsWithPacket = 0x0002,
    // The packet is the last one on the page (it may go on on a later page).
    EndsWithPacket = 0x0004
  };

  // How paginate() lays out packets.
  enum PaginationStrategy {
    // All packets on one page, unless they need more than 255 lacing values.
    SinglePagePerGroup = 0,
    // Every packet cut into chunks of 8160 bytes, one page per chunk.
    Repaginate = 1
  };

  // The page at pageOffset in file: its header is read at once, its data on demand.
  Page(File *file, long pageOffset);

  // A page built in memory from packets. It is the first page of the stream when
  // pageNumber is 0 and the first packet is not continued; its granule position is -1
  // when it holds at most one packet and does not complete it, else 0.
  Page(const ByteVectorList &packets, unsigned streamSerialNumber, int pageNumber,
       bool firstPacketContinued = false, bool lastPacketCompleted = true,
       bool containsLastPacket = false);

  virtual ~Page();

  Page(const Page &) = delete;
  Page &operator=(const Page &) = delete;

  // Offset of the page in its file; -1 for a page built in memory.
  long fileOffset() const;

  const PageHeader *header() const;
  PageHeader *header();

  int pageSequenceNumber() const;
  void setPageSequenceNumber(int sequenceNumber);

  // Returns null: pages are renumbered in place by Ogg::File instead.
  Page *getCopyWithNewPageSequenceNumber(int sequenceNumber);

  // Index, within the logical stream, of the first packet that begins or goes on on this
  // page; -1 until set.
  int firstPacketIndex() const;
  void setFirstPacketIndex(int index);

  // How the packet with the given stream index lies on this page.
  ContainsPacketFlags containsPacket(int index) const;

  // Number of packets (or parts of packets) on the page.
  unsigned packetCount() const;

  // The packet data in order (an unfinished last packet gives the part on this page).
  // Empty for a page read from a file whose header is invalid.
  ByteVectorList packets() const;

  // Header size + data size.
  int size() const;

  // The whole page with its CRC.
  ByteVector render() const;

  // Lays packets out on new pages numbered from firstPage; the caller owns them. The
  // flags describe the first packet of the list (continued from an earlier page), the
  // last one (completed here) and whether the last page ends the stream.
  static List<Page *> paginate(const ByteVectorList &packets, PaginationStrategy strategy,
                               unsigned streamSerialNumber, int firstPage,
                               bool firstPacketContinued = false,
                               bool lastPacketCompleted = true,
                               bool containsLastPacket = false);

private:
  friend class File;
  friend struct PacketAccess;

  // The packet at position on this page (its part on the page); empty for a position
  // past the last one. Cuts it from the page's data without listing the others.
  ByteVector packetAt(unsigned position) const;
  // Makes this page (made for the file at offset -1) stand for the pages of run, which
  // were not read: it holds their bytes of the packet as one part and spans their bytes
  // of the file. The header is model's (the page read before the run) with that one
  // packet part.
  void setRun(const std::shared_ptr<PageRun> &run, const PageHeader &model);
  // The run the page stands for; null for a page that was read.
  const std::shared_ptr<PageRun> &run() const;
  // Appends the page's bytes as render() gives them, as pieces: the header, then the
  // packets or the data (views of them, not copies). File writes the pages of a
  // rewritten packet this way, without joining them.
  void appendPieces(ByteVectorList &pieces) const;

  class PagePrivate;
  PagePrivate *d;
};

} // namespace Ogg
} // namespace Mireth

#endif

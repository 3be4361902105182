#ifndef MIRETH_OGG_OGGFILE_H
#define MIRETH_OGG_OGGFILE_H

// The base of the Ogg formats (Vorbis, Opus, Speex, Ogg FLAC): packet-level access to
// the logical stream that the file's first page belongs to.
//
// Packets are numbered from 0 in the order they begin. Only pages with the serial
// number of that stream are followed, up to its last page, so the pages of other
// streams multiplexed into the same file are neither read as packets nor changed.
// Saving rewrites the pages that carry changed packets and renumbers the stream's
// pages behind them.
//
// The pages in the middle of a packet that spans many pages (a comment with a picture)
// that are laid out as the page before them are not read one by one: where they end is
// found from a few of their headers, and they are read, and checked as every page is,
// when their bytes are first needed, and before any save.

#include "mireth/framework/file.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/bytevectorlist.h"
#include "mireth/toolkit/mirethglobal.h"

namespace Mireth {
namespace Ogg {

class PageHeader;

class MIRETH_EXPORT File : public Mireth::File
{
public:
  ~File() override;

  // Packet i of the stream: the replacement given to setPacket() if there is one, else
  // the packet assembled from its pages. Empty when the stream has no packet i, when
  // a page before its end is missing or damaged, or when the packet would be larger
  // than maxPacketSize() or span more than 65536 pages.
  ByteVector packet(unsigned int i);

  // The size in bytes of what packet(i) gives, from the page headers: the bytes of the
  // packet are not read (nor the headers of the pages in its middle that are laid out
  // alike). 0 when packet(i) would be empty.
  unsigned int packetSize(unsigned int i);

  // Records p as the new packet i, written by save(). Does nothing when the stream has
  // no packet i.
  void setPacket(unsigned int i, const ByteVector &p);

  // Header of the page at the first "OggS" of the file; null if there is none or it is
  // not a valid header.
  const PageHeader *firstPageHeader();

  // Header of the stream's last page (the last page with the first page's serial
  // number); null if none is found.
  const PageHeader *lastPageHeader();

  // Writes the packets given to setPacket(). Returns false when the file is read-only,
  // when pages that were left unread cannot be read or prove damaged (nothing is then
  // written), when a packet could not be written (also one larger than maxPacketSize(),
  // which could not be read back), or when the stream reported a write error.
  bool save() override;

  // The largest packet that is assembled from pages: a bound on what a damaged stream
  // (a packet that never ends) can make the library read into memory.
  static unsigned int maxPacketSize();

protected:
  // Open only: nothing is read until a packet or a page header is asked for.
  explicit File(const char *file);
  explicit File(IOStream *stream);

private:
  // Pages and page headers read their bytes through readAt().
  friend class Page;
  friend class PageHeader;
  friend struct PacketAccess;

  // Up to length bytes at offset (fewer at the end of the file), taken from the block
  // read last when it holds them, else read with the block that follows them (which
  // starts at the first page of a packet that spans pages, while one is read, unless
  // packetBlock is false).
  ByteVector readAt(long offset, unsigned length, bool packetBlock = true);
  // Offset of the first "OggS" of the file; -1 if there is none.
  long firstPageOffset();

  bool readPages(unsigned int i);
  bool writePacket(unsigned int i, const ByteVector &packet);
  // Puts the bytes of data (in pieces) in place of the replace bytes at start, moving
  // the rest of the file and renumbering its pages of this stream by sequenceShift.
  bool replaceRange(const ByteVectorList &data, long start, long replace, long long sequenceShift);
  void resetPages();

  class FilePrivate;
  FilePrivate *d;
};

} // namespace Ogg
} // namespace Mireth

#endif

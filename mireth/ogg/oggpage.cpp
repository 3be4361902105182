#include "mireth/ogg/oggpage.h"

#include "mireth/ogg/oggfile.h"
#include "mireth/ogg/oggpageheader.h"
#include "mireth/ogg/oggpageheader_p.h"
#include "mireth/ogg/oggpagerun_p.h"
#include "mireth/toolkit/bytevectorlist.h"
#include "mireth/toolkit/smallblocks.h"

#include <memory>

namespace Mireth {
namespace Ogg {

namespace {

// Repaginated packets are cut into chunks of 32 x 255 bytes: a chunk that does not end
// its packet is then exactly laced by values of 255.
const unsigned ChunkSize = 8160;

} // namespace

class Page::PagePrivate
{
public:
  MIRETH_SMALL_BLOCKS

  PagePrivate(File *file, long fileOffset) :
    file(file), fileOffset(fileOffset), header(file, fileOffset)
  {
  }

  File *file;
  long fileOffset;
  PageHeader header;
  int firstPacketIndex = -1;
  // The packets of a page built in memory (a page read from a file has none).
  std::unique_ptr<ByteVectorList> packets;
  // The pages that were not read that the page stands for.
  std::shared_ptr<PageRun> run;

  // The page's data bytes: the packets held in memory, or those in the file.
  ByteVector data() const
  {
    if(!file)
      return packets ? packets->toByteVector(ByteVector()) : ByteVector();
    if(run)
      return run->data();
    if(!header.isValid() || header.dataSize() <= 0)
      return ByteVector();
    return file->readAt(fileOffset + header.size(), static_cast<unsigned>(header.dataSize()));
  }
};

Page::Page(File *file, long pageOffset) :
  d(new PagePrivate(file, pageOffset))
{
}

Page::Page(const ByteVectorList &packets, unsigned streamSerialNumber, int pageNumber,
           bool firstPacketContinued, bool lastPacketCompleted, bool containsLastPacket) :
  d(new PagePrivate(nullptr, -1))
{
  PageHeader &h = d->header;
  h.setFirstPageOfStream(pageNumber == 0 && !firstPacketContinued);
  h.setLastPageOfStream(containsLastPacket);
  h.setFirstPacketContinued(firstPacketContinued);
  h.setLastPacketCompleted(lastPacketCompleted);
  h.setStreamSerialNumber(streamSerialNumber);
  h.setPageSequenceNumber(pageNumber);

  List<int> sizes;
  for(auto it = packets.begin(); it != packets.end(); ++it)
    sizes.append(static_cast<int>(it->size()));
  h.setPacketSizes(sizes);
  d->packets.reset(new ByteVectorList(packets));

  // No packet ends on a page that holds only the middle or start of one: its granule
  // position is -1 by the Ogg rules.
  if(!lastPacketCompleted && packets.size() <= 1)
    h.setAbsoluteGranularPosition(-1);
}

Page::~Page()
{
  delete d;
}

long Page::fileOffset() const
{
  return d->fileOffset;
}

const PageHeader *Page::header() const
{
  return &d->header;
}

PageHeader *Page::header()
{
  return &d->header;
}

int Page::pageSequenceNumber() const
{
  return d->header.pageSequenceNumber();
}

void Page::setPageSequenceNumber(int sequenceNumber)
{
  d->header.setPageSequenceNumber(sequenceNumber);
}

Page *Page::getCopyWithNewPageSequenceNumber(int)
{
  return nullptr;
}

int Page::firstPacketIndex() const
{
  return d->firstPacketIndex;
}

void Page::setFirstPacketIndex(int index)
{
  d->firstPacketIndex = index;
}

// A part of a packet counts as containing it. With first index 4 and three packets, index 6 gives
// EndsWithPacket, plus CompletePacket only if that packet is finished here. A page without packets
// has last = first - 1, so no index matches.
Page::ContainsPacketFlags Page::containsPacket(int index) const
{
  const int first = d->firstPacketIndex;
  const int count = static_cast<int>(packetCount());
  const int last = first + count - 1;
  if(index < first || index > last)
    return DoesNotContainPacket;

  int flags = DoesNotContainPacket;
  if(index == first)
    flags |= BeginsWithPacket;
  if(index == last)
    flags |= EndsWithPacket;

  const bool continued = d->header.firstPacketContinued();
  const bool completed = d->header.lastPacketCompleted();
  if(count == 1) {
    if(!continued && completed)
      flags |= CompletePacket;
  }
  else if(count > 1) {
    // Only the first and last packets can cross a page boundary, so those between them are
    // complete.
    if((index == first && !continued) || (index > first && index < last) ||
       (index == last && completed))
      flags |= CompletePacket;
  }
  return static_cast<ContainsPacketFlags>(flags);
}

unsigned Page::packetCount() const
{
  return d->header.packetSizeCount();
}

ByteVectorList Page::packets() const
{
  if(!d->file)
    return d->packets ? *d->packets : ByteVectorList();

  ByteVectorList list;
  if(!d->header.isValid())
    return list;

  // One read for the whole page, cut into packets without copying.
  const ByteVector data = d->data();
  unsigned offset = 0;
  const int *sizes = d->header.packetSizeData();
  const unsigned count = d->header.packetSizeCount();
  for(unsigned i = 0; i < count; ++i) {
    const unsigned size = static_cast<unsigned>(sizes[i]);
    list.append(data.mid(offset, size));
    offset += size;
  }
  return list;
}

ByteVector Page::packetAt(unsigned position) const
{
  if(!d->file)
    return d->packets && position < d->packets->size() ? (*d->packets)[position] : ByteVector();
  if(!d->header.isValid() || position >= d->header.packetSizeCount())
    return ByteVector();

  const int *sizes = d->header.packetSizeData();
  unsigned offset = 0;
  for(unsigned i = 0; i < position; ++i)
    offset += static_cast<unsigned>(sizes[i]);
  return d->data().mid(offset, static_cast<unsigned>(sizes[position]));
}

int Page::size() const
{
  if(d->run)
    return static_cast<int>(d->run->size());
  return d->header.size() + d->header.dataSize();
}

void Page::setRun(const std::shared_ptr<PageRun> &run, const PageHeader &model)
{
  d->run = run;
  d->fileOffset = run->start();
  d->header.copyFrom(model);
  List<int> sizes;
  sizes.append(static_cast<int>(run->dataSize()));
  d->header.setPacketSizes(sizes);
  d->header.setLastPacketCompleted(false);
}

const std::shared_ptr<PageRun> &Page::run() const
{
  return d->run;
}

void Page::appendPieces(ByteVectorList &pieces) const
{
  ByteVectorList data;
  if(d->file || !d->packets)
    data.append(d->data());
  else
    data = *d->packets;
  ByteVector header = d->header.render();
  PageBytes::setChecksum(header, data);
  pieces.append(header);
  pieces.append(data);
}

ByteVector Page::render() const
{
  // The header and the packets are joined in one copy.
  ByteVectorList pieces;
  appendPieces(pieces);
  return pieces.toByteVector(ByteVector());
}

// The caller owns the returned pages. A requested single page is kept only while the packets fit;
// otherwise each packet starts a page of its own.
List<Page *> Page::paginate(const ByteVectorList &packets, PaginationStrategy strategy,
                            unsigned streamSerialNumber, int firstPage,
                            bool firstPacketContinued, bool lastPacketCompleted,
                            bool containsLastPacket)
{
  List<Page *> pages;

  // One page holds at most 255 lacing values; a packet of s bytes needs s / 255 + 1.
  if(strategy != Repaginate) {
    // A packet of 510 bytes needs 510 / 255 + 1 = 3 values, the last being 0 to mark its end.
    unsigned long long lacingValues = 0;
    for(auto it = packets.begin(); it != packets.end(); ++it)
      lacingValues += it->size() / 255 + 1;
    if(lacingValues > 255)
      strategy = Repaginate;
  }

  if(strategy != Repaginate) {
    pages.append(new Page(packets, streamSerialNumber, firstPage, firstPacketContinued,
                          lastPacketCompleted, containsLastPacket));
    return pages;
  }

  int pageNumber = firstPage;
  unsigned index = 0;
  const unsigned count = packets.size();
  for(auto it = packets.begin(); it != packets.end(); ++it, ++index) {
    const bool lastPacketInList = index + 1 == count;
    const ByteVector &packet = *it;
    unsigned offset = 0;
    // Every packet gives at least one page: a packet of 0 bytes is one lacing value 0.
    do {
      // 20000 bytes become chunks of 8160, 8160 and 3680 on three pages; 16320 bytes become two
      // full chunks, with no empty third.
      const ByteVector chunk = packet.mid(offset, ChunkSize);
      const bool firstChunk = offset == 0;
      offset += chunk.size();
      const bool finalChunk = offset >= packet.size();

      const bool continued = firstChunk ? (index == 0 && firstPacketContinued) : true;
      // A chunk before the packet's end leaves its page incomplete, and the constructor then sets
      // the granule position to -1.
      const bool completed = finalChunk && (!lastPacketInList || lastPacketCompleted);
      const bool endsStream = finalChunk && lastPacketInList && containsLastPacket;

      ByteVectorList chunkList;
      chunkList.append(chunk);
      pages.append(new Page(chunkList, streamSerialNumber, pageNumber++, continued,
                            completed, endsStream));
    } while(offset < packet.size());
  }
  return pages;
}

} // namespace Ogg
} // namespace Mireth

#include "mireth/ogg/oggfile.h"

#include "mireth/framework/fileaccess_p.h"
#include "mireth/ogg/oggcodec_p.h"
#include "mireth/ogg/oggpage.h"
#include "mireth/ogg/oggpageheader.h"
#include "mireth/ogg/oggpageheader_p.h"
#include "mireth/ogg/oggpagerun_p.h"
#include "mireth/toolkit/bytevector_p.h"
#include "mireth/toolkit/bytevectorlist.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace Mireth {
namespace Ogg {

namespace {

// Bounds on a packet assembled from pages, so that a damaged stream (a packet that never
// ends) cannot make the library read and keep what the file merely claims: its size, and
// the number of pages it spans (each page read is kept while the packet is open).
const unsigned MaxPacketSize = 128U * 1024 * 1024;
const unsigned MaxPagesPerPacket = 1U << 16;

// Data moved behind a rewritten packet is read in blocks of this size.
const unsigned long MoveBlockSize = 1024UL * 1024;

// Pages are read in blocks of at least this size: the header pages at the start of a
// stream, and the pages around the end where the last one is searched for, then come
// from one read each.
const unsigned ReadBlockSize = 16384;
// What a block read for the pages of a packet that spans pages holds beyond the page
// asked for; such a block grows by this much at a time.
const unsigned PacketBlockSize = 64 * 1024;
// The room the first such block is made with.
const unsigned PacketBlockCapacity = 256 * 1024;
// The fewest pages in the middle of a packet that are left unread as a run (PageRun):
// a shorter run is walked page by page.
const unsigned MinRunPages = 4;
// How often a codec is asked how far a packet goes on (the question reads the parts of
// the packet so far, runs left unread).
const unsigned MaxReachAsks = 8;

bool isCapturePattern(const char *p)
{
  return p[0] == 'O' && p[1] == 'g' && p[2] == 'g' && p[3] == 'S';
}

// Offset of the first "OggS" in data; -1 if there is none.
long firstCapturePattern(const ByteVector &data)
{
  const char *bytes = data.data();
  const std::size_t size = data.size();
  for(std::size_t i = 0; i + 4 <= size;) {
    const void *found = std::memchr(bytes + i, 'O', size - 3 - i);
    if(!found)
      return -1;
    i = static_cast<std::size_t>(static_cast<const char *>(found) - bytes);
    if(isCapturePattern(bytes + i))
      return static_cast<long>(i);
    ++i;
  }
  return -1;
}

// Offset of the last "OggS" in data that begins at or before `last`; -1 if there is
// none.
long lastCapturePattern(const ByteVector &data, long last)
{
  const char *bytes = data.data();
  long end = std::min(last, static_cast<long>(data.size()) - 4) + 1;  // candidates below
  while(end > 0) {
#if defined(__GLIBC__)
    const void *found = memrchr(bytes, 'O', static_cast<std::size_t>(end));
    if(!found)
      return -1;
    const long i = static_cast<const char *>(found) - bytes;
#else
    const long i = end - 1;
#endif
    if(isCapturePattern(bytes + i))
      return i;
    end = i;
  }
  return -1;
}

// Index of the first packet that is not complete at the end of the page.
long long nextPacketIndex(const Page *page)
{
  return static_cast<long long>(page->firstPacketIndex()) + page->packetCount() -
         (page->header()->lastPacketCompleted() ? 0 : 1);
}

// Bytes that are ready to be written, in order, kept as shared views of the blocks
// they were read in.
class WriteQueue
{
public:
  void push(const ByteVector &data)
  {
    if(!data.isEmpty()) {
      chunks.push_back(data);
      bytes += data.size();
    }
  }

  unsigned long long size() const { return bytes; }

  // Writes up to n bytes from the front of the queue at the file's position, in one
  // call of the system where the file allows.
  unsigned long long writeTo(Mireth::File *file, unsigned long long n)
  {
    unsigned long long written = 0;
    outgoing.clear();
    while(n > 0 && !chunks.empty()) {
      ByteVector &front = chunks.front();
      if(front.size() <= n) {
        n -= front.size();
        written += front.size();
        outgoing.push_back(std::move(front));
        chunks.pop_front();
      }
      else {
        const unsigned part = static_cast<unsigned>(n);
        outgoing.push_back(front.mid(0, part));
        front = front.mid(part);
        written += part;
        n = 0;
      }
    }
    FileAccess::writeBlocks(*file, outgoing.data(), static_cast<unsigned>(outgoing.size()));
    // The blocks written are let go, so that the move can read into them again.
    outgoing.clear();
    bytes -= written;
    return written;
  }

private:
  std::deque<ByteVector> chunks;
  std::vector<ByteVector> outgoing;
  unsigned long long bytes = 0;
};

// Renumbers the pages of one logical stream in data that passes through memory: each
// complete page of the stream gets `shift` added to its sequence number and a new CRC,
// until the stream's last page. Pages of other streams pass unchanged. At the first
// bytes that are not a page header, renumbering ends and the rest passes unchanged.
class PageRenumberer
{
public:
  PageRenumberer(unsigned serialNumber, long long shift) :
    serialNumber(serialNumber), shift(shift), active(shift != 0)
  {
  }

  // Takes the next block of the data; the bytes that are done go to out. A page cut by
  // the end of the block waits for the next block; atEnd says there is none. The block
  // is changed in place: the caller holds no other copy of it, so nothing is copied.
  void feed(ByteVector &block, bool atEnd, WriteQueue &out)
  {
    if(active && !carry.isEmpty()) {
      block = finishCarriedPage(block, atEnd, out);
      if(active && !carry.isEmpty())
        return;  // the whole block went to the page held back
    }
    if(!active) {
      out.push(carry);
      carry.clear();
      out.push(block);
      return;
    }

    char *bytes = block.data();
    unsigned offset = 0;
    while(active) {
      PageBytes::RawHeader raw;
      const PageBytes::ParseResult result = PageBytes::parseHeader(
        reinterpret_cast<const unsigned char *>(bytes) + offset, block.size() - offset, raw);
      const unsigned long long pageEnd =
        static_cast<unsigned long long>(offset) + raw.headerSize + raw.dataSize;
      if(result == PageBytes::Complete && pageEnd <= block.size()) {
        renumber(bytes, offset, raw);
        offset = static_cast<unsigned>(pageEnd);
      }
      else if(result == PageBytes::NotAHeader || atEnd) {
        active = false;
      }
      else {
        break;
      }
    }

    if(!active) {
      out.push(block);
      return;
    }
    // The rest is copied (it is shorter than a page), so that the block's storage is
    // released once it has been written.
    carry = ByteVector(bytes + offset, block.size() - offset);
    out.push(block.mid(0, offset));
  }

private:
  // Completes the page held back from the previous block with the first bytes of this
  // one; returns the rest of the block.
  ByteVector finishCarriedPage(const ByteVector &block, bool atEnd, WriteQueue &out)
  {
    const ByteVector carriedBytes = carry;
    const unsigned carried = carriedBytes.size();
    carry.clear();
    // First as much as the header can need, then the rest of the page.
    const unsigned headerBytes = PageBytes::FixedHeaderSize + 255;
    ByteVector page = carriedBytes;
    if(carried < headerBytes)
      page.append(block.mid(0, headerBytes - carried));

    PageBytes::RawHeader raw;
    PageBytes::ParseResult result = PageBytes::parseHeader(page, 0, raw);
    const unsigned pageSize = raw.headerSize + raw.dataSize;
    if(result == PageBytes::Complete && pageSize > page.size()) {
      if(static_cast<unsigned long long>(pageSize) - carried <= block.size())
        page = carriedBytes + block.mid(0, pageSize - carried);
      else
        result = PageBytes::NeedMore;
    }

    if(result == PageBytes::Complete) {
      char *bytes = page.data();
      renumber(bytes, 0, raw);
      out.push(page.mid(0, pageSize));
      return block.mid(pageSize - carried);
    }
    if(result == PageBytes::NeedMore && !atEnd) {
      // The block was too short to finish the page: keep waiting.
      carry = carriedBytes + block;
      return ByteVector();
    }
    active = false;
    out.push(page.mid(0, carried));
    return block;
  }

  void renumber(char *bytes, unsigned offset, const PageBytes::RawHeader &raw)
  {
    if(raw.serialNumber != serialNumber)
      return;
    unsigned char *page = reinterpret_cast<unsigned char *>(bytes + offset);
    const unsigned sequence = static_cast<unsigned>(raw.sequenceNumber + shift);
    const unsigned changed = sequence ^ raw.sequenceNumber;
    // Only the sequence number changes, so the CRC is updated for the changed bits
    // instead of being computed again over the whole page.
    const unsigned checksum = PageBytes::updatedChecksum(
      PageBytes::littleEndian32(page + PageBytes::ChecksumOffset),
      (changed & 0xFF) << 24 | (changed >> 8 & 0xFF) << 16 | (changed >> 16 & 0xFF) << 8 | changed >> 24,
      PageBytes::SequenceNumberOffset, raw.headerSize + raw.dataSize);
    PageBytes::storeLittleEndian32(page + PageBytes::SequenceNumberOffset, sequence);
    PageBytes::storeLittleEndian32(page + PageBytes::ChecksumOffset, checksum);
    if(raw.flags & PageBytes::LastPageFlag)
      active = false;
  }

  const unsigned serialNumber;
  const long long shift;
  bool active;
  ByteVector carry;
};

} // namespace

class File::FilePrivate
{
public:
  // Pages of the stream read so far, in file order.
  std::vector<std::unique_ptr<Page>> pages;
  // Where the next page is looked for, once the first page was found.
  long nextPageOffset = -1;
  // No further page: the stream's last page was read, or a page was missing or damaged.
  bool pagesEnded = false;
  // Bytes so far, and pages, of the packet that is unfinished at the end of the last
  // page read.
  unsigned long long openPacketSize = 0;
  unsigned openPacketPages = 0;
  // Length of the file while pages are read; -1 until needed.
  long fileLength = -1;
  // Offset of the first "OggS" of the file once searched for (-1: there is none).
  long firstPageOffset = -1;
  bool firstPageOffsetSearched = false;

  // The blocks of the file read last for pages (the start of a stream and its end are
  // each read once, and so is the page behind each run), and when each was used last.
  struct Block
  {
    ByteVector bytes;
    long offset = -1;
    // The block was read shorter than asked for, or up to the end of the file.
    bool atEnd = false;
    unsigned long long used = 0;
  };
  static const unsigned BlockCount = 4;
  Block blocks[BlockCount];
  unsigned long long uses = 0;
  void use(Block &block) { block.used = ++uses; }
  // The block used least recently, to make room.
  Block &leastUsedBlock()
  {
    Block *least = &blocks[0];
    for(Block &block : blocks) {
      if(block.used < least->used)
        least = &block;
    }
    return *least;
  }
  // While the pages of a packet that spans pages are read (a comment with a picture),
  // the offset of its first page: the pages are then walked in one block that holds the
  // whole packet, and packet() takes the packet from it without reading it again.
  long openPacketStart = -1;
  // How far the pages of that packet have been read.
  long packetReadEnd = -1;

  bool serialNumberKnown = false;
  unsigned serialNumber = 0;
  // Every page is read: a run of pages that were not read proved otherwise than taken.
  bool wholePages = false;
  // Where in pages the packet that is open at the end of the last page read begins.
  std::size_t openPacketFirstPage = 0;
  // The codec may be asked how far that packet goes on: once at its first pages, and
  // again behind each run, up to MaxReachAsks times a packet.
  bool reachAsked = false;
  unsigned reachAsks = 0;
  // skipRun() looks for no run before pages holds this many pages: after a page that
  // began no run, the next few pages do not either.
  std::size_t nextRunTry = 0;
  // While PacketAccess::parts() reads pages: what the codec makes of a packet's start.
  const PacketAccess::Reach *reach = nullptr;

  std::unique_ptr<PageHeader> firstPageHeader;
  std::unique_ptr<PageHeader> lastPageHeader;
  bool firstPageHeaderSearched = false;
  bool lastPageHeaderSearched = false;

  std::map<unsigned int, ByteVector> dirtyPackets;

  void learnSerialNumber(const PageHeader &header)
  {
    if(!serialNumberKnown) {
      serialNumber = header.streamSerialNumber();
      serialNumberKnown = true;
    }
  }

  // Where packet i lies, once its pages are read: its position on the page pages[first]
  // and the pages that continue it, up to pages[last]. False when a page it needs is
  // missing.
  bool findPacket(unsigned i, std::size_t &first, unsigned &position, std::size_t &last) const
  {
    std::size_t index = 0;
    while(index < pages.size() &&
          pages[index]->containsPacket(static_cast<int>(i)) == Page::DoesNotContainPacket)
      ++index;
    if(index == pages.size())
      return false;
    const Page *page = pages[index].get();
    position = i - static_cast<unsigned>(page->firstPacketIndex());
    if(position >= page->packetCount())
      return false;
    first = index;
    // A packet that is unfinished at the end of a page goes on as the first packet of
    // the next page.
    while(static_cast<long long>(i) >= nextPacketIndex(page)) {
      if(++index == pages.size())
        return false;
      page = pages[index].get();
      if(page->packetCount() == 0)
        return false;
    }
    last = index;
    return true;
  }

  // The parts of a packet on the pages it spans (found by findPacket()), as offsets in
  // the file and sizes, and whether those pages follow one another in the file (no page
  // of another stream between them). False when the packet is larger than a packet may
  // be.
  bool packetRanges(std::size_t first, unsigned position, std::size_t last,
                    std::vector<std::pair<long, unsigned>> &parts, bool &contiguous) const;
  // The block that holds the bytes from start to end, if one does.
  Block *blockHolding(long start, long end);

  // Called for the page just read, one of the stream that goes on with an unfinished
  // packet and holds only lacing values of 255: when the pages behind it are laid out
  // as it is for MinRunPages or more, they are not read but left as a run (PageRun),
  // whose end is found from a few of their headers. (A packet that spans pages is
  // mostly a comment with a picture, on pages a tagger cut the same way.)
  void skipRun(File *file);
  // The least size of the open packet that reach makes of its parts so far (the runs
  // among them as parts not read); 0 when there is no reach, or it was asked since
  // the last run of this packet, or too often.
  unsigned long long expectedReach()
  {
    if(!reach || reachAsked || reachAsks >= MaxReachAsks || openPacketFirstPage >= pages.size())
      return 0;
    reachAsked = true;
    ++reachAsks;
    std::vector<Piece> head;
    head.reserve(pages.size() - openPacketFirstPage);
    for(std::size_t k = openPacketFirstPage; k < pages.size(); ++k) {
      const Page *page = pages[k].get();
      if(const std::shared_ptr<PageRun> &run = page->run())
        head.emplace_back(run, 0, run->dataSize());
      else
        head.emplace_back(page->packetAt(k == openPacketFirstPage ? page->packetCount() - 1 : 0));
    }
    return (*reach)(head);
  }
  // True when the page at offset has the header of a page of the run that skipRun()
  // looks for, with the given sequence number. walkOn: the walk is expected to go on
  // from the page behind it, so the header is read with the block that holds that
  // page; else alone.
  bool runPageAt(File *file, long offset, unsigned sequence, unsigned segments, bool walkOn);
  // Every run of the pages read, in order, through f; false as soon as f is.
  template<typename F> bool eachRun(F f) const
  {
    for(const auto &page : pages) {
      if(page->run() && !f(page->run()))
        return false;
    }
    return true;
  }
  // The runs can no longer be read from the file: it is gone, or its pages are read
  // again.
  void detachRuns()
  {
    eachRun([](const std::shared_ptr<PageRun> &run) { run->detach(); return true; });
  }

  void dropBlocks()
  {
    openPacketStart = -1;
    packetReadEnd = -1;
    for(Block &block : blocks)
      block = Block();
  }
};

long File::firstPageOffset()
{
  if(!d->firstPageOffsetSearched) {
    d->firstPageOffsetSearched = true;
    // Mostly the file begins with the page: look in the first block before searching
    // the file.
    const long index = firstCapturePattern(readAt(0, ReadBlockSize));
    d->firstPageOffset = index >= 0 ? index : find("OggS");
  }
  return d->firstPageOffset;
}

File::File(const char *file) :
  Mireth::File(file),
  d(new FilePrivate)
{
}

File::File(IOStream *stream) :
  Mireth::File(stream),
  d(new FilePrivate)
{
}

File::~File()
{
  d->detachRuns();
  delete d;
}

unsigned int File::maxPacketSize()
{
  return MaxPacketSize;
}

namespace {

// The packet whose parts (offsets in the file and sizes) lie in range, the bytes of the
// file from rangeStart: the parts are moved together over the page headers between them,
// in the range's own storage (copied first only when another vector shares it), and
// the packet is the front of it.
ByteVector joinParts(ByteVector &range, long rangeStart,
                     const std::vector<std::pair<long, unsigned>> &parts)
{
  ByteVectorAccess::own(range);
  char *bytes = range.data();
  unsigned done = 0;
  for(const auto &part : parts) {
    std::memmove(bytes + done, bytes + (part.first - rangeStart), part.second);
    done += part.second;
  }
  return range.mid(0, done);
}

} // namespace

bool File::FilePrivate::packetRanges(std::size_t first, unsigned position, std::size_t last,
                                     std::vector<std::pair<long, unsigned>> &parts,
                                     bool &contiguous) const
{
  parts.reserve(last - first + 1);
  unsigned long long size = 0;
  bool unread = false;
  for(std::size_t k = first; k <= last; ++k) {
    const Page *page = pages[k].get();
    if(page->run())
      unread = true;
    const PageHeader *header = page->header();
    const int *sizes = header->packetSizeData();
    const unsigned at = k == first ? position : 0;
    long offset = page->fileOffset() + header->size();
    for(unsigned j = 0; j < at; ++j)
      offset += sizes[j];
    parts.emplace_back(offset, static_cast<unsigned>(sizes[at]));
    size += static_cast<unsigned>(sizes[at]);
  }
  if(size > MaxPacketSize)
    return false;
  long following = pages[first]->fileOffset();
  for(std::size_t k = first; k < last; ++k)
    following += pages[k]->size();
  // A run's bytes are not where its header would have them: its pages are taken part
  // by part.
  contiguous = !unread && following == pages[last]->fileOffset();
  return true;
}

bool File::FilePrivate::runPageAt(File *file, long offset, unsigned sequence, unsigned segments,
                                  bool walkOn)
{
  const unsigned headerSize = PageBytes::FixedHeaderSize + segments;
  ByteVector bytes;
  if(const Block *block = blockHolding(offset, offset + static_cast<long>(headerSize)))
    bytes = block->bytes.mid(static_cast<unsigned>(offset - block->offset), headerSize);
  else if(walkOn)
    bytes = file->readAt(offset, headerSize, false);
  else {
    file->seek(offset);
    bytes = file->readBlock(headerSize);
  }
  PageBytes::RawHeader raw;
  return PageBytes::parseHeader(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), raw) ==
           PageBytes::Complete &&
         raw.serialNumber == serialNumber && raw.sequenceNumber == sequence &&
         (raw.flags & (PageBytes::ContinuedFlag | PageBytes::LastPageFlag)) == PageBytes::ContinuedFlag &&
         raw.segmentCount == segments && raw.dataSize == 255 * segments;
}

void File::FilePrivate::skipRun(File *file)
{
  const Page &model = *pages.back();
  const PageHeader *header = model.header();
  const unsigned segments = static_cast<unsigned>(header->size()) - PageBytes::FixedHeaderSize;
  const long long pageSize = PageBytes::FixedHeaderSize + 256LL * segments;
  const unsigned pageData = 255 * segments;
  const long start = model.fileOffset() + static_cast<long>(pageSize);
  if(pages.size() < nextRunTry || openPacketPages > MaxPagesPerPacket ||
     openPacketSize > MaxPacketSize || fileLength < start)
    return;
  // Unless a run is made below, the next pages look for none: pages that are not laid
  // out alike are not each looked behind.
  nextRunTry = pages.size() + MinRunPages;

  // The run may hold no more pages than a packet may span, no more bytes than it may
  // have, and only whole pages of the file.
  unsigned long long most = MaxPagesPerPacket - openPacketPages;
  most = std::min<unsigned long long>(most, (MaxPacketSize - openPacketSize) / pageData);
  most = std::min<unsigned long long>(most, static_cast<unsigned long long>(fileLength - start) / pageSize);
  if(most < MinRunPages)
    return;

  // Page j behind the model is at j page sizes from it, with a sequence number j
  // higher. When the codec tells how far the packet goes on (to the end of a picture,
  // mostly), the run is taken to end on the page before the one that holds the last
  // byte it told of: the walk goes on from the page behind the run, which is read
  // anyway (and may begin another run). Else, or when that page is not one of the
  // run, the last page of the run is looked for with headers at doubling distances (up
  // while they are pages of the run, else down), then by halving the span between the
  // last that was one and the first that was not.
  const unsigned sequence = static_cast<unsigned>(header->pageSequenceNumber());
  auto isRunPage = [&](unsigned long long j, bool walkOn = false) {
    return runPageAt(file, model.fileOffset() + static_cast<long>(j * pageSize),
                     sequence + static_cast<unsigned>(j), segments, walkOn);
  };
  unsigned long long guess = MinRunPages;
  const unsigned long long reached = expectedReach();
  if(reached > 0) {
    // The packet's bytes before the model, and the page (from the model) that holds its
    // last byte told of.
    const unsigned long long before = openPacketSize - pageData;
    if(reached <= openPacketSize)
      return;
    const unsigned long long last = (reached - 1 - before) / pageData;
    if(last <= MinRunPages)
      return;
    guess = std::min(last - 1, most);
  }

  unsigned long long good = 0;
  unsigned long long bad = most + 1;
  if(isRunPage(guess, reached > 0)) {
    good = guess;
    for(unsigned long long step = 1; reached == 0 && good < most; step *= 2) {
      const unsigned long long j = std::min(good + step, most);
      if(!isRunPage(j)) {
        bad = j;
        break;
      }
      good = j;
    }
    if(reached > 0)
      bad = good + 1;
  }
  else {
    bad = guess;
    for(unsigned long long step = 1; bad - MinRunPages >= step; step *= 2) {
      const unsigned long long j = bad - step;
      if(isRunPage(j)) {
        good = j;
        break;
      }
      bad = j;
    }
  }
  if(good < MinRunPages)
    return;
  while(bad - good > 1) {
    const unsigned long long middle = good + (bad - good) / 2;
    if(isRunPage(middle))
      good = middle;
    else
      bad = middle;
  }

  const unsigned count = static_cast<unsigned>(good);
  std::shared_ptr<PageRun> run = std::make_shared<PageRun>(
    file, start, count, segments, serialNumber, MaxPagesPerPacket - openPacketPages);
  std::unique_ptr<Page> page(new Page(file, -1));
  page->setRun(run, *header);
  page->setFirstPacketIndex(static_cast<int>(nextPacketIndex(&model)));
  openPacketPages += count;
  openPacketSize += static_cast<unsigned long long>(count) * pageData;
  nextPageOffset = start + run->size();
  pages.push_back(std::move(page));
  nextRunTry = 0;
  // The codec may tell again how far the packet goes on behind the run.
  reachAsked = false;
}

File::FilePrivate::Block *File::FilePrivate::blockHolding(long start, long end)
{
  for(Block &block : blocks) {
    if(block.offset >= 0 && start >= block.offset &&
       static_cast<unsigned long long>(end) <=
         static_cast<unsigned long long>(block.offset) + block.bytes.size())
      return &block;
  }
  return nullptr;
}

ByteVector File::packet(unsigned int i)
{
  const auto dirty = d->dirtyPackets.find(i);
  if(dirty != d->dirtyPackets.end())
    return dirty->second;

  std::size_t first;
  std::size_t last;
  unsigned position;
  if(!readPages(i) || !d->findPacket(i, first, position, last))
    return ByteVector();
  if(first == last)
    return d->pages[first]->packetAt(position);

  // A packet of several pages (a comment with a picture). When the pages follow one
  // another, the packet is made in the storage of the block that holds them all: the
  // one that reading the pages left in memory, or else one read of the range.
  std::vector<std::pair<long, unsigned>> parts;
  bool contiguous = false;
  if(!d->packetRanges(first, position, last, parts, contiguous))
    return ByteVector();
  const long rangeStart = parts.front().first;
  const long rangeEnd = parts.back().first + static_cast<long>(parts.back().second);
  if(contiguous) {
    if(FilePrivate::Block *block = d->blockHolding(rangeStart, rangeEnd)) {
      ByteVector range = block->bytes.mid(static_cast<unsigned>(rangeStart - block->offset),
                                          static_cast<unsigned>(rangeEnd - rangeStart));
      *block = FilePrivate::Block();
      return joinParts(range, rangeStart, parts);
    }
    ByteVector range;
    seek(rangeStart);
    FileAccess::readBlock(*this, range, static_cast<unsigned long>(rangeEnd - rangeStart));
    if(range.size() != static_cast<unsigned long long>(rangeEnd - rangeStart))
      return ByteVector();
    return joinParts(range, rangeStart, parts);
  }
  ByteVectorList pieces;
  for(std::size_t k = first; k <= last; ++k) {
    const Page *page = d->pages[k].get();
    // A run that fails leaves the packet unread, as a damaged page does.
    if(page->run() && !page->run()->read())
      return ByteVector();
    pieces.append(page->packetAt(k == first ? position : 0));
  }
  return pieces.toByteVector(ByteVector());
}

bool PacketAccess::readWhole(File &file)
{
  File::FilePrivate *d = file.d;
  if(d->eachRun([](const std::shared_ptr<PageRun> &run) { return !run->failed(); }))
    return false;
  d->wholePages = true;
  file.resetPages();
  return true;
}

bool PacketAccess::parts(File &file, unsigned i, std::vector<Piece> &pieces, const Reach &reach)
{
  pieces.clear();
  File::FilePrivate *d = file.d;
  // What the codec makes of the packet's start, while its pages are read here.
  struct Hint
  {
    Hint(File::FilePrivate *d, const Reach &reach) : d(d) { d->reach = reach ? &reach : nullptr; }
    ~Hint() { d->reach = nullptr; }
    File::FilePrivate *d;
  } hint(d, reach);
  const auto dirty = d->dirtyPackets.find(i);
  if(dirty != d->dirtyPackets.end()) {
    pieces.push_back(dirty->second);
    return true;
  }

  std::size_t first;
  std::size_t last;
  unsigned position;
  if(!file.readPages(i) || !d->findPacket(i, first, position, last))
    return false;
  if(first == last) {
    pieces.push_back(d->pages[first]->packetAt(position));
    return true;
  }

  // Views of the block that holds the pages, which stays as it is; else the pages'
  // own reads.
  std::vector<std::pair<long, unsigned>> parts;
  bool contiguous = false;
  if(!d->packetRanges(first, position, last, parts, contiguous))
    return false;
  pieces.reserve(parts.size());
  const long rangeStart = parts.front().first;
  const long rangeEnd = parts.back().first + static_cast<long>(parts.back().second);
  if(const File::FilePrivate::Block *block = contiguous ? d->blockHolding(rangeStart, rangeEnd) : nullptr) {
    for(const auto &part : parts)
      pieces.push_back(block->bytes.mid(static_cast<unsigned>(part.first - block->offset), part.second));
    return true;
  }
  for(std::size_t k = first; k <= last; ++k) {
    const Page *page = d->pages[k].get();
    // The bytes of a run are left in the file until they are needed.
    const std::shared_ptr<PageRun> &run = page->run();
    if(run && !run->failed())
      pieces.emplace_back(run, 0, run->dataSize());
    else
      pieces.push_back(page->packetAt(k == first ? position : 0));
  }
  return true;
}

unsigned int File::packetSize(unsigned int i)
{
  const auto dirty = d->dirtyPackets.find(i);
  if(dirty != d->dirtyPackets.end())
    return dirty->second.size();

  std::size_t first;
  std::size_t last;
  unsigned position;
  if(!readPages(i) || !d->findPacket(i, first, position, last))
    return 0;
  unsigned long long size = 0;
  for(std::size_t k = first; k <= last; ++k) {
    const Page *page = d->pages[k].get();
    // As packet(): a run that failed leaves the packet unread (one not read yet is
    // taken to be as it was found).
    if(page->run() && page->run()->failed())
      return 0;
    size += static_cast<unsigned>(page->header()->packetSizeData()[k == first ? position : 0]);
  }
  return size > MaxPacketSize ? 0 : static_cast<unsigned>(size);
}

void File::setPacket(unsigned int i, const ByteVector &p)
{
  if(readPages(i))
    d->dirtyPackets[i] = p;
}

const PageHeader *File::firstPageHeader()
{
  if(!d->firstPageHeaderSearched) {
    d->firstPageHeaderSearched = true;
    if(!d->pages.empty()) {
      // The first page read is the one at the first "OggS": its header is at hand.
      d->firstPageHeader.reset(new PageHeader());
      d->firstPageHeader->copyFrom(*d->pages.front()->header());
    }
    else {
      const long offset = firstPageOffset();
      if(offset >= 0)
        d->firstPageHeader.reset(new PageHeader(this, offset));
    }
    if(d->firstPageHeader && d->firstPageHeader->isValid())
      d->learnSerialNumber(*d->firstPageHeader);
  }
  return d->firstPageHeader && d->firstPageHeader->isValid() ? d->firstPageHeader.get() : nullptr;
}

const PageHeader *File::lastPageHeader()
{
  if(d->lastPageHeaderSearched)
    return d->lastPageHeader.get();
  d->lastPageHeaderSearched = true;

  if(!firstPageHeader())
    return nullptr;
  const unsigned serialNumber = d->serialNumber;
  if(d->fileLength < 0)
    d->fileLength = length();
  const long fileLength = d->fileLength;

  // The last "OggS" is not always the stream's last page: it may belong to another
  // stream or lie inside packet data. So search backwards for a valid header of this
  // stream, then follow the pages from there to the last one that is still this
  // stream's. The file is searched from its end in blocks that overlap by three bytes,
  // so that no capture pattern is missed.
  long blockEnd = fileLength;
  while(blockEnd > 0) {
    const long blockStart = blockEnd > static_cast<long>(ReadBlockSize) ? blockEnd - ReadBlockSize : 0;
    const ByteVector block = readAt(blockStart, static_cast<unsigned>(blockEnd - blockStart));
    if(block.isEmpty())
      break;
    for(long index = lastCapturePattern(block, static_cast<long>(block.size()));
        index >= 0; index = lastCapturePattern(block, index - 1)) {
      const long offset = blockStart + index;
      // A header that lies whole in the block is checked there; only one that runs
      // past its end is read.
      PageBytes::RawHeader raw;
      const PageBytes::ParseResult parsed = PageBytes::parseHeader(block, static_cast<unsigned>(index), raw);
      if(parsed == PageBytes::NotAHeader ||
         (parsed == PageBytes::Complete && raw.serialNumber != serialNumber))
        continue;
      std::unique_ptr<PageHeader> header(new PageHeader(this, offset));
      if(!header->isValid() || header->streamSerialNumber() != serialNumber)
        continue;

      long next = offset + header->size() + header->dataSize();
      while(next < fileLength && !header->lastPageOfStream()) {
        std::unique_ptr<PageHeader> following(new PageHeader(this, next));
        if(!following->isValid())
          break;
        next += following->size() + following->dataSize();
        if(following->streamSerialNumber() == serialNumber)
          header = std::move(following);
      }
      d->lastPageHeader = std::move(header);
      return d->lastPageHeader.get();
    }
    if(blockStart == 0)
      break;
    blockEnd = blockStart + 3;
  }
  return nullptr;
}

bool File::save()
{
  if(readOnly())
    return false;

  clearError();
  // The pages of every run are read and checked before the file changes: parts of a
  // comment that were left unread stay what they were once the pages move, and the
  // pages a rewritten packet replaces are known to be what they were taken for. A run
  // that failed (a part a comment lost) or fails now stops the save, before anything
  // is written.
  if(!d->dirtyPackets.empty() &&
     !d->eachRun([](const std::shared_ptr<PageRun> &run) { return run->read(); }))
    return false;
  d->dropBlocks();
  bool written = true;
  for(const auto &entry : d->dirtyPackets) {
    if(!writePacket(entry.first, entry.second))
      written = false;
  }
  d->dirtyPackets.clear();
  return written && !hasError();
}

bool File::readPages(unsigned int i)
{
  const long long index = i;
  for(;;) {
    if(!d->pages.empty() && index < nextPacketIndex(d->pages.back().get()))
      return true;
    if(d->pagesEnded)
      return false;

    long offset = d->nextPageOffset;
    if(offset < 0) {
      offset = firstPageOffset();
      if(offset < 0) {
        d->pagesEnded = true;
        return false;
      }
    }

    std::unique_ptr<Page> page(new Page(this, offset));
    const PageHeader *header = page->header();
    // A page whose data runs past the end of the file is cut short: the stream ends
    // before it.
    if(d->fileLength < 0)
      d->fileLength = length();
    const long pageEnd = offset + page->size();
    if(!header->isValid() || pageEnd > d->fileLength) {
      d->pagesEnded = true;
      return false;
    }
    d->nextPageOffset = pageEnd;

    d->learnSerialNumber(*header);
    if(header->streamSerialNumber() != d->serialNumber)
      continue;

    // Bound the packet that is being assembled across pages.
    const int *sizes = header->packetSizeData();
    unsigned long long packetSize = header->firstPacketContinued() ? d->openPacketSize : 0;
    const int count = static_cast<int>(header->packetSizeCount());
    for(int position = 0; position < count; ++position) {
      packetSize = (position == 0 ? packetSize : 0) + static_cast<unsigned>(sizes[position]);
      if(packetSize > MaxPacketSize) {
        d->pagesEnded = true;
        return false;
      }
    }
    if(header->lastPacketCompleted() || count == 0) {
      d->openPacketPages = 0;
      d->openPacketStart = -1;
    }
    else if(count == 1 && header->firstPacketContinued()) {
      ++d->openPacketPages;
    }
    else {
      d->openPacketPages = 1;
      d->openPacketFirstPage = d->pages.size();
      d->reachAsked = false;
      d->reachAsks = 0;
      d->nextRunTry = 0;
      d->openPacketStart = offset;
      d->packetReadEnd = pageEnd;
    }
    if(d->openPacketPages > MaxPagesPerPacket) {
      d->pagesEnded = true;
      return false;
    }
    d->openPacketSize = header->lastPacketCompleted() || count == 0 ? 0 : packetSize;

    page->setFirstPacketIndex(
      d->pages.empty() ? 0 : static_cast<int>(nextPacketIndex(d->pages.back().get())));
    const bool lastPage = header->lastPageOfStream();
    // The header pages of a stream, without growing the list page by page.
    if(d->pages.empty())
      d->pages.reserve(8);
    d->pages.push_back(std::move(page));

    if(!lastPage && !d->wholePages && count == 1 && header->firstPacketContinued() &&
       !header->lastPacketCompleted())
      d->skipRun(this);

    if(lastPage) {
      d->pagesEnded = true;
      return index < nextPacketIndex(d->pages.back().get());
    }
  }
}

bool File::writePacket(unsigned int i, const ByteVector &packet)
{
  // A packet that reading would refuse is not written: the file would lose it.
  if(packet.size() > MaxPacketSize || !readPages(i))
    return false;

  const int index = static_cast<int>(i);
  std::size_t first = 0;
  while(first < d->pages.size() &&
        d->pages[first]->containsPacket(index) == Page::DoesNotContainPacket)
    ++first;
  std::size_t last = first;
  while(last < d->pages.size() && static_cast<long long>(i) >= nextPacketIndex(d->pages[last].get()))
    ++last;
  if(last >= d->pages.size())
    return false;

  const Page *firstPage = d->pages[first].get();
  const Page *lastPage = d->pages[last].get();

  ByteVectorList packets = firstPage->packets();
  const unsigned position = i - static_cast<unsigned>(firstPage->firstPacketIndex());
  if(position >= packets.size())
    return false;
  packets[position] = packet;

  // The packets that follow the end of packet i on its last page move along with it.
  if(last != first && lastPage->packetCount() > 1) {
    ByteVectorList tail = lastPage->packets();
    tail.erase(tail.begin());
    packets.append(tail);
  }

  const PageHeader *firstHeader = firstPage->header();
  const PageHeader *lastHeader = lastPage->header();
  List<Page *> newPages = Page::paginate(
    packets, Page::SinglePagePerGroup, firstHeader->streamSerialNumber(),
    firstHeader->pageSequenceNumber(), firstHeader->firstPacketContinued(),
    lastHeader->lastPacketCompleted(), lastHeader->lastPageOfStream());
  newPages.setOwning(true);

  // The last new page ends with the same packets as the old last page, so it takes
  // over its granule position (and above, its end-of-stream flag).
  if(newPages.size() == 1 || lastHeader->lastPacketCompleted())
    newPages.back()->header()->setAbsoluteGranularPosition(lastHeader->absoluteGranularPosition());

  // The new pages go to the file as pieces (their headers and views of the packets),
  // not joined.
  ByteVectorList rendered;
  for(auto it = newPages.begin(); it != newPages.end(); ++it)
    (*it)->appendPieces(rendered);

  const long start = firstPage->fileOffset();
  const long end = lastPage->fileOffset() + lastPage->size();

  // Pages of other streams between the old pages of packet i are kept, behind the new
  // pages.
  for(std::size_t k = first; k < last; ++k) {
    long offset = d->pages[k]->fileOffset() + d->pages[k]->size();
    while(offset < d->pages[k + 1]->fileOffset()) {
      const Page foreign(this, offset);
      if(!foreign.header()->isValid() || foreign.size() <= 0)
        return false;
      seek(offset);
      rendered.append(readBlock(static_cast<unsigned long>(foreign.size())));
      offset += foreign.size();
    }
  }

  const long long sequenceShift =
    static_cast<long long>(newPages.back()->pageSequenceNumber()) - lastHeader->pageSequenceNumber();
  const bool written = replaceRange(rendered, start, end - start, sequenceShift);
  resetPages();
  return written;
}

bool File::replaceRange(const ByteVectorList &data, long start, long replace, long long sequenceShift)
{
  unsigned long long dataSize = 0;
  for(const ByteVector &piece : data)
    dataSize += piece.size();
  if(dataSize > static_cast<unsigned long long>(LONG_MAX / 2))
    return false;
  const long long delta = static_cast<long long>(dataSize) - replace;
  if(delta == 0 && sequenceShift == 0) {
    seek(start);
    for(const ByteVector &piece : data)
      writeBlock(piece);
    return true;
  }

  // Move the rest of the file by delta bytes in large blocks, renumbering the stream's
  // pages on the way. No more is written than has been read from the file behind the
  // write position, so a write never covers bytes that are still to be read.
  const long fileLength = length();
  if(delta > 0) {
    // Make the room first (reserved on the disk): a full disk or a size
    // limit then stops the save before any byte of the file has moved.
    if(!FileAccess::extend(*this, static_cast<unsigned long>(delta)) || length() != fileLength + delta)
      return false;
  }

  // The blocks are read into a few vectors in turn, so that their memory is allocated
  // once. The bytes that wait to be written are views of the blocks they were read
  // in: when the file grows, the last delta bytes read (a block is read before its
  // bytes can be written); else none. A block gives all its bytes as views but for
  // the head of a page carried from the block before and the start of a page cut by
  // its end (which are copied), so those delta bytes lie in the last growth /
  // (MoveBlockSize - 2 * MaxPageSize) blocks, rounded up, and one vector more is free
  // again when its turn comes. (A vector still shared would read into new storage.)
  const unsigned long long growth = delta > 0 ? static_cast<unsigned long long>(delta) : 0;
  const unsigned long viewBytes = MoveBlockSize - 2 * PageBytes::MaxPageSize;
  std::vector<ByteVector> blocks(static_cast<std::size_t>(1 + (growth + viewBytes - 1) / viewBytes));
  std::size_t nextBlock = 0;

  PageRenumberer renumberer(d->serialNumber, sequenceShift);
  WriteQueue out;
  for(const ByteVector &piece : data)
    out.push(piece);

  long readPosition = start + replace;
  long writePosition = start;
  for(;;) {
    ByteVector &block = blocks[nextBlock];
    nextBlock = (nextBlock + 1) % blocks.size();
    if(readPosition < fileLength) {
      seek(readPosition);
      // Never into the room made at the end.
      FileAccess::readBlock(*this, block, std::min(MoveBlockSize, static_cast<unsigned long>(fileLength - readPosition)));
      if(block.isEmpty())
        return false;
      readPosition += block.size();
    }
    else {
      block.clear();
    }
    const bool atEnd = readPosition >= fileLength;
    renumberer.feed(block, atEnd, out);

    const unsigned long long safe =
      atEnd ? out.size() : static_cast<unsigned long long>(readPosition - writePosition);
    seek(writePosition);
    writePosition += static_cast<long>(out.writeTo(this, safe));
    if(atEnd)
      break;
  }
  if(delta < 0)
    truncate(writePosition);
  return true;
}

ByteVector File::readAt(long offset, unsigned length, bool packetBlock)
{
  if(offset < 0)
    return ByteVector();
  for(FilePrivate::Block &block : d->blocks) {
    if(block.offset < 0 || offset < block.offset)
      continue;
    // A block that reached the end of the file also answers for what lies behind it.
    const unsigned long long end = static_cast<unsigned long long>(offset) + length;
    const unsigned long long blockEnd = static_cast<unsigned long long>(block.offset) + block.bytes.size();
    if(end <= blockEnd || (block.atEnd && static_cast<unsigned long long>(offset) <= blockEnd)) {
      d->use(block);
      return block.bytes.mid(static_cast<unsigned>(offset - block.offset), length);
    }
  }

  // The block used least recently makes room. Within a packet that spans pages, the block
  // starts at the packet's first page and holds the packet as far as it is known and
  // PacketBlockSize more: the packet's pages come from one block, which reads at most
  // that much past the packet. (Only for the read of the page that follows what was
  // read of the packet, not for a read elsewhere in the file while it is open.)
  long start = offset;
  unsigned wanted = std::max(length, ReadBlockSize);
  if(packetBlock && d->openPacketStart >= 0 && offset > d->openPacketStart &&
     d->packetReadEnd >= offset - static_cast<long>(PageBytes::MaxPageSize) &&
     static_cast<unsigned long long>(offset - d->openPacketStart) + length <= MaxPacketSize) {
    start = d->openPacketStart;
    wanted = static_cast<unsigned>(offset - start) + length + PacketBlockSize;
  }
  else {
    packetBlock = false;
  }
  const unsigned lead = static_cast<unsigned>(offset - start);
  // A block of the packet read before grows by what follows it, in its own room, instead
  // of being read again.
  for(FilePrivate::Block &held : d->blocks) {
    if(!packetBlock)
      break;
    const long heldEnd = held.offset + static_cast<long>(held.bytes.size());
    if(held.offset == start && !held.atEnd && heldEnd < start + static_cast<long>(wanted)) {
      const unsigned extra = static_cast<unsigned>(start + static_cast<long>(wanted) - heldEnd);
      seek(heldEnd);
      const unsigned before = held.bytes.size();
      FileAccess::readAppend(*this, held.bytes, extra);
      held.atEnd = held.bytes.size() - before < extra ||
                   (d->fileLength >= 0 && start + static_cast<long>(held.bytes.size()) >= d->fileLength);
      d->use(held);
      d->packetReadEnd = start + static_cast<long>(held.bytes.size());
      if(held.bytes.size() <= lead)
        return ByteVector();
      return held.bytes.mid(lead, length);
    }
  }
  FilePrivate::Block &block = d->leastUsedBlock();
  seek(start);
  if(packetBlock) {
    // Room for a comment with a picture of the usual size, so that the block grows in
    // place: one allocation a file, not one each time it grows. The bytes are read
    // into it, but for those the other block holds from the packet's start on (the
    // first pages of the packet usually lie in the file's first block).
    ByteVector room = ByteVectorAccess::uninitialised(0, std::max(wanted, PacketBlockCapacity));
    const FilePrivate::Block *holder = nullptr;
    for(const FilePrivate::Block &b : d->blocks) {
      if(b.offset >= 0 && b.offset <= start && start < b.offset + static_cast<long>(b.bytes.size()))
        holder = &b;
    }
    if(holder) {
      const long holderEnd = holder->offset + static_cast<long>(holder->bytes.size());
      const unsigned held = static_cast<unsigned>(
        std::min<long>(holderEnd - start, static_cast<long>(wanted)));
      room.append(holder->bytes.mid(static_cast<unsigned>(start - holder->offset), held));
      if(held < wanted && !holder->atEnd) {
        seek(start + static_cast<long>(held));
        FileAccess::readAppend(*this, room, wanted - held);
      }
    }
    else {
      FileAccess::readAppend(*this, room, wanted);
    }
    block.bytes.swap(room);
  }
  else {
    block.bytes = readBlock(wanted);
  }
  block.offset = start;
  block.atEnd = block.bytes.size() < wanted ||
                (d->fileLength >= 0 && start + static_cast<long>(block.bytes.size()) >= d->fileLength);
  d->use(block);
  if(packetBlock)
    d->packetReadEnd = start + static_cast<long>(block.bytes.size());
  if(block.bytes.size() <= lead)
    return ByteVector();
  return block.bytes.mid(lead, length);
}

void File::resetPages()
{
  d->detachRuns();
  d->openPacketFirstPage = 0;
  d->reachAsked = false;
  d->reachAsks = 0;
  d->nextRunTry = 0;
  d->dropBlocks();
  d->firstPageOffsetSearched = false;
  d->firstPageOffset = -1;
  d->pages.clear();
  d->nextPageOffset = -1;
  d->pagesEnded = false;
  d->openPacketSize = 0;
  d->openPacketPages = 0;
  d->fileLength = -1;
}

} // namespace Ogg
} // namespace Mireth

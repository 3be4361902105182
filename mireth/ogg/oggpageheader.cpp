#include "mireth/ogg/oggpageheader.h"

#include "mireth/ogg/oggfile.h"
#include "mireth/ogg/oggpageheader_p.h"
#include "mireth/toolkit/bytevector_p.h"
#include "mireth/toolkit/smallblocks.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace Mireth {
namespace Ogg {

PageBytes::ParseResult PageBytes::parseHeader(const ByteVector &data, unsigned offset,
                                              RawHeader &header)
{
  if(offset >= data.size())
    return NeedMore;
  return parseHeader(reinterpret_cast<const unsigned char *>(data.data()) + offset,
                     data.size() - offset, header);
}

namespace {

// x^(8n) modulo the polynomial, the effect of n zero bytes on the CRC register, for
// every n below 2^16 (more than a page holds). Pages of a stream come in a limited set
// of sizes, so each factor is kept once computed (0 means not yet: no power of x is 0).
class ZeroBytesFactors
{
public:
  ZeroBytesFactors()
  {
    unsigned power = 1;
    for(unsigned i = 0; i < 256; ++i) {
      low[i] = power;
      power = crc32MultiplyModulo(power, 0x100);  // times x^8
    }
    // power is now x^(8 * 256).
    unsigned highPower = 1;
    for(unsigned i = 0; i < 256; ++i) {
      high[i] = highPower;
      highPower = crc32MultiplyModulo(highPower, power);
    }
  }

  unsigned factor(unsigned n)
  {
    n &= 0xFFFF;
    unsigned value = known[n].load(std::memory_order_relaxed);
    if(value == 0) {
      value = crc32MultiplyModulo(low[n & 0xFF], high[n >> 8]);
      known[n].store(value, std::memory_order_relaxed);
    }
    return value;
  }

private:
  unsigned low[256];
  unsigned high[256];
  std::atomic<unsigned> known[1 << 16] = {};
};

ZeroBytesFactors &zeroBytesFactors()
{
  static ZeroBytesFactors factors;
  return factors;
}

} // namespace

unsigned PageBytes::updatedChecksum(unsigned checksum, unsigned changed, unsigned offset,
                                    unsigned pageSize)
{
  // The CRC of a 32-bit message m followed by z zero bytes is m * x^(32 + 8z) modulo
  // the polynomial.
  const unsigned zeroBytes = pageSize > offset + 4 ? pageSize - offset - 4 : 0;
  return checksum ^ crc32MultiplyModulo(zeroBytesFactors().factor(zeroBytes + 4), changed);
}

void PageBytes::setChecksum(ByteVector &header, const ByteVectorList &data)
{
  // The CRC of a message a followed by b is CRC(a) * x^(8 |b|) + CRC(b): the register
  // after a, moved past the bytes of b, plus what b adds.
  unsigned checksum = header.checksum();
  for(const ByteVector &piece : data)
    checksum = crc32MultiplyModulo(checksum, zeroBytesFactors().factor(piece.size())) ^ piece.checksum();
  storeLittleEndian32(reinterpret_cast<unsigned char *>(header.data()) + ChecksumOffset, checksum);
}

class PageHeader::PageHeaderPrivate
{
public:
  MIRETH_SMALL_BLOCKS

  bool isValid = false;
  // Held as a vector: a header read from a file gets its sizes with one allocation.
  std::vector<int> packetSizes;
  bool firstPacketContinued = false;
  bool lastPacketCompleted = false;
  bool firstPageOfStream = false;
  bool lastPageOfStream = false;
  long long absoluteGranularPosition = 0;
  unsigned streamSerialNumber = 0;
  int pageSequenceNumber = -1;
  // Lacing values that the packet sizes take when every packet is completed, and the
  // sum of the sizes: kept with the sizes.
  long long lacingValueCount = 0;
  long long dataBytes = 0;

  void measure()
  {
    lacingValueCount = 0;
    dataBytes = 0;
    for(const int size : packetSizes) {
      // Each packet takes size / 255 + 1 lacing values.
      lacingValueCount += (size < 0 ? 0 : size / 255) + 1;
      dataBytes += size < 0 ? 0 : size;
    }
  }
};

PageHeader::PageHeader(File *file, long pageOffset) :
  d(new PageHeaderPrivate)
{
  if(file && pageOffset >= 0)
    read(file, pageOffset);
}

PageHeader::~PageHeader()
{
  delete d;
}

bool PageHeader::isValid() const
{
  return d->isValid;
}

List<int> PageHeader::packetSizes() const
{
  List<int> sizes;
  for(const int size : d->packetSizes)
    sizes.append(size);
  return sizes;
}

void PageHeader::setPacketSizes(const List<int> &sizes)
{
  std::vector<int> copy;
  copy.reserve(sizes.size());
  for(auto it = sizes.begin(); it != sizes.end(); ++it)
    copy.push_back(*it);
  d->packetSizes.swap(copy);
  d->measure();
}

const int *PageHeader::packetSizeData() const
{
  return d->packetSizes.data();
}

unsigned PageHeader::packetSizeCount() const
{
  return static_cast<unsigned>(d->packetSizes.size());
}

void PageHeader::copyFrom(const PageHeader &other)
{
  *d = *other.d;
}

bool PageHeader::firstPacketContinued() const
{
  return d->firstPacketContinued;
}

void PageHeader::setFirstPacketContinued(bool continued)
{
  d->firstPacketContinued = continued;
}

bool PageHeader::lastPacketCompleted() const
{
  return d->lastPacketCompleted;
}

void PageHeader::setLastPacketCompleted(bool completed)
{
  d->lastPacketCompleted = completed;
}

bool PageHeader::firstPageOfStream() const
{
  return d->firstPageOfStream;
}

void PageHeader::setFirstPageOfStream(bool first)
{
  d->firstPageOfStream = first;
}

bool PageHeader::lastPageOfStream() const
{
  return d->lastPageOfStream;
}

void PageHeader::setLastPageOfStream(bool last)
{
  d->lastPageOfStream = last;
}

long long PageHeader::absoluteGranularPosition() const
{
  return d->absoluteGranularPosition;
}

void PageHeader::setAbsoluteGranularPosition(long long position)
{
  d->absoluteGranularPosition = position;
}

int PageHeader::pageSequenceNumber() const
{
  return d->pageSequenceNumber;
}

void PageHeader::setPageSequenceNumber(int sequenceNumber)
{
  d->pageSequenceNumber = sequenceNumber;
}

unsigned PageHeader::streamSerialNumber() const
{
  return d->streamSerialNumber;
}

void PageHeader::setStreamSerialNumber(unsigned serialNumber)
{
  d->streamSerialNumber = serialNumber;
}

int PageHeader::size() const
{
  if(d->packetSizes.empty())
    return 0;
  // An unfinished last packet takes one lacing value less.
  const long long count = d->lacingValueCount - (d->lastPacketCompleted ? 0 : 1);
  return static_cast<int>(PageBytes::FixedHeaderSize + count);
}

int PageHeader::dataSize() const
{
  return static_cast<int>(d->dataBytes);
}

ByteVector PageHeader::render() const
{
  ByteVector data("OggS");
  data.append(char(0));

  unsigned char flags = 0;
  if(d->firstPacketContinued)
    flags |= PageBytes::ContinuedFlag;
  if(d->pageSequenceNumber == 0)
    flags |= PageBytes::FirstPageFlag;
  if(d->lastPageOfStream)
    flags |= PageBytes::LastPageFlag;
  data.append(static_cast<char>(flags));

  data.append(ByteVector::fromLongLong(d->absoluteGranularPosition, false));
  data.append(ByteVector::fromUInt(d->streamSerialNumber, false));
  data.append(ByteVector::fromUInt(static_cast<unsigned>(d->pageSequenceNumber), false));
  data.append(ByteVector(4, 0));

  const ByteVector lacing = lacingValues();
  data.append(static_cast<char>(lacing.size() & 0xFF));
  data.append(lacing);
  return data;
}

void PageHeader::read(File *file, long pageOffset)
{
  // As many bytes as the longest header has: the fixed part and the segment table it
  // announces are then parsed from one read (at the end of the file fewer come, and a
  // header cut short stays invalid).
  const ByteVector data = file->readAt(pageOffset, PageBytes::FixedHeaderSize + 255);
  PageBytes::RawHeader raw;
  if(PageBytes::parseHeader(data, 0, raw) != PageBytes::Complete)
    return;

  d->firstPacketContinued = (raw.flags & PageBytes::ContinuedFlag) != 0;
  d->firstPageOfStream = (raw.flags & PageBytes::FirstPageFlag) != 0;
  d->lastPageOfStream = (raw.flags & PageBytes::LastPageFlag) != 0;
  d->absoluteGranularPosition = raw.granulePosition;
  d->streamSerialNumber = raw.serialNumber;
  d->pageSequenceNumber = static_cast<int>(raw.sequenceNumber);

  // Packet sizes: a lacing value below 255 ends a packet; a table that ends with 255
  // leaves the last packet unfinished.
  const unsigned char *lacing =
    reinterpret_cast<const unsigned char *>(data.data()) + PageBytes::FixedHeaderSize;
  int sizes[255];
  unsigned count = 0;
  int packetSize = 0;
  for(unsigned i = 0; i < raw.segmentCount; ++i) {
    const int value = lacing[i];
    packetSize += value;
    if(value < 255) {
      sizes[count++] = packetSize;
      packetSize = 0;
    }
  }
  d->lastPacketCompleted = packetSize == 0;
  if(packetSize > 0)
    sizes[count++] = packetSize;
  d->packetSizes.assign(sizes, sizes + count);
  d->measure();
  d->isValid = true;
}

ByteVector PageHeader::lacingValues() const
{
  ByteVector data;
  const int count = static_cast<int>(d->packetSizes.size());
  for(int index = 0; index < count; ++index) {
    const int size = std::max(d->packetSizes[static_cast<std::size_t>(index)], 0);
    // s / 255 values of 255 and the remainder; an unfinished last packet has no final
    // value. A packet of 0 bytes is one value 0.
    data.resize(data.size() + static_cast<unsigned>(size / 255), static_cast<char>(0xFF));
    if(index < count - 1 || d->lastPacketCompleted)
      data.append(static_cast<char>(size % 255));
  }
  return data;
}

} // namespace Ogg
} // namespace Mireth

/*
 * Turns a stretch of whole Ogg pages into the packet bytes they carry. The constructor only
 * records the expected layout; the first request for bytes loads the region, checks the pages and
 * squeezes out their headers. The outcome is kept in m_state, so later requests reuse m_data or
 * fail at once.
 */
#include "mireth/ogg/oggpagerun_p.h"

#include "mireth/framework/fileaccess_p.h"
#include "mireth/ogg/oggfile.h"
#include "mireth/ogg/oggpageheader_p.h"
#include "mireth/toolkit/bytevector_p.h"

#include <cstring>

namespace Mireth {
namespace Ogg {

PageRun::PageRun(File *file, long start, unsigned count, unsigned segments,
                 unsigned serialNumber, unsigned maxPages) :
  m_file(file), m_start(start), m_count(count), m_segments(segments),
  m_serialNumber(serialNumber), m_maxPages(maxPages)
{
}

long PageRun::size() const
{
  // Each segment takes 256 bytes, a lacing value and 255 of data: 2 pages of 255 segments span 2 *
  // (27 + 65280) = 130614.
  return static_cast<long>(m_count) * static_cast<long>(PageBytes::FixedHeaderSize + 256 * m_segments);
}

unsigned PageRun::dataSize() const
{
  return m_count * m_segments * 255;
}

bool PageRun::read()
{
  if(m_state != Unread)
    return m_state == Read;
  // Set first, so that every early return below leaves the run failed for good.
  m_state = Failed;
  ByteVector region;
  if(!m_file || !FileAccess::readRange(*m_file, m_start, static_cast<unsigned long>(size()), region))
    return false;

  // Walk the pages as the file walks them, and move their data together over their
  // headers in the region's own storage.
  ByteVectorAccess::own(region);
  unsigned char *bytes = reinterpret_cast<unsigned char *>(region.data());
  const unsigned long long end = region.size();
  unsigned long long position = 0;
  unsigned long long done = 0;
  unsigned pages = 0;
  while(position < end) {
    PageBytes::RawHeader raw;
    if(PageBytes::parseHeader(bytes + position, end - position, raw) != PageBytes::Complete)
      return false;
    const unsigned long long pageEnd = position + raw.headerSize + raw.dataSize;
    // A page of the stream that goes on with the packet and does not end it.
    if(pageEnd > end || raw.serialNumber != m_serialNumber ||
       (raw.flags & (PageBytes::ContinuedFlag | PageBytes::LastPageFlag)) != PageBytes::ContinuedFlag ||
       raw.dataSize != 255 * raw.segmentCount || ++pages > m_maxPages)
      return false;
    // Source and target can overlap, hence memmove; done stays behind position, so no unread
    // header is overwritten.
    std::memmove(bytes + done, bytes + position + raw.headerSize, raw.dataSize);
    done += raw.dataSize;
    position = pageEnd;
  }
  if(done != dataSize())
    return false;
  m_data = region.mid(0, static_cast<unsigned>(done));
  m_state = Read;
  return true;
}

ByteVector PageRun::data()
{
  return read() ? m_data : ByteVector();
}

ByteVector PageRun::bytes(unsigned long long offset, unsigned size)
{
  // Testing offset first keeps the subtraction from wrapping: of 510 bytes, offset 500 leaves 10,
  // so size 20 is refused.
  if(!read() || offset > m_data.size() || size > m_data.size() - offset)
    return ByteVector();
  return m_data.mid(static_cast<unsigned>(offset), size);
}

} // namespace Ogg
} // namespace Mireth

#ifndef MIRETH_OGG_OGGPAGERUN_P_H
#define MIRETH_OGG_OGGPAGERUN_P_H

#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/piecereader_p.h"

namespace Mireth {
namespace Ogg {

class File;

// Pages in the middle of a packet that were not read when the pages of the stream were
// walked: a run of count pages from start, each taken to be laid out as the page read
// before them (a page of the stream that goes on with the packet and holds segments
// lacing values of 255, nothing else), so that the run holds count * segments * 255
// bytes of the packet. A picture in a comment fills such runs; reading them page by
// page would read the picture.
//
// The bytes are read when first asked for, all at once, and the pages are then walked
// as every page is: the run proves to be what it was taken for when its pages are pages
// of the stream that go on with the packet, one after the other, end where the run was
// taken to end and hold as many bytes of the packet. (The pages may be cut otherwise,
// with the same bytes.) Otherwise the run has failed and gives no bytes.
class PageRun : public PieceSource
{
public:
  // maxPages bounds the pages the run may prove to have.
  PageRun(File *file, long start, unsigned count, unsigned segments, unsigned serialNumber,
          unsigned maxPages);

  long start() const { return m_start; }
  // Bytes of the file the run spans.
  long size() const;
  // Bytes of the packet the run holds.
  unsigned dataSize() const;

  // Reads and checks the pages, once; false when the run failed.
  bool read();
  bool failed() const { return m_state == Failed; }

  // All the bytes of the packet the run holds; empty when it failed.
  ByteVector data();

  ByteVector bytes(unsigned long long offset, unsigned size) override;

  // The file is gone or is about to change: a run that was not read can no longer be
  // read, and fails when it is asked for its bytes.
  void detach() { m_file = nullptr; }

private:
  enum State { Unread, Read, Failed };

  File *m_file;
  const long m_start;
  const unsigned m_count;
  const unsigned m_segments;
  const unsigned m_serialNumber;
  const unsigned m_maxPages;
  State m_state = Unread;
  ByteVector m_data;
};

} // namespace Ogg
} // namespace Mireth

#endif

#ifndef MIRETH_MPEG_MPEGHEADER_P_H
#define MIRETH_MPEG_MPEGHEADER_P_H

// Frame headers judged from bytes already in memory, so that a search through a block
// of the file need not read each candidate header from the file again. Each gives what
// Header gives for the same bytes read from the file.

namespace Mireth {
namespace MPEG {
namespace FrameHeader {

// The frame length of the header made of the four bytes at header (Header::frameLength()
// of Header(file, offset, false) for those bytes), or -1 when they are no valid header.
int frameLength(const unsigned char *header);

// Whether the header of the next frame agrees with header in version, layer and sample
// rate, as Header(file, offset, true) requires of the four bytes frameLength() on.
bool isContinuedBy(const unsigned char *header, const unsigned char *next);

} // namespace FrameHeader
} // namespace MPEG
} // namespace Mireth

#endif

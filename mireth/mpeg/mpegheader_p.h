#ifndef MIRETH_MPEG_MPEGHEADER_P_H
#define MIRETH_MPEG_MPEGHEADER_P_H

// Frame headers judged from bytes already in memory, so that a search through a block
// of the file need not read each candidate header from the file again. Each gives what
// Header gives for the same bytes read from the file.

#include "mireth/mpeg/mpegheader.h"

namespace Mireth {

class File;

namespace MPEG {

// The fields of a header, parsed from its four bytes.
struct HeaderFields
{
  bool isValid = false;
  Header::Version version = Header::Version1;
  int layer = 0;
  bool protectionEnabled = false;
  int bitrate = 0;
  int sampleRate = 0;
  bool isPadded = false;
  Header::ChannelMode channelMode = Header::Stereo;
  bool isCopyrighted = false;
  bool isOriginal = false;
  int frameLength = 0;
  int samplesPerFrame = 0;
};

namespace FrameHeader {

// What Header(file, offset, checkLength) holds, read into fields (which start as a
// default HeaderFields), without a Header of its own: readers that only look at a
// header then allocate nothing.
void read(Mireth::File *file, long offset, bool checkLength, HeaderFields &fields);

// Whether Header(file, offset, true) is valid; its frame length in *length then.
bool isValidAt(Mireth::File *file, long offset, int *length = nullptr);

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

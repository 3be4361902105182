#ifndef MIRETH_ID3_V2_FRAMES_ATTACHEDPICTUREFRAME_P_H
#define MIRETH_ID3_V2_FRAMES_ATTACHEDPICTUREFRAME_P_H

// Picture frames whose image bytes stay in the file until they are needed: a scan of a
// library reads the tags of thousands of files and none of their covers.

#include "mireth/id3/v2/frames/attachedpictureframe.h"

namespace Mireth {

class File;

namespace ID3v2 {

class AttachedPictureFrameAccess
{
public:
  // An APIC frame with header (adopted) parsed from frameStart, the frame's header and
  // the first bytes of its content, which lies in file from contentOffset on. The
  // picture data, the rest of the content, is read from file when it is needed. Null
  // (and header deleted) when frameStart ends before the fields that precede the
  // picture do, or holds the whole frame.
  static AttachedPictureFrame *createDeferred(const ByteVector &frameStart, Frame::Header *header,
                                              File *file, long contentOffset);

  // Whether the picture data of frame is still in the file.
  static bool isDeferred(const AttachedPictureFrame *frame);

  // Reads the picture data of frame if it is still in the file; false when it could not
  // be read (the frame then still waits for it).
  static bool readDeferred(const AttachedPictureFrame *frame);
};

} // namespace ID3v2
} // namespace Mireth

#endif

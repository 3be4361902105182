#ifndef MIRETH_MPEG_MPEGHEADER_H
#define MIRETH_MPEG_MPEGHEADER_H

#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/bytevector.h"

namespace Mireth {

class File;

namespace MPEG {

// The four-byte header of one MPEG audio frame (MPEG-1, MPEG-2 and MPEG 2.5; Layers
// I, II and III), bit 7 being the most significant bit of a byte:
//
//   byte  bits  field
//      0   7-0  sync, 0xFF
//      1   7-5  sync, 111
//      1   4-3  version: 00 MPEG 2.5, 01 reserved, 10 MPEG-2, 11 MPEG-1
//      1   2-1  layer: 01 III, 10 II, 11 I, 00 reserved
//      1     0  protection: 0 when a CRC follows the header
//      2   7-4  bit-rate index (0 free format and 15 are refused)
//      2   3-2  sample-rate index (3 is refused)
//      2     1  padding
//      3   7-6  channel mode
//      3     3  copyright
//      3     2  original
//
// A second byte of 0xFF is refused as well, so that runs of 0xFF bytes are not taken
// for frames (which leaves MPEG-1 Layer I frames without CRC unrecognised).
//
// Copies share one parsed record.
class MIRETH_EXPORT Header
{
public:
  enum Version {
    Version1 = 0,   // MPEG-1
    Version2 = 1,   // MPEG-2
    Version2_5 = 2  // MPEG 2.5
  };

  // The two channel-mode bits of the header as a number.
  enum ChannelMode {
    Stereo = 0,
    JointStereo = 1,
    DualChannel = 2,
    SingleChannel = 3
  };

  // An invalid header with every field zero; the bytes are not looked at.
  explicit Header(const ByteVector &data);

  // Parses the header at offset in file. With checkLength the header is valid only
  // when the header of the next frame, frameLength() bytes on, agrees with it in
  // version, layer and sample rate; so the last frame of a stream does not pass.
  Header(File *file, long offset, bool checkLength = true);

  Header(const Header &h);
  Header &operator=(const Header &h);
  virtual ~Header();

  bool isValid() const;
  Version version() const;
  // 1, 2 or 3.
  int layer() const;
  bool protectionEnabled() const;
  // Kilobits per second.
  int bitrate() const;
  // Hz.
  int sampleRate() const;
  bool isPadded() const;
  ChannelMode channelMode() const;
  bool isCopyrighted() const;
  bool isOriginal() const;
  // The whole frame in bytes, this header included.
  int frameLength() const;
  // Samples per channel in one frame.
  int samplesPerFrame() const;

private:
  void parse(File *file, long offset, bool checkLength);

  class HeaderPrivate;
  HeaderPrivate *d;
};

} // namespace MPEG
} // namespace Mireth

#endif

#ifndef MIRETH_MPC_MPCPROPERTIES_H
#define MIRETH_MPC_MPCPROPERTIES_H

#include "mireth/framework/audioproperties.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/mirethglobal.h"

#include <memory>

namespace Mireth {
namespace MPC {

class File;

// The audio properties of a Musepack stream: from the fixed header of stream versions 4
// to 7, or from the stream-header ("SH") and replay-gain ("RG") packets of version 8.
// Values the stream does not give, or that cannot be read, are 0.
class MIRETH_EXPORT Properties : public AudioProperties
{
public:
  // Reads the stream that begins at the file's current position; streamLength is the
  // number of bytes of audio, for the bit rate.
  Properties(File *file, long streamLength, ReadStyle style = Average);
  // Reads data as a header of stream version 7 or older (56 bytes from the start of
  // the stream).
  Properties(const ByteVector &data, long streamLength, ReadStyle style = Average);
  ~Properties() override;

  // Length in whole seconds (truncated).
  int length() const override;
  int lengthInSeconds() const override;
  int lengthInMilliseconds() const override;
  // Kilobits per second.
  int bitrate() const override;
  int sampleRate() const override;
  int channels() const override;
  // The stream version (4 to 8).
  int mpcVersion() const;
  // Frames of 1152 samples (stream version 7 and older).
  unsigned totalFrames() const;
  // Samples per channel (UINT_MAX when the stream counts more).
  unsigned sampleFrames() const;

  // Replay gain. Of version 7 streams in the units of the replay-gain tags (gain:
  // 256 x (64.82 - dB), peak: 256 x 20 log10(peak)), 0 when absent; of version 8
  // streams as stored.
  int trackGain() const;
  int trackPeak() const;
  int albumGain() const;
  int albumPeak() const;

private:
  void readSV7(const ByteVector &data, long streamLength);
  void readSV8(File *file, long streamLength);
  // Handles one SV8 packet of data; false when the walk must stop.
  bool readSV8Packet(const ByteVector &key, const ByteVector &data, long streamLength);

  class PropertiesPrivate;
  std::unique_ptr<PropertiesPrivate> d;
};

} // namespace MPC
} // namespace Mireth

#endif

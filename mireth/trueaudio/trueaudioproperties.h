#ifndef MIRETH_TRUEAUDIO_TRUEAUDIOPROPERTIES_H
#define MIRETH_TRUEAUDIO_TRUEAUDIOPROPERTIES_H

#include "mireth/framework/audioproperties.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/mirethglobal.h"

#include <memory>

namespace Mireth {
namespace TrueAudio {

// The audio properties of a TrueAudio stream, from its 18-byte header ("TTA" and the
// format version '1'). Values the header does not give are 0.
class MIRETH_EXPORT Properties : public AudioProperties
{
public:
  // Decodes header, the first bytes of the stream; streamLength is the number of bytes
  // of audio, for the bit rate.
  Properties(const ByteVector &header, long streamLength, ReadStyle style = Average);
  ~Properties() override;

  // Length in whole seconds (truncated).
  int length() const override;
  int lengthInSeconds() const override;
  int lengthInMilliseconds() const override;
  // Kilobits per second.
  int bitrate() const override;
  int sampleRate() const override;
  int channels() const override;
  int bitsPerSample() const;
  // Samples per channel.
  unsigned sampleFrames() const;
  // The format version (the digit behind "TTA"); only version 1 is decoded further.
  int ttaVersion() const;

private:
  void read(const ByteVector &header, long streamLength);

  class PropertiesPrivate;
  std::unique_ptr<PropertiesPrivate> d;
};

} // namespace TrueAudio
} // namespace Mireth

#endif

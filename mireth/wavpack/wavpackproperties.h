#ifndef MIRETH_WAVPACK_WAVPACKPROPERTIES_H
#define MIRETH_WAVPACK_WAVPACKPROPERTIES_H

#include "mireth/framework/audioproperties.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/mirethglobal.h"

#include <memory>

namespace Mireth {
namespace WavPack {

class File;

// The audio properties of a WavPack stream, from the "wvpk" blocks of its first sample
// run (all channels: a run holds one block per mono or stereo pair of channels) and,
// when the first block does not know the total, from the last block of the stream.
// Values the stream does not give, or that cannot be read, are 0.
class MIRETH_EXPORT Properties : public AudioProperties
{
public:
  // Reads the blocks from the start of the file; streamLength is the number of bytes of
  // audio, for the bit rate and the search of the last block.
  Properties(File *file, long streamLength, ReadStyle style = Average);
  // Reads nothing: every value is 0.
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
  // The stream version of the first block (0x402 to 0x410).
  int version() const;
  int bitsPerSample() const;
  // False for hybrid (lossy) streams.
  bool isLossless() const;
  // Samples per channel (UINT_MAX when the stream counts more).
  unsigned sampleFrames() const;

private:
  void read(File *file, long streamLength);
  // The sample index behind the last block of the stream, from the end; 0 when no such
  // block is found.
  unsigned long long seekFinalIndex(File *file, long streamLength);

  class PropertiesPrivate;
  std::unique_ptr<PropertiesPrivate> d;
};

} // namespace WavPack
} // namespace Mireth

#endif

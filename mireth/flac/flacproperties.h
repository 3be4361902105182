#ifndef MIRETH_FLAC_FLACPROPERTIES_H
#define MIRETH_FLAC_FLACPROPERTIES_H

// Audio properties of a FLAC stream, decoded from its STREAMINFO block; native FLAC
// files and Ogg FLAC streams both use them.
//
// STREAMINFO body (big-endian): minimum and maximum block size and frame size (10
// bytes), then a packed 32-bit word (sample rate in Hz: 20 bits, channels - 1: 3 bits,
// bits per sample - 1: 5 bits, the high 4 bits of the total sample count), the low 32
// bits of the total sample count, and the 16-byte MD5 signature of the decoded audio.

#include "mireth/framework/audioproperties.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/mirethglobal.h"

namespace Mireth {
namespace FLAC {

class File;

class MIRETH_EXPORT Properties : public AudioProperties
{
public:
  // Decodes a STREAMINFO body; streamLength is the size in bytes of the audio frames,
  // from which the average bit rate is computed. A body shorter than 18 bytes leaves
  // every value 0; the signature needs the whole 34 bytes. Without a total sample
  // count (0: unknown) the length and bit rate stay 0. The read style is not used.
  Properties(const ByteVector &streamInfo, long streamLength, ReadStyle style = Average);
  // Leaves every value 0. FLAC::File reads its properties from the STREAMINFO block.
  Properties(File *file, ReadStyle style = Average);
  ~Properties() override;

  // Length in whole seconds.
  int length() const override;
  int lengthInSeconds() const override;
  // Length in milliseconds, rounded from the total sample count.
  int lengthInMilliseconds() const override;
  // Average kbit/s of the audio frames.
  int bitrate() const override;
  int sampleRate() const override;
  int channels() const override;
  int bitsPerSample() const;
  // The same as bitsPerSample().
  int sampleWidth() const;
  // Samples per channel in the stream; 0 when the encoder did not know it.
  unsigned long long sampleFrames() const;
  // MD5 of the decoded audio (16 bytes), empty when the block was too short for it.
  ByteVector signature() const;

private:
  void read(const ByteVector &streamInfo, long streamLength);

  class PropertiesPrivate;
  PropertiesPrivate *d;
};

} // namespace FLAC
} // namespace Mireth

#endif

#ifndef MIRETH_RIFF_WAV_WAVPROPERTIES_H
#define MIRETH_RIFF_WAV_WAVPROPERTIES_H

// The audio properties of a WAV file, computed from its "fmt " chunk, the size of its
// "data" chunk and, for formats that are not plain PCM, the frame count of its "fact"
// chunk.

#include "mireth/framework/audioproperties.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/mirethglobal.h"

#include <memory>

namespace Mireth {
namespace RIFF {
namespace WAV {

class File;

class MIRETH_EXPORT Properties : public AudioProperties
{
public:
  // Reads the properties from the chunks of file. Missing or short chunks leave the
  // values at 0.
  Properties(File *file, ReadStyle style);
  // All-zero properties; the arguments are not used.
  Properties(const ByteVector &data, ReadStyle style);
  Properties(const ByteVector &data, unsigned streamLength, ReadStyle style);
  ~Properties() override;

  // In whole seconds.
  int length() const override;
  int lengthInSeconds() const override;
  int lengthInMilliseconds() const override;
  // Kilobits per second.
  int bitrate() const override;
  int sampleRate() const override;
  int channels() const override;
  int bitsPerSample() const;
  // The same as bitsPerSample().
  int sampleWidth() const;
  unsigned sampleFrames() const;
  // The format tag of "fmt ": 1 for PCM, 3 for IEEE float, others for compressed
  // formats; for the extensible format the tag of its sub-format.
  int format() const;

private:
  void read(File *file);

  class PropertiesPrivate;
  std::unique_ptr<PropertiesPrivate> d;
};

} // namespace WAV
} // namespace RIFF
} // namespace Mireth

#endif

#ifndef MIRETH_RIFF_AIFF_AIFFPROPERTIES_H
#define MIRETH_RIFF_AIFF_AIFFPROPERTIES_H

// The audio properties of an AIFF or AIFF-C file, computed from its "COMM" chunk and
// the size of its "SSND" chunk.

#include "mireth/framework/audioproperties.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/string.h"

#include <memory>

namespace Mireth {
namespace RIFF {
namespace AIFF {

class File;

class MIRETH_EXPORT Properties : public AudioProperties
{
public:
  // Reads the properties from the chunks of file. A missing or short "COMM" chunk, or
  // a missing "SSND" chunk, leaves the values at 0.
  Properties(File *file, ReadStyle style);
  // All-zero properties; the data is not used.
  Properties(const ByteVector &data, ReadStyle style);
  ~Properties() override;

  // In whole seconds.
  int length() const override;
  int lengthInSeconds() const override;
  int lengthInMilliseconds() const override;
  // Kilobits per second.
  int bitrate() const override;
  // The 80-bit floating-point rate of "COMM", rounded.
  int sampleRate() const override;
  int channels() const override;
  int bitsPerSample() const;
  // The same as bitsPerSample().
  int sampleWidth() const;
  unsigned sampleFrames() const;

  // True for AIFF-C: "COMM" names a compression type.
  bool isAiffC() const;
  // The four-character compression type of AIFF-C ("NONE", "sowt", "fl32", ...);
  // empty for plain AIFF.
  ByteVector compressionType() const;
  // Its human-readable name, as stored.
  String compressionName() const;

private:
  void read(File *file);

  class PropertiesPrivate;
  std::unique_ptr<PropertiesPrivate> d;
};

} // namespace AIFF
} // namespace RIFF
} // namespace Mireth

#endif

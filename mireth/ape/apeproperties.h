#ifndef MIRETH_APE_APEPROPERTIES_H
#define MIRETH_APE_APEPROPERTIES_H

#include "mireth/framework/audioproperties.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/mirethglobal.h"

#include <memory>

namespace Mireth {
namespace APE {

class File;

// The audio properties of a Monkey's Audio stream, from its "MAC " descriptor and header
// (version 3.98 and later) or from the old header (before 3.98). Values the stream does
// not give, or that cannot be read, are 0.
class MIRETH_EXPORT Properties : public AudioProperties
{
public:
  // Reads the header at the file's current position (or at the first "MAC " behind
  // it); streamLength is the number of bytes of audio, for the bit rate.
  Properties(File *file, long streamLength, ReadStyle style = Average);
  // Reads nothing: every value is 0.
  Properties(File *file, ReadStyle style);
  ~Properties() override;

  // Length in whole seconds (truncated).
  int length() const override;
  int lengthInSeconds() const override;
  int lengthInMilliseconds() const override;
  // Kilobits per second.
  int bitrate() const override;
  int sampleRate() const override;
  int channels() const override;
  // The version of the encoder, times 1000 (3990 for 3.99).
  int version() const;
  int bitsPerSample() const;
  // Samples per channel (UINT_MAX when the header counts more).
  unsigned sampleFrames() const;

private:
  void read(File *file, long streamLength);
  // The headers from block, the first bytes of the stream read from start, or from the
  // file where they lie behind the block.
  void readCurrent(File *file, const ByteVector &block, long start);
  void readOld(File *file, const ByteVector &block, long start);

  class PropertiesPrivate;
  std::unique_ptr<PropertiesPrivate> d;
};

} // namespace APE
} // namespace Mireth

#endif

#ifndef MIRETH_OGG_OPUS_OPUSPROPERTIES_H
#define MIRETH_OGG_OPUS_OPUSPROPERTIES_H

// Audio properties of an Ogg Opus stream, from its identification header (packet 0)
// and the granule positions of its first and last pages. Opus always decodes at
// 48 kHz; granule positions count 48 kHz samples, of which the header's pre-skip are
// not played.
//
// Identification header (integers little-endian): "OpusHead", version (1 byte),
// channels (1), pre-skip (2), input sample rate (4), output gain (2), mapping family (1).

#include "mireth/framework/audioproperties.h"
#include "mireth/toolkit/mirethglobal.h"

namespace Mireth {
namespace Ogg {
namespace Opus {

class File;

class MIRETH_EXPORT Properties : public AudioProperties
{
public:
  // Reads the properties of file. Values that cannot be measured stay 0, all of them
  // when packet 0 is shorter than the 19 bytes of an identification header.
  Properties(File *file, ReadStyle style = Average);
  ~Properties() override;

  int length() const override;
  int lengthInSeconds() const override;
  int lengthInMilliseconds() const override;
  int bitrate() const override;
  // Always 48000.
  int sampleRate() const override;
  int channels() const override;

  // The sample rate of the encoder's input, as the header gives it.
  int inputSampleRate() const;
  int opusVersion() const;

private:
  void read(File *file);

  class PropertiesPrivate;
  PropertiesPrivate *d;
};

} // namespace Opus
} // namespace Ogg
} // namespace Mireth

#endif

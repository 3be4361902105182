#ifndef MIRETH_OGG_SPEEX_SPEEXPROPERTIES_H
#define MIRETH_OGG_SPEEX_SPEEXPROPERTIES_H

// Audio properties of an Ogg Speex stream, from its header (packet 0) and the granule
// positions of its first and last pages.
//
// Speex header (integers 32-bit little-endian, at least 64 bytes): "Speex   " at 0,
// version at 28, sample rate at 36, mode at 40, channels at 48, nominal bit rate (bit/s,
// signed) at 52, variable bit rate flag at 60.

#include "mireth/framework/audioproperties.h"
#include "mireth/toolkit/mirethglobal.h"

namespace Mireth {
namespace Ogg {
namespace Speex {

class File;

class MIRETH_EXPORT Properties : public AudioProperties
{
public:
  // Reads the properties of file. A header shorter than 64 bytes leaves every value 0;
  // without a usable length the bit rate is the nominal one.
  Properties(File *file, ReadStyle style = Average);
  ~Properties() override;

  // Length in whole seconds.
  int length() const override;
  int lengthInSeconds() const override;
  int lengthInMilliseconds() const override;
  // Average kbit/s over the audio pages.
  int bitrate() const override;
  // The nominal bit rate of the header, in bit/s as stored.
  int bitrateNominal() const;
  int sampleRate() const override;
  int channels() const override;
  int speexVersion() const;

private:
  void read(File *file);

  class PropertiesPrivate;
  PropertiesPrivate *d;
};

} // namespace Speex
} // namespace Ogg
} // namespace Mireth

#endif

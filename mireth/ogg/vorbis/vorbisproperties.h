#ifndef MIRETH_OGG_VORBIS_VORBISPROPERTIES_H
#define MIRETH_OGG_VORBIS_VORBISPROPERTIES_H

// Audio properties of an Ogg Vorbis stream, from its identification header (packet 0)
// and the granule positions of its first and last pages.
//
// Identification header (integers little-endian): 0x01 "vorbis", version (4 bytes),
// channels (1), sample rate (4), maximum, nominal and minimum bit rates (4 each,
// signed, bit/s).

#include "mireth/framework/audioproperties.h"
#include "mireth/toolkit/mirethglobal.h"

namespace Mireth {
namespace Vorbis {

class File;

class MIRETH_EXPORT Properties : public AudioProperties
{
public:
  // Reads the properties of file. Values that cannot be measured stay 0; without a
  // usable length the bit rate is the nominal one.
  Properties(File *file, ReadStyle style = Average);
  ~Properties() override;

  // Length in seconds (rounded from the milliseconds).
  int length() const override;
  int lengthInSeconds() const override;
  int lengthInMilliseconds() const override;
  // Average kbit/s over the audio pages.
  int bitrate() const override;
  int sampleRate() const override;
  int channels() const override;

  int vorbisVersion() const;
  // The bit rates of the identification header, in bit/s as stored.
  int bitrateMaximum() const;
  int bitrateNominal() const;
  int bitrateMinimum() const;

private:
  void read(File *file);

  class PropertiesPrivate;
  PropertiesPrivate *d;
};

} // namespace Vorbis
} // namespace Mireth

#endif

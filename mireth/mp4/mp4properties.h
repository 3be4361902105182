#ifndef MIRETH_MP4_MP4PROPERTIES_H
#define MIRETH_MP4_MP4PROPERTIES_H

#include "mireth/framework/audioproperties.h"
#include "mireth/mp4/mp4atoms.h"
#include "mireth/toolkit/mirethglobal.h"

namespace Mireth {
namespace MP4 {

class File;

// The audio properties of an MP4 file, from its first sound track: the duration from
// the media header, codec, channels, sample size and sample rate from the sample
// description, and the bit rate from the AAC decoder configuration, the ALAC
// configuration or the size of the media data. Values that the file does not give are 0.
class MIRETH_EXPORT Properties : public AudioProperties
{
public:
  enum Codec {
    Unknown = 0,
    AAC = 1,
    ALAC = 2
  };

  // Reads the properties through the atom tree; `style` changes nothing here.
  Properties(File *file, Atoms *atoms, ReadStyle style = Average);
  ~Properties() override;

  Properties(const Properties &) = delete;
  Properties &operator=(const Properties &) = delete;

  // Length in whole seconds (truncated).
  int length() const override;
  int lengthInSeconds() const override;
  int lengthInMilliseconds() const override;
  // Kilobits per second.
  int bitrate() const override;
  int sampleRate() const override;
  int channels() const override;
  virtual int bitsPerSample() const;
  // True when the sample description has an encrypted ("drms") entry.
  bool isEncrypted() const;
  Codec codec() const;

private:
  void read(File *file, Atoms *atoms);

  class PropertiesPrivate;
  PropertiesPrivate *d;
};

} // namespace MP4
} // namespace Mireth

#endif

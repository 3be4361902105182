#ifndef MIRETH_MOD_MODPROPERTIES_H
#define MIRETH_MOD_MODPROPERTIES_H

#include "mireth/framework/audioproperties.h"
#include "mireth/toolkit/mirethglobal.h"

namespace Mireth {
namespace Mod {

// What the header of a MOD file tells: channel count, number of samples and the song
// length in patterns. A module has no fixed length, bit rate or sample rate: those
// are always 0.
class MIRETH_EXPORT Properties : public AudioProperties
{
public:
  explicit Properties(AudioProperties::ReadStyle style = AudioProperties::Average);
  ~Properties() override;

  int length() const override;
  int bitrate() const override;
  int sampleRate() const override;
  int channels() const override;

  // The number of sample slots: 31, or 15 in the oldest files.
  unsigned int instrumentCount() const;
  unsigned char lengthInPatterns() const;

  void setChannels(int channels);
  void setInstrumentCount(unsigned int instrumentCount);
  void setLengthInPatterns(unsigned char lengthInPatterns);

private:
  class PropertiesPrivate;
  PropertiesPrivate *d;
};

} // namespace Mod
} // namespace Mireth

#endif

#ifndef MIRETH_IT_ITPROPERTIES_H
#define MIRETH_IT_ITPROPERTIES_H

#include "mireth/framework/audioproperties.h"
#include "mireth/toolkit/mirethglobal.h"

namespace Mireth {
namespace IT {

// The header values of an IT (Impulse Tracker) file. A module has no fixed length,
// bit rate or sample rate: those are always 0. Every value is 0 until read.
class MIRETH_EXPORT Properties : public AudioProperties
{
public:
  explicit Properties(AudioProperties::ReadStyle style = AudioProperties::Average);
  ~Properties() override;

  int length() const override;
  int bitrate() const override;
  int sampleRate() const override;
  // The channels in use: enabled (panning bit 7 clear) and with a volume above 0.
  int channels() const override;
  // The number of entries of the order list up to its end marker, markers not counted.
  unsigned short lengthInPatterns() const;
  unsigned short instrumentCount() const;
  unsigned short sampleCount() const;
  unsigned short patternCount() const;
  // The version of the tracker that made the file.
  unsigned short version() const;
  // The oldest tracker version that plays the file.
  unsigned short compatibleVersion() const;
  // Bit 0: stereo.
  unsigned short flags() const;
  // Bit 0: the file has a song message.
  unsigned short special() const;
  unsigned char globalVolume() const;
  unsigned char mixVolume() const;
  // The header byte at offset 51.
  unsigned char tempo() const;
  // The header byte at offset 50.
  unsigned char bpmSpeed() const;
  unsigned char panningSeparation() const;
  unsigned char pitchWheelDepth() const;
  // Bit 0 of flags.
  bool stereo() const;

  void setChannels(int channels);
  void setLengthInPatterns(unsigned short lengthInPatterns);
  void setInstrumentCount(unsigned short instrumentCount);
  void setSampleCount(unsigned short sampleCount);
  void setPatternCount(unsigned short patternCount);
  void setVersion(unsigned short version);
  void setCompatibleVersion(unsigned short compatibleVersion);
  void setFlags(unsigned short flags);
  void setSpecial(unsigned short special);
  void setGlobalVolume(unsigned char globalVolume);
  void setMixVolume(unsigned char mixVolume);
  void setTempo(unsigned char tempo);
  void setBpmSpeed(unsigned char bpmSpeed);
  void setPanningSeparation(unsigned char panningSeparation);
  void setPitchWheelDepth(unsigned char pitchWheelDepth);

private:
  class PropertiesPrivate;
  PropertiesPrivate *d;
};

} // namespace IT
} // namespace Mireth

#endif

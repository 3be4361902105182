#ifndef MIRETH_XM_XMPROPERTIES_H
#define MIRETH_XM_XMPROPERTIES_H

#include "mireth/framework/audioproperties.h"
#include "mireth/toolkit/mirethglobal.h"

namespace Mireth {
namespace XM {

// The header values of an XM (Extended Module) file. A module has no fixed length,
// bit rate or sample rate: those are always 0. Every value is 0 until read; a header
// too short for a field leaves it 0.
class MIRETH_EXPORT Properties : public AudioProperties
{
public:
  explicit Properties(AudioProperties::ReadStyle style = AudioProperties::Average);
  ~Properties() override;

  int length() const override;
  int bitrate() const override;
  int sampleRate() const override;
  // The song length: the number of entries of the pattern order table.
  unsigned short lengthInPatterns() const;
  int channels() const override;
  // The format version of the file, such as 0x0104.
  unsigned short version() const;
  unsigned short restartPosition() const;
  unsigned short patternCount() const;
  unsigned short instrumentCount() const;
  // The number of samples of all instruments together.
  unsigned int sampleCount() const;
  // Bit 0: linear frequency table.
  unsigned short flags() const;
  unsigned short tempo() const;
  unsigned short bpmSpeed() const;

  void setLengthInPatterns(unsigned short lengthInPatterns);
  void setChannels(int channels);
  void setVersion(unsigned short version);
  void setRestartPosition(unsigned short restartPosition);
  void setPatternCount(unsigned short patternCount);
  void setInstrumentCount(unsigned short instrumentCount);
  void setSampleCount(unsigned int sampleCount);
  void setFlags(unsigned short flags);
  void setTempo(unsigned short tempo);
  void setBpmSpeed(unsigned short bpmSpeed);

private:
  class PropertiesPrivate;
  PropertiesPrivate *d;
};

} // namespace XM
} // namespace Mireth

#endif

#ifndef MIRETH_S3M_S3MPROPERTIES_H
#define MIRETH_S3M_S3MPROPERTIES_H

#include "mireth/framework/audioproperties.h"
#include "mireth/toolkit/mirethglobal.h"

namespace Mireth {
namespace S3M {

// The header values of an S3M (ScreamTracker III) file. A module has no fixed length,
// bit rate or sample rate: those are always 0. Every value is 0 (or false) until read.
class MIRETH_EXPORT Properties : public AudioProperties
{
public:
  explicit Properties(AudioProperties::ReadStyle style = AudioProperties::Average);
  ~Properties() override;

  int length() const override;
  int bitrate() const override;
  int sampleRate() const override;
  // The channels in use (those whose setting is not 255).
  int channels() const override;

  // The number of entries of the order list up to its end marker, markers not counted.
  unsigned short lengthInPatterns() const;
  bool stereo() const;
  unsigned short sampleCount() const;
  unsigned short patternCount() const;
  unsigned short flags() const;
  unsigned short trackerVersion() const;
  unsigned short fileFormatVersion() const;
  unsigned char globalVolume() const;
  unsigned char masterVolume() const;
  // The header byte at offset 50.
  unsigned char tempo() const;
  // The header byte at offset 49.
  unsigned char bpmSpeed() const;

  void setChannels(int channels);
  void setLengthInPatterns(unsigned short lengthInPatterns);
  void setStereo(bool stereo);
  void setSampleCount(unsigned short sampleCount);
  void setPatternCount(unsigned short patternCount);
  void setFlags(unsigned short flags);
  void setTrackerVersion(unsigned short trackerVersion);
  void setFileFormatVersion(unsigned short fileFormatVersion);
  void setGlobalVolume(unsigned char globalVolume);
  void setMasterVolume(unsigned char masterVolume);
  void setTempo(unsigned char tempo);
  void setBpmSpeed(unsigned char bpmSpeed);

private:
  class PropertiesPrivate;
  PropertiesPrivate *d;
};

} // namespace S3M
} // namespace Mireth

#endif

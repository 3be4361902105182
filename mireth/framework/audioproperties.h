#ifndef MIRETH_FRAMEWORK_AUDIOPROPERTIES_H
#define MIRETH_FRAMEWORK_AUDIOPROPERTIES_H

// The audio properties that every format reports: length, bit rate, sample rate and
// channel count.

#include "mireth/toolkit/mirethglobal.h"

namespace Mireth {

class MIRETH_EXPORT AudioProperties
{
public:
  // How much work a format may spend on exact values. Each format's properties class
  // says whether it uses the hint; most ignore it.
  enum ReadStyle {
    Fast = 0,
    Average = 1,
    Accurate = 2
  };

  virtual ~AudioProperties();

  // Length in seconds.
  virtual int length() const = 0;
  // Kilobits per second.
  virtual int bitrate() const = 0;
  // Samples per second.
  virtual int sampleRate() const = 0;
  virtual int channels() const = 0;

  // The length in whole seconds and in milliseconds. The base class gives 0; a format
  // whose properties know the length overrides both. These are the properties classes of
  // APE, ASF, FLAC, MP4, MPC, MPEG, Ogg::Opus, Ogg::Speex, TrueAudio, RIFF::AIFF,
  // RIFF::WAV, Vorbis and WavPack; the tracker modules (Mod, S3M, IT, XM) keep the 0.
  virtual int lengthInSeconds() const;
  virtual int lengthInMilliseconds() const;

  AudioProperties(const AudioProperties &) = delete;
  AudioProperties &operator=(const AudioProperties &) = delete;

protected:
  // The read style is not kept here; a properties class that uses it keeps its own.
  explicit AudioProperties(ReadStyle style);
};

} // namespace Mireth

#endif

#ifndef MIRETH_FRAMEWORK_SAMPLEMEASURES_P_H
#define MIRETH_FRAMEWORK_SAMPLEMEASURES_P_H

// The length and bit rate of a stream whose header gives its number of samples per
// channel and its sample rate (Monkey's Audio, Musepack, WavPack, TrueAudio).

#include "mireth/toolkit/numericutils_p.h"

namespace Mireth {

struct SampleMeasures
{
  int lengthInMilliseconds = 0;
  // Kilobits per second.
  int bitrate = 0;
};

// sampleFrames samples per channel at sampleRate held in streamLength bytes; both values
// 0 when either count is 0 (no length, and no division by it). Callers pass counts
// computed in 64 bits, so that no product of header fields wraps.
inline SampleMeasures measureSamples(unsigned long long sampleFrames, unsigned long long sampleRate,
                                     long streamLength)
{
  SampleMeasures measures;
  if(sampleFrames == 0 || sampleRate == 0)
    return measures;
  const double lengthDouble =
    static_cast<double>(sampleFrames) * 1000.0 / static_cast<double>(sampleRate);
  measures.lengthInMilliseconds = Numeric::roundToInt(lengthDouble);
  measures.bitrate = Numeric::roundToInt(static_cast<double>(streamLength) * 8.0 / lengthDouble);
  return measures;
}

} // namespace Mireth

#endif

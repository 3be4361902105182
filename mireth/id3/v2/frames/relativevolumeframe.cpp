/*
 * Holds an identification and a map of channels, each with a volume adjustment and a peak, and
 * converts them from and to the bytes of an RVA2 frame. Adjustments are stored as whole steps of
 * 1/512 dB, and the dB methods convert to and from that index. Setters and parseFields() add
 * channels to the map on first use, and renderFields() writes every channel found there.
 */
#include "mireth/id3/v2/frames/relativevolumeframe.h"

#include "mireth/id3/v2/frames/frametext_p.h"
#include "mireth/toolkit/map.h"
#include "mireth/toolkit/smallblocks.h"

#include <cmath>
#include <limits>

namespace Mireth {
namespace ID3v2 {

namespace {

// Steps of the volume adjustment per dB.
constexpr float stepsPerDecibel = 512.0f;

// Channel type (1), volume adjustment (2), bits representing peak (1).
constexpr unsigned channelHeaderSize = 4;

// adjustment in dB as 1/512 dB steps, truncated toward zero and clamped to 16 bits.
short adjustmentIndex(float adjustment)
{
  // 1.5 dB gives 768 steps, and 0.3 dB gives 153.6, cut to 153. 64 dB would be 32768 and is
  // clamped to 32767. NaN is tested first because it fails both comparisons, and converting NaN or
  // an out-of-range float to short is undefined.
  const float steps = adjustment * stepsPerDecibel;
  if(std::isnan(steps))
    return 0;
  if(steps <= static_cast<float>(std::numeric_limits<short>::min()))
    return std::numeric_limits<short>::min();
  if(steps >= static_cast<float>(std::numeric_limits<short>::max()))
    return std::numeric_limits<short>::max();
  return static_cast<short>(steps);
}

// What is stored per channel. The defaults let one value be set without the other: a channel given
// only a peak has an adjustment of 0.
struct ChannelData
{
  short volumeAdjustment = 0;
  RelativeVolumeFrame::PeakVolume peakVolume;
};

} // namespace

class RelativeVolumeFrame::RelativeVolumeFramePrivate
{
public:
  MIRETH_SMALL_BLOCKS

  String identification;
  Map<ChannelType, ChannelData> channels;
};

RelativeVolumeFrame::RelativeVolumeFrame() :
  Frame(ByteVector("RVA2")),
  d(std::make_unique<RelativeVolumeFramePrivate>())
{
}

RelativeVolumeFrame::RelativeVolumeFrame(const ByteVector &data) :
  Frame(data),
  d(std::make_unique<RelativeVolumeFramePrivate>())
{
  setData(data);
}

RelativeVolumeFrame::RelativeVolumeFrame(const ByteVector &data, Header *h) :
  Frame(h),
  d(std::make_unique<RelativeVolumeFramePrivate>())
{
  parseFields(fieldData(data));
}

RelativeVolumeFrame::~RelativeVolumeFrame() = default;

String RelativeVolumeFrame::toString() const
{
  return d->identification;
}

List<RelativeVolumeFrame::ChannelType> RelativeVolumeFrame::channels() const
{
  List<ChannelType> types;
  for(const auto &channel : d->channels)
    types.append(channel.first);
  return types;
}

// The frame has no current channel: this is a fixed answer and the setter ignores its argument. A
// channel is chosen through the type argument of the other methods.
RelativeVolumeFrame::ChannelType RelativeVolumeFrame::channelType() const
{
  return MasterVolume;
}

void RelativeVolumeFrame::setChannelType(ChannelType)
{
}

short RelativeVolumeFrame::volumeAdjustmentIndex(ChannelType type) const
{
  // Looked up with value(), since operator[] would add the channel and renderFields() would then
  // write it.
  return d->channels.value(type).volumeAdjustment;
}

void RelativeVolumeFrame::setVolumeAdjustmentIndex(short index, ChannelType type)
{
  d->channels[type].volumeAdjustment = index;
}

float RelativeVolumeFrame::volumeAdjustment(ChannelType type) const
{
  // Returns the stored step, not the number once set: 0.3 dB is kept as 153 and comes back as
  // about 0.2988.
  return static_cast<float>(volumeAdjustmentIndex(type)) / stepsPerDecibel;
}

void RelativeVolumeFrame::setVolumeAdjustment(float adjustment, ChannelType type)
{
  setVolumeAdjustmentIndex(adjustmentIndex(adjustment), type);
}

RelativeVolumeFrame::PeakVolume RelativeVolumeFrame::peakVolume(ChannelType type) const
{
  return d->channels.value(type).peakVolume;
}

void RelativeVolumeFrame::setPeakVolume(const PeakVolume &peak, ChannelType type)
{
  // The bit count and the peak bytes are stored as given. The caller must keep them in agreement,
  // with (bits + 7) / 8 bytes, because a reader finds the next channel by the bit count.
  d->channels[type].peakVolume = peak;
}

String RelativeVolumeFrame::identification() const
{
  return d->identification;
}

void RelativeVolumeFrame::setIdentification(const String &s)
{
  d->identification = s;
}

void RelativeVolumeFrame::parseFields(const ByteVector &data)
{
  const unsigned size = data.size();
  int start = 0;
  d->identification = readStringField(data, String::Latin1, &start);

  unsigned position = static_cast<unsigned>(start);
  // Each pass reads one channel, and fewer than four remaining bytes end the loop unread. The
  // subtraction is unsigned, so position must not pass size.
  while(size - position >= channelHeaderSize) {
    const auto type = static_cast<ChannelType>(static_cast<unsigned char>(data[position]));
    // A channel type that occurs twice in the data reuses its entry, so the last occurrence wins.
    ChannelData &channel = d->channels[type];
    channel.volumeAdjustment = data.toShort(position + 1, true);
    channel.peakVolume.bitsRepresentingPeak = static_cast<unsigned char>(data[position + 3]);
    position += channelHeaderSize;

    // Rounds the bits up to whole bytes: 16 bits take 2, 12 bits also 2, and 0 bits none. For 01
    // 04 00 10 7F FF the adjustment is 1024, which is 2 dB, and the peak is 7F FF.
    const unsigned peakBytes = (channel.peakVolume.bitsRepresentingPeak + 7u) / 8u;
    channel.peakVolume.peakVolume = data.mid(position, peakBytes);
    // Advances by the bytes actually taken, not by peakBytes, which keeps position inside the data
    // when the last peak is cut short.
    position += channel.peakVolume.peakVolume.size();
  }
}

ByteVector RelativeVolumeFrame::renderFields() const
{
  ByteVector data = FrameText::latin1Field(d->identification);
  // Channels are written in the order of the map, the same that channels() returns, which need not
  // be the order they were read in.
  for(const auto &channel : d->channels) {
    data.append(static_cast<char>(channel.first));
    data.append(ByteVector::fromShort(channel.second.volumeAdjustment));
    data.append(static_cast<char>(channel.second.peakVolume.bitsRepresentingPeak));
    data.append(channel.second.peakVolume.peakVolume);
  }
  return data;
}

} // namespace ID3v2
} // namespace Mireth

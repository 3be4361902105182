#ifndef MIRETH_ID3_V2_FRAMES_RELATIVEVOLUMEFRAME_H
#define MIRETH_ID3_V2_FRAMES_RELATIVEVOLUMEFRAME_H

#include "mireth/id3/v2/id3v2frame.h"
#include "mireth/toolkit/list.h"
#include "mireth/toolkit/mirethglobal.h"

#include <memory>

namespace Mireth {
namespace ID3v2 {

class FrameFactory;

// The relative volume adjustment frame RVA2 of ID3v2.4 (it has no 2.3 form). Its
// fields:
//
//   identification (Latin-1, zero byte)
//   · channels, each: channel type (1), volume adjustment (2, signed big-endian, in
//     1/512 dB), bits representing peak (1), peak volume ((bits + 7) / 8 bytes)
//
// Each channel type occurs at most once; the channels are written in ascending type
// order.
class MIRETH_EXPORT RelativeVolumeFrame : public Frame
{
  friend class FrameFactory;

public:
  // The channel a volume adjustment applies to. Other byte values are kept as read.
  enum ChannelType : unsigned char {
    Other = 0x00,
    MasterVolume = 0x01,
    FrontRight = 0x02,
    FrontLeft = 0x03,
    BackRight = 0x04,
    BackLeft = 0x05,
    FrontCentre = 0x06,
    BackCentre = 0x07,
    Subwoofer = 0x08
  };

  // The peak volume of a channel: the number of bits that represent it and the bytes
  // that hold them.
  struct PeakVolume
  {
    PeakVolume() : bitsRepresentingPeak(0) {}
    unsigned char bitsRepresentingPeak;
    ByteVector peakVolume;
  };

  // An empty RVA2 frame.
  RelativeVolumeFrame();
  // Parses raw frame bytes (header read as 2.4).
  explicit RelativeVolumeFrame(const ByteVector &data);

  ~RelativeVolumeFrame() override;

  // The identification.
  String toString() const override;

  // The channel types present, ascending.
  List<ChannelType> channels() const;

  // MasterVolume, always: a frame holds several channels.
  ChannelType channelType() const;
  // Does nothing: a frame holds several channels.
  void setChannelType(ChannelType t);

  // The adjustment as stored, in 1/512 dB; 0 for an absent channel.
  short volumeAdjustmentIndex(ChannelType type = MasterVolume) const;
  // Sets the adjustment in 1/512 dB, adding the channel when absent.
  void setVolumeAdjustmentIndex(short index, ChannelType type = MasterVolume);

  // The adjustment in dB; 0 for an absent channel.
  float volumeAdjustment(ChannelType type = MasterVolume) const;
  // Sets the adjustment in dB, adding the channel when absent. The value is stored in
  // 1/512 dB, truncated toward zero and clamped to what 16 bits hold (-64 dB to just
  // under +64 dB); NaN stores 0.
  void setVolumeAdjustment(float adjustment, ChannelType type = MasterVolume);

  // The peak volume; no bits and no bytes for an absent channel.
  PeakVolume peakVolume(ChannelType type = MasterVolume) const;
  // Sets the peak volume, adding the channel when absent. The bytes are written as
  // given.
  void setPeakVolume(const PeakVolume &peak, ChannelType type = MasterVolume);

  String identification() const;
  void setIdentification(const String &s);

protected:
  // The frame factory's form: adopts h and parses the field data of data.
  RelativeVolumeFrame(const ByteVector &data, Header *h);

  // Channels are read while at least four bytes remain; a later channel of the same
  // type replaces an earlier one, and a peak volume cut short by the end of the data
  // keeps the bytes present.
  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

private:
  class RelativeVolumeFramePrivate;
  std::unique_ptr<RelativeVolumeFramePrivate> d;
};

} // namespace ID3v2
} // namespace Mireth

#endif

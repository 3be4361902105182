#ifndef MIRETH_ID3_V2_FRAMES_EVENTTIMINGCODESFRAME_H
#define MIRETH_ID3_V2_FRAMES_EVENTTIMINGCODESFRAME_H

#include "mireth/id3/v2/id3v2frame.h"
#include "mireth/toolkit/list.h"
#include "mireth/toolkit/mirethglobal.h"

#include <memory>

namespace Mireth {
namespace ID3v2 {

class FrameFactory;

// The event timing codes frame ETCO: key events of the audio with their times. Its
// fields:
//
//   time stamp format (1) · events, 5 bytes each: event type (1), time (4, big-endian)
class MIRETH_EXPORT EventTimingCodesFrame : public Frame
{
  friend class FrameFactory;

public:
  // How the times are counted (as in the synchronised lyrics frame). Other byte values
  // are kept as read.
  enum TimestampFormat : unsigned char {
    UnknownFormat = 0,
    // Absolute time in MPEG frames.
    MpegFrames = 1,
    // Absolute time in milliseconds.
    Milliseconds = 2
  };

  // The event type codes of the ID3v2 ETCO frame. 0x17-0xDF and 0xF0-0xFC are reserved;
  // every byte value is kept as read.
  enum EventType : unsigned char {
    Padding = 0x00,
    EndOfInitialSilence = 0x01,
    IntroStart = 0x02,
    MainPartStart = 0x03,
    OutroStart = 0x04,
    OutroEnd = 0x05,
    VerseStart = 0x06,
    RefrainStart = 0x07,
    InterludeStart = 0x08,
    ThemeStart = 0x09,
    VariationStart = 0x0A,
    KeyChange = 0x0B,
    TimeChange = 0x0C,
    MomentaryUnwantedNoise = 0x0D,
    SustainedNoise = 0x0E,
    SustainedNoiseEnd = 0x0F,
    IntroEnd = 0x10,
    MainPartEnd = 0x11,
    VerseEnd = 0x12,
    RefrainEnd = 0x13,
    ThemeEnd = 0x14,
    Profanity = 0x15,
    ProfanityEnd = 0x16,
    // Synchronisation points of the application's own choosing.
    NotPredefinedSynch0 = 0xE0,
    NotPredefinedSynch1 = 0xE1,
    NotPredefinedSynch2 = 0xE2,
    NotPredefinedSynch3 = 0xE3,
    NotPredefinedSynch4 = 0xE4,
    NotPredefinedSynch5 = 0xE5,
    NotPredefinedSynch6 = 0xE6,
    NotPredefinedSynch7 = 0xE7,
    NotPredefinedSynch8 = 0xE8,
    NotPredefinedSynch9 = 0xE9,
    NotPredefinedSynchA = 0xEA,
    NotPredefinedSynchB = 0xEB,
    NotPredefinedSynchC = 0xEC,
    NotPredefinedSynchD = 0xED,
    NotPredefinedSynchE = 0xEE,
    NotPredefinedSynchF = 0xEF,
    // The audio ends and silence begins.
    AudioEnd = 0xFD,
    AudioFileEnds = 0xFE
  };

  // One event and its time.
  struct SynchedEvent
  {
    SynchedEvent(unsigned int ms = 0, EventType t = Padding) : time(ms), type(t) {}
    unsigned int time;
    EventType type;
  };

  typedef List<SynchedEvent> SynchedEventList;

  // An empty ETCO frame: milliseconds, no events.
  EventTimingCodesFrame();
  // Parses raw frame bytes (header read as 2.4).
  explicit EventTimingCodesFrame(const ByteVector &data);

  ~EventTimingCodesFrame() override;

  // Empty.
  String toString() const override;

  TimestampFormat timestampFormat() const;
  void setTimestampFormat(TimestampFormat f);

  SynchedEventList synchedEvents() const;
  void setSynchedEvents(const SynchedEventList &e);

protected:
  // The frame factory's form: adopts h and parses the field data of data.
  EventTimingCodesFrame(const ByteVector &data, Header *h);

  // Empty data changes nothing; a trailing partial event is ignored.
  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

private:
  class EventTimingCodesFramePrivate;
  std::unique_ptr<EventTimingCodesFramePrivate> d;
};

} // namespace ID3v2
} // namespace Mireth

#endif

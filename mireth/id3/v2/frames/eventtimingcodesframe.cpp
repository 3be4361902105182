/*
 * Stores a timestamp format and a list of timed events, and converts them from and to the bytes of
 * an ETCO frame: one format byte, then five bytes for each event. Parsing replaces the whole list,
 * and rendering writes it in the order it has.
 */
#include "mireth/id3/v2/frames/eventtimingcodesframe.h"
#include "mireth/toolkit/smallblocks.h"

namespace Mireth {
namespace ID3v2 {

namespace {

// Event type (1) and time (4).
constexpr unsigned eventSize = 5;

} // namespace

class EventTimingCodesFrame::EventTimingCodesFramePrivate
{
public:
  MIRETH_SMALL_BLOCKS

  TimestampFormat timestampFormat = Milliseconds;
  SynchedEventList synchedEvents;
};

EventTimingCodesFrame::EventTimingCodesFrame() :
  Frame(ByteVector("ETCO")),
  d(std::make_unique<EventTimingCodesFramePrivate>())
{
}

EventTimingCodesFrame::EventTimingCodesFrame(const ByteVector &data) :
  Frame(data),
  d(std::make_unique<EventTimingCodesFramePrivate>())
{
  setData(data);
}

EventTimingCodesFrame::EventTimingCodesFrame(const ByteVector &data, Header *h) :
  Frame(h),
  d(std::make_unique<EventTimingCodesFramePrivate>())
{
  parseFields(fieldData(data));
}

EventTimingCodesFrame::~EventTimingCodesFrame() = default;

String EventTimingCodesFrame::toString() const
{
  return String();
}

EventTimingCodesFrame::TimestampFormat EventTimingCodesFrame::timestampFormat() const
{
  return d->timestampFormat;
}

void EventTimingCodesFrame::setTimestampFormat(TimestampFormat f)
{
  d->timestampFormat = f;
}

EventTimingCodesFrame::SynchedEventList EventTimingCodesFrame::synchedEvents() const
{
  return d->synchedEvents;
}

void EventTimingCodesFrame::setSynchedEvents(const SynchedEventList &e)
{
  d->synchedEvents = e;
}

void EventTimingCodesFrame::parseFields(const ByteVector &data)
{
  // Empty data leaves the format and the events as they were.
  if(data.isEmpty())
    return;

  const unsigned size = data.size();
  d->timestampFormat = static_cast<TimestampFormat>(static_cast<unsigned char>(data[0]));
  // Data may be set again on a frame that already has events; without this the new ones would be
  // added to the old.
  d->synchedEvents.clear();
  // Stops at an incomplete event: of 13 bytes, events are read at 1 and 6, and the two bytes from
  // 11 on are ignored. offset never exceeds size, so the unsigned subtraction cannot wrap.
  for(unsigned offset = 1; size - offset >= eventSize; offset += eventSize) {
    const auto type = static_cast<EventType>(static_cast<unsigned char>(data[offset]));
    // The frame has the type before the time, but SynchedEvent takes the time first.
    d->synchedEvents.append(SynchedEvent(data.toUInt(offset + 1, true), type));
  }
}

ByteVector EventTimingCodesFrame::renderFields() const
{
  ByteVector data(1, static_cast<char>(d->timestampFormat));
  // Nothing is sorted here, so a caller who needs the events in order of time must supply them
  // that way. Two events give 11 bytes in all.
  for(const SynchedEvent &event : d->synchedEvents) {
    data.append(static_cast<char>(event.type));
    data.append(ByteVector::fromUInt(event.time));
  }
  return data;
}

} // namespace ID3v2
} // namespace Mireth

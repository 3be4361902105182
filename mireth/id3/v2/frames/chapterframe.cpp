/*
 * Holds one chapter and converts it from and to the bytes of a CHAP frame. Parsing takes the
 * element ID and four numbers off the front and gives the remainder to a FrameStore, together with
 * a copy of the tag header and the nesting depth; rendering writes the parts back in the same
 * order. The store holds the embedded frames, and the methods for adding, finding and removing
 * them forward to it.
 */
#include "mireth/id3/v2/frames/chapterframe.h"

#include "mireth/id3/v2/frames/elementid_p.h"
#include "mireth/id3/v2/frames/framesearch_p.h"
#include "mireth/id3/v2/id3v2framefactory.h"
#include "mireth/id3/v2/id3v2framestore_p.h"
#include "mireth/toolkit/smallblocks.h"

#include <cstdio>

namespace Mireth {
namespace ID3v2 {

namespace {

// Element ID and its zero byte (at least one byte), then four 4-byte numbers.
constexpr unsigned minimumFieldSize = 18;
constexpr unsigned numbersSize = 16;
constexpr unsigned noOffset = 0xFFFFFFFF;

String decimal(unsigned n)
{
  // The largest 32-bit number, 4294967295, needs 11 bytes with its terminating zero.
  char text[16];
  std::snprintf(text, sizeof(text), "%u", n);
  return String(text);
}

} // namespace

class ChapterFrame::ChapterFramePrivate
{
public:
  MIRETH_SMALL_BLOCKS

  ChapterFramePrivate(const ID3v2::Header *header, unsigned nesting) :
    nesting(nesting)
  {
    // A copy, so the frame does not depend on the caller's header staying alive. Null leaves the
    // default header in place.
    if(header)
      tagHeader = *header;
  }

  // The tag the frame was read from: its version and unsynchronisation apply to the
  // embedded frames.
  ID3v2::Header tagHeader;
  // How deep this frame lies in chapter frames (1: a frame of the tag).
  unsigned nesting;
  ByteVector elementID;
  unsigned startTime = 0;
  unsigned endTime = 0;
  unsigned startOffset = 0;
  unsigned endOffset = 0;
  FrameStore embeddedFrames;
};

ChapterFrame::ChapterFrame(const ID3v2::Header *tagHeader, const ByteVector &data) :
  Frame(data),
  d(std::make_unique<ChapterFramePrivate>(tagHeader, 1))
{
  setData(data);
}

ChapterFrame::ChapterFrame(const ByteVector &elementID, unsigned startTime, unsigned endTime,
                           unsigned startOffset, unsigned endOffset,
                           const FrameList &embeddedFrames) :
  Frame(ByteVector("CHAP")),
  d(std::make_unique<ChapterFramePrivate>(nullptr, 1))
{
  // Goes through the setter so that a trailing zero byte is dropped; renderFields() adds its own.
  setElementID(elementID);
  d->startTime = startTime;
  d->endTime = endTime;
  d->startOffset = startOffset;
  d->endOffset = endOffset;
  // The caller's list still holds these pointers afterwards, but the chapter now owns the frames,
  // so the caller must not delete them.
  for(Frame *frame : embeddedFrames)
    addEmbeddedFrame(frame);
}

ChapterFrame::ChapterFrame(const ID3v2::Header *tagHeader, const ByteVector &data,
                           Frame::Header *h) :
  ChapterFrame(tagHeader, data, h, 1)
{
}

ChapterFrame::ChapterFrame(const ID3v2::Header *tagHeader, const ByteVector &data,
                           Frame::Header *h, unsigned nesting) :
  Frame(h),
  d(std::make_unique<ChapterFramePrivate>(tagHeader, nesting))
{
  // The tag header and the nesting depth are already in d, where parseFields() looks for them when
  // it reads the embedded frames.
  parseFields(fieldData(data));
}

ChapterFrame::~ChapterFrame() = default;

ByteVector ChapterFrame::elementID() const
{
  return d->elementID;
}

void ChapterFrame::setElementID(const ByteVector &id)
{
  d->elementID = ElementID::stripped(id);
}

unsigned ChapterFrame::startTime() const
{
  return d->startTime;
}

unsigned ChapterFrame::endTime() const
{
  return d->endTime;
}

unsigned ChapterFrame::startOffset() const
{
  return d->startOffset;
}

unsigned ChapterFrame::endOffset() const
{
  return d->endOffset;
}

void ChapterFrame::setStartTime(const unsigned &time)
{
  d->startTime = time;
}

void ChapterFrame::setEndTime(const unsigned &time)
{
  d->endTime = time;
}

void ChapterFrame::setStartOffset(const unsigned &offset)
{
  d->startOffset = offset;
}

void ChapterFrame::setEndOffset(const unsigned &offset)
{
  d->endOffset = offset;
}

const FrameListMap &ChapterFrame::embeddedFrameListMap() const
{
  return d->embeddedFrames.map();
}

// Returns a reference, not a copy: adding or removing frames can change the list while a caller
// walks through it, so copy it before removing frames in a loop.
const FrameList &ChapterFrame::embeddedFrameList() const
{
  return d->embeddedFrames.list();
}

const FrameList &ChapterFrame::embeddedFrameList(const ByteVector &frameID) const
{
  return d->embeddedFrames.list(frameID);
}

void ChapterFrame::addEmbeddedFrame(Frame *frame)
{
  d->embeddedFrames.add(frame);
}

void ChapterFrame::removeEmbeddedFrame(Frame *frame, bool del)
{
  d->embeddedFrames.remove(frame, del);
}

void ChapterFrame::removeEmbeddedFrames(const ByteVector &id)
{
  d->embeddedFrames.removeAll(id);
}

String ChapterFrame::toString() const
{
  String s = String(d->elementID, String::Latin1) + ": start time: " + decimal(d->startTime) +
             ", end time: " + decimal(d->endTime);
  // Zero is a real offset and is printed; only the value that stands for "none given" is left out.
  if(d->startOffset != noOffset)
    s += ", start offset: " + decimal(d->startOffset);
  if(d->endOffset != noOffset)
    s += ", end offset: " + decimal(d->endOffset);
  return s + d->embeddedFrames.subFrameText();
}

PropertyMap ChapterFrame::asProperties() const
{
  PropertyMap map;
  // A chapter "ch1" is reported as "CHAP/ch1"; its times, offsets and embedded frames do not
  // appear in the map.
  map.unsupportedData().append(String(frameID(), String::Latin1) + "/" +
                               String(d->elementID, String::Latin1));
  return map;
}

ChapterFrame *ChapterFrame::findByElementID(const Tag *tag, const ByteVector &elementID)
{
  // The comparison is exact and elementID is not stripped first: a chapter set up with "ch1" plus
  // a zero byte is stored as "ch1" and is found by "ch1" alone.
  return FrameSearch::first<ChapterFrame>(
    tag, "CHAP", [&](const ChapterFrame &f) { return f.elementID() == elementID; });
}

void ChapterFrame::parseFields(const ByteVector &data)
{
  if(data.size() < minimumFieldSize)
    return;

  unsigned position = 0;
  // Kept in a local variable until the numbers are known to fit, so that data rejected below
  // leaves the old element ID untouched.
  const ByteVector id = ElementID::read(data, &position);
  // Needed besides the first size test: 18 bytes with the ID "ab" put position at 3, and the 15
  // bytes left cannot hold the numbers. The subtraction cannot wrap, as position never passes the
  // end of data.
  if(data.size() - position < numbersSize)
    return;

  d->elementID = id;
  // True selects big-endian order: the bytes 00 00 03 E8 give 1000 ms.
  d->startTime = data.toUInt(position, true);
  d->endTime = data.toUInt(position + 4, true);
  d->startOffset = data.toUInt(position + 8, true);
  d->endOffset = data.toUInt(position + 12, true);
  position += numbersSize;

  // Embedded frames start right after the numbers, at byte 20 for the ID "ch1" (4 + 16). The
  // nesting depth goes along so that the limit on nested chapters can be applied.
  d->embeddedFrames.read(FrameFactory::instance(), data.mid(position), d->tagHeader,
                         d->nesting);
}

ByteVector ChapterFrame::renderFields() const
{
  // The order here must match the one parseFields() reads.
  ByteVector data = ElementID::render(d->elementID);
  data.append(ByteVector::fromUInt(d->startTime));
  data.append(ByteVector::fromUInt(d->endTime));
  data.append(ByteVector::fromUInt(d->startOffset));
  data.append(ByteVector::fromUInt(d->endOffset));

  // Fields that do not fit a frame are not written at all.
  if(!FrameStore::render(d->embeddedFrames.list(), header()->version(), maxSynchSafeSize,
                         data))
    return ByteVector();
  return data;
}

} // namespace ID3v2
} // namespace Mireth

/*
 * Models a CTOC frame: an element ID, two flags, a list of child IDs and a store of embedded
 * frames. Parsing walks one position through the data, from the element ID to the children, and
 * hands the remaining bytes to the frame store together with the tag header and nesting depth kept
 * in the private object. Rendering writes the same order back and gives up the whole result when
 * the embedded frames do not fit. Child IDs are plain byte strings here; nothing checks that a
 * frame with such an ID exists.
 */
#include "mireth/id3/v2/frames/tableofcontentsframe.h"

#include "mireth/id3/v2/frames/elementid_p.h"
#include "mireth/id3/v2/frames/framesearch_p.h"
#include "mireth/id3/v2/id3v2framefactory.h"
#include "mireth/id3/v2/id3v2framestore_p.h"
#include "mireth/toolkit/smallblocks.h"

#include <algorithm>

namespace Mireth {
namespace ID3v2 {

namespace {

// Element ID and its zero byte, flags, entry count, and room for one child.
constexpr unsigned minimumFieldSize = 6;

// The entry count is one byte.
constexpr unsigned maxWrittenChildren = 255;

constexpr unsigned char topLevelFlag = 0x02;
constexpr unsigned char orderedFlag = 0x01;

// Builds a new list in the same order, duplicates included. IDs are held without their closing
// zero byte because that byte belongs to the written form.
ByteVectorList strippedElements(const ByteVectorList &elements)
{
  ByteVectorList result;
  for(const ByteVector &element : elements)
    result.append(ElementID::stripped(element));
  return result;
}

} // namespace

class TableOfContentsFrame::TableOfContentsFramePrivate
{
public:
  MIRETH_SMALL_BLOCKS

  TableOfContentsFramePrivate(const ID3v2::Header *header, unsigned nesting) :
    nesting(nesting)
  {
    // Copied, not pointed to, so the caller's header need not outlive the frame. With a null
    // pointer tagHeader keeps its default state.
    if(header)
      tagHeader = *header;
  }

  // The tag the frame was read from: its version and unsynchronisation apply to the
  // embedded frames.
  ID3v2::Header tagHeader;
  // How deep this frame lies in chapter frames (1: a frame of the tag).
  unsigned nesting;
  ByteVector elementID;
  bool isTopLevel = false;
  bool isOrdered = false;
  ByteVectorList childElements;
  FrameStore embeddedFrames;
};

TableOfContentsFrame::TableOfContentsFrame(const ID3v2::Header *tagHeader,
                                           const ByteVector &data) :
  Frame(data),
  d(std::make_unique<TableOfContentsFramePrivate>(tagHeader, 1))
{
  // The tag header and the nesting must be in d before this call, since the embedded frames are
  // parsed with them.
  setData(data);
}

TableOfContentsFrame::TableOfContentsFrame(const ByteVector &elementID,
                                           const ByteVectorList &children,
                                           const FrameList &embeddedFrames) :
  Frame(ByteVector("CTOC")),
  d(std::make_unique<TableOfContentsFramePrivate>(nullptr, 1))
{
  setElementID(elementID);
  // Assigned directly, without the stripping that setChildElements() does.
  d->childElements = children;
  for(Frame *frame : embeddedFrames)
    addEmbeddedFrame(frame);
}

TableOfContentsFrame::TableOfContentsFrame(const ID3v2::Header *tagHeader,
                                           const ByteVector &data, Frame::Header *h) :
  TableOfContentsFrame(tagHeader, data, h, 1)
{
}

TableOfContentsFrame::TableOfContentsFrame(const ID3v2::Header *tagHeader,
                                           const ByteVector &data, Frame::Header *h,
                                           unsigned nesting) :
  Frame(h),
  d(std::make_unique<TableOfContentsFramePrivate>(tagHeader, nesting))
{
  // Runs after d is built with the given nesting, which parseFields() passes on when it reads the
  // embedded frames.
  parseFields(fieldData(data));
}

TableOfContentsFrame::~TableOfContentsFrame() = default;

ByteVector TableOfContentsFrame::elementID() const
{
  return d->elementID;
}

void TableOfContentsFrame::setElementID(const ByteVector &id)
{
  d->elementID = ElementID::stripped(id);
}

bool TableOfContentsFrame::isTopLevel() const
{
  return d->isTopLevel;
}

void TableOfContentsFrame::setIsTopLevel(const bool &topLevel)
{
  d->isTopLevel = topLevel;
}

bool TableOfContentsFrame::isOrdered() const
{
  return d->isOrdered;
}

void TableOfContentsFrame::setIsOrdered(const bool &ordered)
{
  d->isOrdered = ordered;
}

unsigned TableOfContentsFrame::entryCount() const
{
  return d->childElements.size();
}

ByteVectorList TableOfContentsFrame::childElements() const
{
  return d->childElements;
}

void TableOfContentsFrame::setChildElements(const ByteVectorList &l)
{
  d->childElements = strippedElements(l);
}

void TableOfContentsFrame::addChildElement(const ByteVector &id)
{
  d->childElements.append(id);
  // The whole list is stripped, not just the new ID, so children that the constructor stored as
  // given are affected here too.
  d->childElements = strippedElements(d->childElements);
}

void TableOfContentsFrame::removeChildElement(const ByteVector &id)
{
  // The ID is compared as passed, with no zero byte dropped first. An absent ID gives end(), which
  // must not reach erase().
  auto it = d->childElements.find(id);
  if(it != d->childElements.end())
    d->childElements.erase(it);
}

const FrameListMap &TableOfContentsFrame::embeddedFrameListMap() const
{
  // A reference into this frame's own store, not a copy: it must not be used once the frame is
  // destroyed.
  return d->embeddedFrames.map();
}

const FrameList &TableOfContentsFrame::embeddedFrameList() const
{
  return d->embeddedFrames.list();
}

const FrameList &TableOfContentsFrame::embeddedFrameList(const ByteVector &frameID) const
{
  return d->embeddedFrames.list(frameID);
}

void TableOfContentsFrame::addEmbeddedFrame(Frame *frame)
{
  d->embeddedFrames.add(frame);
}

void TableOfContentsFrame::removeEmbeddedFrame(Frame *frame, bool del)
{
  // With del false the frame is not deleted, and the caller has to take care of it.
  d->embeddedFrames.remove(frame, del);
}

void TableOfContentsFrame::removeEmbeddedFrames(const ByteVector &id)
{
  d->embeddedFrames.removeAll(id);
}

String TableOfContentsFrame::toString() const
{
  // A top-level, unordered table "toc" with two children gives "toc: top level: true, ordered:
  // false, chapters: [ c1, c2 ]", followed by the text for the embedded frames.
  String s = String(d->elementID, String::Latin1) +
             ": top level: " + (d->isTopLevel ? "true" : "false") +
             ", ordered: " + (d->isOrdered ? "true" : "false");
  if(!d->childElements.isEmpty())
    s += ", chapters: [ " +
         String(d->childElements.toByteVector(", "), String::Latin1) + " ]";
  return s + d->embeddedFrames.subFrameText();
}

PropertyMap TableOfContentsFrame::asProperties() const
{
  PropertyMap map;
  map.unsupportedData().append(String(frameID(), String::Latin1) + "/" +
                               String(d->elementID, String::Latin1));
  return map;
}

TableOfContentsFrame *TableOfContentsFrame::findByElementID(const Tag *tag,
                                                            const ByteVector &elementID)
{
  return FrameSearch::first<TableOfContentsFrame>(
    tag, "CTOC", [&](const TableOfContentsFrame &f) { return f.elementID() == elementID; });
}

TableOfContentsFrame *TableOfContentsFrame::findTopLevel(const Tag *tag)
{
  return FrameSearch::first<TableOfContentsFrame>(
    tag, "CTOC", [](const TableOfContentsFrame &f) { return f.isTopLevel(); });
}

void TableOfContentsFrame::parseFields(const ByteVector &data)
{
  if(data.size() < minimumFieldSize)
    return;

  // Example: "toc" 00, 03, 02, "c1" 00, "c2" 00. The ID ends at position 4, the flags 03 set both
  // booleans, the count at 5 is 2, the children take 6 to 11, and embedded frames start at 12.
  unsigned position = 0;
  d->elementID = ElementID::read(data, &position);

  // Flags and entry count read as 0 where the data has ended.
  const unsigned char flags = position < data.size() ? data.at(position) : 0;
  d->isTopLevel = (flags & topLevelFlag) != 0;
  d->isOrdered = (flags & orderedFlag) != 0;
  // Capped at the data size, so that position never points past the end for the checks and reads
  // that follow.
  position = std::min(position + 1, data.size());
  // The cast keeps counts above 127 positive where char is signed: C8 is 200 children, not -56
  // turned into a huge unsigned number.
  const unsigned entryCount =
    position < data.size() ? static_cast<unsigned char>(data.at(position)) : 0;
  position = std::min(position + 1, data.size());

  // At most 255 children; one without its zero byte reads as empty and takes no bytes.
  for(unsigned i = 0; i < entryCount; ++i)
    d->childElements.append(ElementID::read(data, &position));

  // Whatever follows the children is taken as embedded frames, so a wrong position after the child
  // list would misread them all.
  d->embeddedFrames.read(FrameFactory::instance(), data.mid(position), d->tagHeader,
                         d->nesting);
}

ByteVector TableOfContentsFrame::renderFields() const
{
  // The entry count is one byte: only the first 255 children are written, so that the
  // count always matches the children that follow it.
  const unsigned written = std::min(d->childElements.size(), maxWrittenChildren);

  ByteVector data = ElementID::render(d->elementID);
  // Only these two bits are kept by the frame; other flag bits that were set in parsed data are
  // written as 0.
  data.append(static_cast<char>((d->isTopLevel ? topLevelFlag : 0) |
                                (d->isOrdered ? orderedFlag : 0)));
  data.append(static_cast<char>(written));

  unsigned index = 0;
  for(const ByteVector &child : d->childElements) {
    // With 300 children written is 255: indexes 0 to 254 are appended and the loop stops at the
    // next one. With fewer children the list ends first.
    if(index++ == written)
      break;
    data.append(ElementID::render(child));
  }

  // Fields that do not fit a frame are not written at all.
  if(!FrameStore::render(d->embeddedFrames.list(), header()->version(), maxSynchSafeSize,
                         data))
    return ByteVector();
  return data;
}

} // namespace ID3v2
} // namespace Mireth

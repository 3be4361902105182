#ifndef MIRETH_ID3_V2_FRAMES_TABLEOFCONTENTSFRAME_H
#define MIRETH_ID3_V2_FRAMES_TABLEOFCONTENTSFRAME_H

#include "mireth/id3/v2/id3v2frame.h"
#include "mireth/id3/v2/id3v2tag.h"
#include "mireth/toolkit/bytevectorlist.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/propertymap.h"

#include <memory>

namespace Mireth {
namespace ID3v2 {

class FrameFactory;

// The table-of-contents frame CTOC: a list of the element IDs of chapters (CHAP) or of
// further tables of contents, with frames of its own (a title in TIT2, ...). Its
// fields:
//
//   element ID (Latin-1, zero byte) · flags (1: bit 1 top level, bit 0 ordered) ·
//   entry count (1) · child element IDs (Latin-1, zero byte each) · embedded frames
//
// The entry count is one byte, so at most 255 children are written: children beyond
// the 255th stay in the frame but are not written. Embedded frames and their nesting
// limit are as for ChapterFrame.
class MIRETH_EXPORT TableOfContentsFrame : public Frame
{
  friend class FrameFactory;

public:
  // Parses raw frame bytes (header read as 2.4). The embedded frames are read as in
  // the tag of tagHeader (version, unsynchronisation), as 2.4 when it is null; the
  // frame keeps a copy of tagHeader for later calls of setData().
  TableOfContentsFrame(const ID3v2::Header *tagHeader, const ByteVector &data);

  // A new CTOC frame; one zero byte at the end of elementID is dropped, children are
  // stored as given. The frame takes over the embedded frames.
  TableOfContentsFrame(const ByteVector &elementID,
                       const ByteVectorList &children = ByteVectorList(),
                       const FrameList &embeddedFrames = FrameList());

  ~TableOfContentsFrame() override;

  ByteVector elementID() const;
  // Drops one zero byte at the end of id.
  void setElementID(const ByteVector &id);

  bool isTopLevel() const;
  void setIsTopLevel(const bool &topLevel);
  bool isOrdered() const;
  void setIsOrdered(const bool &ordered);

  // The number of child elements (which may exceed the 255 that are written).
  unsigned entryCount() const;
  ByteVectorList childElements() const;
  // Stores the list, one zero byte dropped at the end of each element.
  void setChildElements(const ByteVectorList &l);
  // Appends id (one zero byte at its end dropped).
  void addChildElement(const ByteVector &id);
  // Removes the first child equal to id.
  void removeChildElement(const ByteVector &id);

  // The embedded frames, grouped by frame ID, all of them, or those with one ID.
  const FrameListMap &embeddedFrameListMap() const;
  const FrameList &embeddedFrameList() const;
  const FrameList &embeddedFrameList(const ByteVector &frameID) const;

  // Appends frame; the frame takes it over.
  void addEmbeddedFrame(Frame *frame);
  // Takes frame out, deleting it when del is true; a frame that is not embedded here
  // changes nothing.
  void removeEmbeddedFrame(Frame *frame, bool del = true);
  // Removes and deletes the embedded frames with that frame ID.
  void removeEmbeddedFrames(const ByteVector &id);

  // "<element ID>: top level: <true|false>, ordered: <true|false>", then the children
  // and the IDs of the embedded frames.
  String toString() const override;

  // An empty map whose unsupported data is "CTOC/" + the element ID.
  PropertyMap asProperties() const;

  // The first CTOC frame of tag with that element ID, or null.
  static TableOfContentsFrame *findByElementID(const Tag *tag, const ByteVector &elementID);
  // The first CTOC frame of tag flagged top level, or null.
  static TableOfContentsFrame *findTopLevel(const Tag *tag);

protected:
  // The frame factory's form: adopts h and parses the field data of data; the embedded
  // frames are read as in the tag of tagHeader (2.4 when it is null).
  TableOfContentsFrame(const ID3v2::Header *tagHeader, const ByteVector &data,
                       Frame::Header *h);

  // Data of fewer than 6 bytes changes nothing. Children are appended to those the
  // frame has; a child without its zero byte reads as empty.
  void parseFields(const ByteVector &data) override;
  // The embedded frames are written as the tag writes its frames, in this frame's
  // version; frames the tag would leave out are left out.
  ByteVector renderFields() const override;

private:
  // The frame factory's form for a table nested in nesting - 1 others.
  TableOfContentsFrame(const ID3v2::Header *tagHeader, const ByteVector &data,
                       Frame::Header *h, unsigned nesting);

  class TableOfContentsFramePrivate;
  std::unique_ptr<TableOfContentsFramePrivate> d;
};

} // namespace ID3v2
} // namespace Mireth

#endif

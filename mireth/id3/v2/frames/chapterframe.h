#ifndef MIRETH_ID3_V2_FRAMES_CHAPTERFRAME_H
#define MIRETH_ID3_V2_FRAMES_CHAPTERFRAME_H

#include "mireth/id3/v2/id3v2frame.h"
#include "mireth/id3/v2/id3v2tag.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/propertymap.h"

#include <memory>

namespace Mireth {
namespace ID3v2 {

class FrameFactory;

// The chapter frame CHAP: one chapter of the audio, with its own frames (a title in
// TIT2, a picture, a link, ...). Its fields (numbers big-endian):
//
//   element ID (Latin-1, zero byte) · start time (4, ms) · end time (4, ms) ·
//   start offset (4, bytes) · end offset (4, bytes) · embedded frames (the rest)
//
// An offset of 0xFFFFFFFF means that none is given. The element ID is what a table of
// contents (CTOC) lists. Embedded frames are complete frames in the tag's version; the
// chapter owns them. Chapter and table-of-contents frames nest at most four deep: a
// CHAP or CTOC frame embedded below that depth is kept as an UnknownFrame.
class MIRETH_EXPORT ChapterFrame : public Frame
{
  friend class FrameFactory;

public:
  // Parses raw frame bytes (header read as 2.4). The embedded frames are read as in
  // the tag of tagHeader (version, unsynchronisation), as 2.4 when it is null; the
  // frame keeps a copy of tagHeader for later calls of setData().
  ChapterFrame(const ID3v2::Header *tagHeader, const ByteVector &data);

  // A new CHAP frame; one zero byte at the end of elementID is dropped. The chapter
  // takes over the embedded frames.
  ChapterFrame(const ByteVector &elementID, unsigned startTime, unsigned endTime,
               unsigned startOffset, unsigned endOffset,
               const FrameList &embeddedFrames = FrameList());

  ~ChapterFrame() override;

  ByteVector elementID() const;
  // Drops one zero byte at the end of id.
  void setElementID(const ByteVector &id);

  // Times in milliseconds.
  unsigned startTime() const;
  unsigned endTime() const;
  // Byte offsets; 0xFFFFFFFF when none is given.
  unsigned startOffset() const;
  unsigned endOffset() const;

  void setStartTime(const unsigned &time);
  void setEndTime(const unsigned &time);
  void setStartOffset(const unsigned &offset);
  void setEndOffset(const unsigned &offset);

  // The embedded frames, grouped by frame ID, all of them, or those with one ID.
  const FrameListMap &embeddedFrameListMap() const;
  const FrameList &embeddedFrameList() const;
  const FrameList &embeddedFrameList(const ByteVector &frameID) const;

  // Appends frame; the chapter takes it over.
  void addEmbeddedFrame(Frame *frame);
  // Takes frame out, deleting it when del is true; a frame that is not embedded here
  // changes nothing.
  void removeEmbeddedFrame(Frame *frame, bool del = true);
  // Removes and deletes the embedded frames with that frame ID.
  void removeEmbeddedFrames(const ByteVector &id);

  // "<element ID>: start time: <ms>, end time: <ms>", then the offsets that are given
  // and the IDs of the embedded frames.
  String toString() const override;

  // An empty map whose unsupported data is "CHAP/" + the element ID.
  PropertyMap asProperties() const;

  // The first CHAP frame of tag with that element ID, or null.
  static ChapterFrame *findByElementID(const Tag *tag, const ByteVector &elementID);

protected:
  // The frame factory's form: adopts h and parses the field data of data; the embedded
  // frames are read in the version of tagHeader (2.4 when it is null).
  ChapterFrame(const ID3v2::Header *tagHeader, const ByteVector &data, Frame::Header *h);

  // Data of fewer than 18 bytes, or too short for the four numbers after the element
  // ID, changes nothing.
  void parseFields(const ByteVector &data) override;
  // The embedded frames are written as the tag writes its frames, in this frame's
  // version; frames the tag would leave out are left out.
  ByteVector renderFields() const override;

private:
  // The frame factory's form for a chapter nested in nesting - 1 others.
  ChapterFrame(const ID3v2::Header *tagHeader, const ByteVector &data, Frame::Header *h,
               unsigned nesting);

  class ChapterFramePrivate;
  std::unique_ptr<ChapterFramePrivate> d;
};

} // namespace ID3v2
} // namespace Mireth

#endif

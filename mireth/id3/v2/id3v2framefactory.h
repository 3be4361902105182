#ifndef MIRETH_ID3_V2_ID3V2FRAMEFACTORY_H
#define MIRETH_ID3_V2_ID3V2FRAMEFACTORY_H

#include "mireth/id3/v2/id3v2frame.h"
#include "mireth/id3/v2/id3v2header.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/string.h"

#include <memory>

namespace Mireth {
namespace ID3v2 {

class Tag;
class FrameStore;

// Turns the bytes of one frame, as found in a tag, into an object of the frame class
// for its ID. On the way it rejects frames that cannot be valid, undoes the
// unsynchronisation of 2.4 frames, converts the frame IDs of versions 2.2 and 2.3 to
// those of 2.4, marks frames that 2.4 has no form for so that they are dropped when
// the tag is written, and normalises the genre references of TCON frames. After a 2.2
// or 2.3 tag has been read, rebuildAggregateFrames() folds the separate date, time and
// people frames of those versions into their 2.4 forms.
//
// One factory serves the whole process (instance()). An application can derive its own
// (for example to convert further frame IDs in updateFrame()) and pass it to the tags
// and files it opens.
class MIRETH_EXPORT FrameFactory
{
public:
  FrameFactory(const FrameFactory &) = delete;
  FrameFactory &operator=(const FrameFactory &) = delete;

  // The process-wide factory.
  static FrameFactory *instance();

  // A new frame (owned by the caller) from data, which begins with the frame header
  // and may run on to the end of the tag; frames are read in the version of tagHeader
  // (2.4 when it is null). Null when data does not hold a valid frame: an ID that is
  // not made of the characters A-Z and 0-9 or has the wrong length for the version, a
  // frame size of 0 (of 4 or less with a data length indicator), or one larger than
  // data. Frames that cannot be interpreted (unknown IDs, encrypted frames, IDs
  // without a 2.4 form) become UnknownFrame objects that keep their bytes.
  Frame *createFrame(const ByteVector &data, const Header *tagHeader) const;
  Frame *createFrame(const ByteVector &data, Header *tagHeader) const;
  // As above for a tag of the given major version.
  Frame *createFrame(const ByteVector &data, unsigned version) const;
  // Version 2.4 when synchSafeInts is true, 2.3 when false.
  Frame *createFrame(const ByteVector &data, bool synchSafeInts) const;

  // For a tag of version 2.3 or lower that has been read: a single TDRC frame holding
  // a year (from TYER) is completed with the day and month of the TDAT frame and the
  // time of the TIME frame, giving YYYY-MM-DDTHH:MM. The people of a TIPL frame read
  // from IPLS whose roles are instruments rather than the involved-people roles of
  // 2.4 are moved into a TMCL frame.
  void rebuildAggregateFrames(Tag *tag) const;

  // The encoding given to the frames created from data once setDefaultTextEncoding()
  // has been called (text, TXXX, COMM, APIC, PIC, GEOB, WXXX, USLT, SYLT and OWNE
  // frames); before that, frames keep the encoding they were read with. The tag's
  // setters also create their frames with it. Initially Latin1.
  String::Type defaultTextEncoding() const;
  // Stores the encoding and from then on applies it to frames created from data.
  void setDefaultTextEncoding(String::Type encoding);

protected:
  FrameFactory();
  virtual ~FrameFactory();

  // Converts the frame ID of header (read in header->version()) to its 2.4 form in
  // place. Returns false for a frame that has no 2.4 form: such a frame is kept as an
  // UnknownFrame and dropped when the tag is written.
  virtual bool updateFrame(Frame::Header *header) const;

private:
  friend class FrameStore;

  // createFrame() for a frame inside nesting chapter or table-of-contents frames.
  Frame *createFrame(const ByteVector &data, const Header *tagHeader,
                     unsigned nesting) const;

  class FrameFactoryPrivate;
  std::unique_ptr<FrameFactoryPrivate> d;

  static FrameFactory factory;
};

} // namespace ID3v2
} // namespace Mireth

#endif

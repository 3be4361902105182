#ifndef MIRETH_ID3_V2_ID3V2FRAMESTORE_P_H
#define MIRETH_ID3_V2_ID3V2FRAMESTORE_P_H

// The frames of a tag or of a chapter frame (CHAP, CTOC): owned, in order, and grouped
// by frame ID; read from a run of frames and rendered back as a tag writes them.

#include "mireth/id3/v2/id3v2tag.h"
#include "mireth/toolkit/smallblocks_p.h"

#include <vector>

namespace Mireth {

class File;

namespace ID3v2 {

class FrameFactory;

// Chapter and table-of-contents frames may hold each other; they nest at most this
// deep. Counted from the tag: a chapter frame of the tag has nesting 1.
constexpr unsigned maxChapterNesting = 4;

// The largest tag size that a synch-safe size field holds (28 bits).
constexpr unsigned maxSynchSafeSize = (1u << 28) - 1;

class FrameStore
{
public:
  FrameStore();
  ~FrameStore();

  FrameStore(const FrameStore &) = delete;
  FrameStore &operator=(const FrameStore &) = delete;

  const FrameList &list() const { return frames; }
  // The frames grouped by ID. From the first call on, the map stays complete.
  const FrameListMap &map() const;
  // The frames with that ID; an absent ID gets an empty entry.
  const FrameList &list(const ByteVector &id) const;
  // The number of frames with that ID, and in *only the frame when there is just one:
  // what list(id) holds, found without grouping the frames (the ID still gets its
  // entry in map(), as list(id) would give it).
  unsigned count(const ByteVector &id, Frame **only) const;

  // Appends frame and takes it over.
  void add(Frame *frame);
  // Takes frame out, deleting it when del; a frame that is not held changes nothing.
  void remove(Frame *frame, bool del);
  // Removes and deletes the frames with that ID.
  void removeAll(const ByteVector &id);

  // Appends the frames of data, a run of frames in the version of tagHeader, created
  // by factory inside nesting chapter frames. Reading stops where data has no room for
  // a further frame header, at a zero byte where a frame should begin (padding), and
  // at the first frame the factory rejects. Returns the offset in data where reading
  // stopped (data.size() or more when the frames went to the end).
  unsigned long read(const FrameFactory *factory, const ByteVector &data, const Header &tagHeader,
                     unsigned nesting);

  // Appends the APIC frame that begins with frameStart (its header and the first bytes
  // of its content, which lies in file from contentOffset on) as factory makes it, its
  // picture data left in the file until it is needed. False, and nothing appended, when
  // frameStart does not hold the fields before the picture.
  bool addDeferredPicture(const FrameFactory *factory, const ByteVector &frameStart,
                          unsigned version, File *file, long contentOffset);

  // Appends to out the frames as a tag of version writes them, each frame's header set
  // to that version first. Left out are frames without an ID of four characters,
  // frames marked for discarding when the tag is altered, and frames that render to no
  // more than a frame header. Returns false when out would grow beyond limit bytes
  // (out then holds the frames up to there).
  static bool render(const FrameList &frames, unsigned version, unsigned limit,
                     ByteVector &out);

  // ", sub-frames: [ <ID>, <ID> ]" for the text form of chapter frames; empty without
  // frames.
  String subFrameText() const;

private:
  // Reading a tag's frames and properties needs no grouping by ID, so frames are
  // grouped only when a group is asked for. byID holds, at any time, every frame of
  // each ID it has an entry for (an entry, once handed out, stays up to date); the
  // frames of other IDs wait in ungrouped with the IDs they had when they were added,
  // and the IDs looked up name (empty) entries that map() must show.
  void groupByID() const;

  FrameList frames;
  mutable FrameListMap byID;
  // A frame and FrameRules::idCode() of its ID when it was added (frame IDs have four
  // bytes at most, so the code tells the ID).
  struct UngroupedFrame
  {
    Frame *frame;
    unsigned long long code;
  };
  mutable std::vector<UngroupedFrame, SmallArrayAllocator<UngroupedFrame>> ungrouped;
  // The codes of the IDs that count() looked up: the first few in place (the frame
  // factory looks up five at most in a tag it has read), the others after them.
  static constexpr unsigned lookedUpInPlace = 6;
  mutable unsigned long long lookedUpFirst[lookedUpInPlace] = {};
  mutable unsigned lookedUpCount = 0;
  mutable std::vector<unsigned long long> lookedUpMore;
  // Set once map() has handed out the whole map: every frame is then grouped at once.
  mutable bool mapHandedOut = false;
};

} // namespace ID3v2
} // namespace Mireth

#endif

#ifndef MIRETH_ID3_V2_ID3V2TAG_H
#define MIRETH_ID3_V2_ID3V2TAG_H

#include "mireth/framework/tag.h"
#include "mireth/id3/v2/id3v2.h"
#include "mireth/id3/v2/id3v2frame.h"
#include "mireth/id3/v2/id3v2header.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/list.h"
#include "mireth/toolkit/map.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/propertymap.h"
#include "mireth/toolkit/stringlist.h"

#include <memory>

namespace Mireth {

class File;

namespace ID3v2 {

class ExtendedHeader;
class Footer;
class FrameFactory;
class Latin1StringHandler;

typedef List<Frame *> FrameList;
typedef Map<ByteVector, FrameList> FrameListMap;

// An ID3v2 tag: a tag header, optionally an extended header, frames, padding and
// optionally a footer. Tags of versions 2.2, 2.3 and 2.4 are read; 2.3 and 2.4 are
// written (render()).
//
// The tag owns its frames. It keeps them in reading (or adding) order, and grouped by
// frame ID. The basic fields of Tag are read from and written to the frames TIT2
// (title), TPE1 (artist), TALB (album), COMM (comment), TCON (genre), TDRC (year) and
// TRCK (track). Frames read from 2.2 and 2.3 tags have their IDs converted to those of
// 2.4 by the frame factory.
//
// A file class that carries an ID3v2 tag constructs it at the offset of the tag's
// "ID3" header, takes header()->completeTagSize() as the number of bytes the tag
// occupies there, and on saving writes render(version) over those bytes; a render
// that comes back empty means that the tag cannot be written (see render()).
class MIRETH_EXPORT Tag : public Mireth::Tag
{
public:
  // An empty tag (version 2.4 header, size 0) that uses FrameFactory::instance() and
  // has no file.
  Tag();

  // Reads the tag whose header starts at tagOffset in file. Frames are created with
  // factory (FrameFactory::instance() when null); factory must outlive the tag. A
  // file that is null or not open gives an empty tag. Reading stops quietly at the
  // padding and at the first frame that cannot be read; the frames before it remain.
  Tag(File *file, long tagOffset, const FrameFactory *factory = nullptr);

  ~Tag() override;

  // toString() of the first TIT2, TPE1 or TALB frame; empty without one.
  String title() const override;
  String artist() const override;
  String album() const override;
  // The text of the first COMM frame without a description, else of the first COMM
  // frame; empty without one.
  String comment() const override;
  // The values of the first TCON frame, ID3v1 genre numbers replaced by their names,
  // each name once, joined with " ".
  String genre() const override;
  // The year at the start of the first TDRC frame; 0 without one.
  unsigned year() const override;
  // The number in the first TRCK frame ("3/12" gives 3); 0 without one.
  unsigned track() const override;

  // An empty text removes the frames; otherwise the first frame of the ID gets the
  // text, and a new frame with the factory's default text encoding is added when
  // there is none.
  void setTitle(const String &s) override;
  void setArtist(const String &s) override;
  void setAlbum(const String &s) override;
  void setComment(const String &s) override;
  // Stored as given (no conversion to a genre number).
  void setGenre(const String &s) override;
  // 0 removes the TDRC frames.
  void setYear(unsigned year) override;
  // 0 removes the TRCK frames.
  void setTrack(unsigned track) override;

  // True when the tag holds no frames.
  bool isEmpty() const override;

  // The tag header. After render() it describes the rendered tag (version and size).
  // completeTagSize() covers this tag, its footer, and any complete ID3v2 tags that
  // directly follow it in the file (so that a save replaces them all); it never
  // reaches past the end of the file.
  Header *header() const;
  // The extended header of the tag as read, or null.
  ExtendedHeader *extendedHeader() const;
  // Always null: footers are never kept (they are never written).
  Footer *footer() const;

  // All frames grouped by frame ID, each group in reading/adding order. The map may
  // hold IDs whose list is empty.
  const FrameListMap &frameListMap() const;
  // All frames in reading/adding order.
  const FrameList &frameList() const;
  // The frames with the frame ID id (an empty list when there is none).
  const FrameList &frameList(const ByteVector &id) const;

  // Appends frame; the tag takes it over.
  void addFrame(Frame *frame);
  // Takes frame out of the tag, deleting it when del is true. A frame that is not in
  // the tag changes nothing (and is not deleted).
  void removeFrame(Frame *frame, bool del = true);
  // Removes and deletes every frame with the frame ID id.
  void removeFrames(const ByteVector &id);

  // The first frame with the ID id gets value as its text (a new text frame with the
  // factory's default text encoding is added when there is none); an empty value
  // removes all frames with the ID.
  void setTextFrame(const ByteVector &id, const String &value);

  // Every frame as properties (Frame::asProperties()), merged in frame order; frames
  // without a property form are listed in unsupportedData().
  PropertyMap properties() const;

  // Removes the frames named by entries of PropertyMap::unsupportedData(): a frame ID
  // ("APIC") removes all frames with that ID, "UNKNOWN/" + ID the frames of that ID
  // that the library does not interpret, and "TXXX/", "WXXX/", "COMM/", "USLT/" or
  // "UFID/" followed by a description (or owner) the one frame it names.
  void removeUnsupportedProperties(const StringList &properties);

  // Makes the frames say what properties says: frames whose properties are not all
  // in the map are removed, and the entries no frame holds get new frames. Frames
  // without a property form (pictures and the like) stay. Returns an empty map: every
  // property can be stored.
  PropertyMap setProperties(const PropertyMap &properties);

  // The tag as bytes, ready to be written over the bytes it occupies: header, frames,
  // padding. render() and render(int) other than 3 write version 2.4. The space the
  // tag had is reused when the new tag fits into it (with a limit on how much padding
  // is kept); a tag that grows gets 1024 bytes of padding.
  //
  // A tag whose size would reach 2^28 bytes cannot be stored (its size field holds 28
  // bits): render() then returns an empty ByteVector and leaves header() unchanged.
  // Callers must not write an empty result; file classes then fail their save.
  // Frames that cannot be written are left out: frames without an ID of four
  // characters (2.2 frames without a 2.4 form), frames marked for discarding when the
  // tag is altered (among them the 2.3 date frames TDAT, TIME and TRDA, whose content
  // is read into TDRC), frames without content, and frames too large for their size
  // field. Rendering sets the version of every frame's header to the rendered version.
  ByteVector render() const;
  ByteVector render(int version) const;
  ByteVector render(Version version) const;

  // The handler that decodes the Latin-1 text of all frames (process-wide).
  static const Latin1StringHandler *latin1StringHandler();
  // Installs handler for all frames read from now on; null restores the default. The
  // library never deletes a handler.
  static void setLatin1StringHandler(const Latin1StringHandler *handler);

protected:
  // Reads the tag from the file given to the constructor.
  void read();
  // Reads the frames from data, the tag-size bytes that follow the tag header.
  void parse(const ByteVector &data);
  // Fills frames with the frames to write as version 2.3, and newFrames with those of
  // them it created (2.3 forms of 2.4 frames, which the caller deletes).
  void downgradeFrames(FrameList *frames, FrameList *newFrames) const;

  bool unionProperties(PropertyMap &properties) const override;
  void unionRemoveUnsupportedProperties(const StringList &properties) override;

private:
  friend class FrameFactory;
  friend class TagAccess;

  // The number of frames that frameList(id) holds, and in *only the frame when there
  // is just one; for the frame factory, which looks a few IDs up in every tag it has
  // read and needs no grouping of the frames for that.
  unsigned countFrames(const ByteVector &id, Frame **only) const;

  class TagPrivate;
  std::unique_ptr<TagPrivate> d;
};

} // namespace ID3v2
} // namespace Mireth

#endif

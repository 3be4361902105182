#ifndef MIRETH_MPEG_MPEGFILE_H
#define MIRETH_MPEG_MPEGFILE_H

#include "mireth/framework/audioproperties.h"
#include "mireth/framework/file.h"
#include "mireth/id3/v2/id3v2.h"
#include "mireth/mpeg/mpegproperties.h"
#include "mireth/toolkit/mirethglobal.h"

#include <memory>

namespace Mireth {

class IOStream;
class TagUnion;

namespace APE {
class Tag;
}

namespace ID3v1 {
class Tag;
}

namespace ID3v2 {
class FrameFactory;
class Tag;
}

namespace MPEG {

// An MPEG audio stream (MP3 and the other layers) with up to three tags: an ID3v2 tag
// at or near the start, and at the end an APE tag followed by an ID3v1 tag:
//
//   [ID3v2] audio frames [APE] [ID3v1]
//
// tag() combines them (ID3v2 first, then APE, then ID3v1): a field is read from the
// first tag that has it and written to all of them. After reading, ID3v2 and ID3v1 tag
// objects always exist (possibly empty); an APE tag object only when the file has one
// or APETag(true) made it.
//
// A file in which no MPEG audio frame follows the ID3v2 tag (or the start of the file)
// is not valid: a file of another format is never taken for MPEG audio, and it is
// never written.
class MIRETH_EXPORT File : public Mireth::File
{
public:
  // The tag kinds for save() and strip(); combine them with |.
  enum TagTypes {
    NoTags = 0x0000,
    ID3v1 = 0x0001,
    ID3v2 = 0x0002,
    APE = 0x0004,
    AllTags = 0xFFFF
  };

  // Open the file by name, read-write (or read-only when it may not be written). The
  // ID3v2 tag is read with ID3v2::FrameFactory::instance() unless a factory is given;
  // the factory must outlive the file.
  File(const char *file, bool readProperties = true,
       AudioProperties::ReadStyle readStyle = AudioProperties::Average);
  File(const char *file, Mireth::ID3v2::FrameFactory *frameFactory, bool readProperties = true,
       AudioProperties::ReadStyle readStyle = AudioProperties::Average);
  // Over the caller's stream, which the caller keeps and deletes after the file.
  File(IOStream *stream, Mireth::ID3v2::FrameFactory *frameFactory, bool readProperties = true,
       AudioProperties::ReadStyle readStyle = AudioProperties::Average);
  ~File() override;

  // The union of the three tags; never null.
  Mireth::Tag *tag() const override;

  // The audio properties, or null when they were not read.
  Properties *audioProperties() const override;

  // The properties of the first non-empty tag, in the order ID3v2, APE, ID3v1.
  PropertyMap properties() const override;
  // Sets the basic fields of the ID3v1 tag (when there is an ID3v1 tag object) and all
  // the properties in the ID3v2 tag (created when missing); returns what the ID3v2 tag
  // could not store.
  PropertyMap setProperties(const PropertyMap &properties) override;
  void removeUnsupportedProperties(const StringList &properties) override;

  // save(AllTags, StripOthers, ID3v2::v4, Duplicate).
  bool save() override;
  bool save(int tags);
  bool save(int tags, bool stripOthers);
  // ID3v2.3 when id3v2Version is 3, ID3v2.4 for any other number.
  bool save(int tags, bool stripOthers, int id3v2Version);
  bool save(int tags, bool stripOthers, int id3v2Version, bool duplicateTags);
  bool save(int tags, StripTags strip, int id3v2Version, DuplicateTags duplicate);

  // Writes the tag kinds in tags and removes the empty ones among them from the file.
  // With Duplicate the basic fields are first copied between the ID3v1 and the ID3v2
  // tag where the target's field is empty; with StripOthers the kinds not in tags are
  // removed from the file (their objects stay readable). The ID3v2 tag is written as
  // version 2.3 or 2.4.
  //
  // Returns false, writing nothing, for a read-only or invalid file and for an ID3v2
  // tag too large to be stored; returns false when a write to the file failed (a full
  // disk, a size limit): the file may then hold a partly written tag.
  bool save(int tags, StripTags strip, Mireth::ID3v2::Version version, DuplicateTags duplicate);

  // strip(tags, true).
  bool strip(int tags = AllTags);
  // Removes the tag kinds in tags from the file; with freeMemory their objects are
  // deleted too (ID3v2Tag(false) and the others then give null). Returns false for a
  // read-only or invalid file, and when a write to the file failed.
  bool strip(int tags, bool freeMemory);

  // Replaces the factory used for ID3v2 tags read from now on.
  void setID3v2FrameFactory(const Mireth::ID3v2::FrameFactory *factory);

  // The tags; with create an empty tag of the kind is made when there is none. The
  // file owns them.
  Mireth::ID3v2::Tag *ID3v2Tag(bool create = false);
  Mireth::APE::Tag *APETag(bool create = false);
  Mireth::ID3v1::Tag *ID3v1Tag(bool create = false);

  // Whether the file (as it is now on disk) holds a tag of the kind.
  bool hasID3v2Tag() const;
  bool hasAPETag() const;
  bool hasID3v1Tag() const;

  // The offset of the first audio frame, or -1 when there is none.
  long firstFrameOffset();
  // The offset of the first frame at or after position confirmed by the frame behind
  // it, or -1.
  long nextFrameOffset(long position);
  // The start of the frame that follows the last frame before position that is
  // confirmed by its successor, or -1.
  long previousFrameOffset(long position);
  // The offset where the last audio frame begins, or -1.
  long lastFrameOffset();

  // True when a frame confirmed by its successor begins within the first 1024 bytes
  // after an ID3v2 tag at the start of the stream (or after the start). The stream
  // position is kept.
  static bool isSupported(IOStream *stream);

private:
  void read(bool readProperties);
  long findID3v2();
  bool stripTags(int tags, bool freeMemory);

  class FilePrivate;
  std::unique_ptr<FilePrivate> d;
};

} // namespace MPEG
} // namespace Mireth

#endif

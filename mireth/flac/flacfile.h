#ifndef MIRETH_FLAC_FLACFILE_H
#define MIRETH_FLAC_FLACFILE_H

// A native FLAC file: the "fLaC" marker, a chain of metadata blocks (STREAMINFO first,
// the last one flagged), then the audio frames. Optionally an ID3v2 tag in front of the
// marker and an ID3v1 tag behind the audio.
//
// Metadata block header (4 bytes): bit 7 of byte 0 marks the last block of the chain,
// bits 6-0 give the block type, bytes 1-3 the body length (24-bit big-endian), so a
// body holds at most 16,777,215 bytes.
//
// The tag is a union of the Xiph comment of the VORBIS_COMMENT block (slot 0), the
// ID3v2 tag (slot 1) and the ID3v1 tag (slot 2). Pictures are PICTURE blocks of the
// file, apart from the comment. Saving writes the whole metadata chain again: the kept
// blocks in their order, the comment in front of the first picture, and one PADDING
// block last. When the new chain fits into the old one's space the padding fills the
// rest, so the audio frames stay where they are; otherwise they move once.

#include "mireth/flac/flacproperties.h"
#include "mireth/framework/file.h"
#include "mireth/framework/tag.h"
#include "mireth/toolkit/list.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/propertymap.h"

namespace Mireth {

namespace ID3v1 {
class Tag;
}
namespace ID3v2 {
class FrameFactory;
class Tag;
}
namespace Ogg {
class XiphComment;
}

namespace FLAC {

class MetadataBlock;
class Picture;

class MIRETH_EXPORT File : public Mireth::File
{
public:
  // The tag kinds, for strip().
  enum TagTypes {
    NoTags = 0x0000,
    XiphComment = 0x0001,
    ID3v1 = 0x0002,
    ID3v2 = 0x0004,
    AllTags = 0xFFFF
  };

  // Open and read the file. Without a frame factory of the caller's the process-wide
  // ID3v2::FrameFactory::instance() reads the ID3v2 tag. The read style is not used.
  explicit File(const char *file, bool readProperties = true,
                Properties::ReadStyle propertiesStyle = Properties::Average);
  File(const char *file, ID3v2::FrameFactory *frameFactory, bool readProperties = true,
       Properties::ReadStyle propertiesStyle = Properties::Average);
  explicit File(IOStream *stream, bool readProperties = true,
                Properties::ReadStyle propertiesStyle = Properties::Average);
  File(IOStream *stream, ID3v2::FrameFactory *frameFactory, bool readProperties = true,
       Properties::ReadStyle propertiesStyle = Properties::Average);
  ~File() override;

  // The union of the Xiph comment, the ID3v2 tag and the ID3v1 tag.
  Mireth::Tag *tag() const override;

  // The properties of the union (the first non-empty tag's map).
  PropertyMap properties() const override;
  // Stores the map in the Xiph comment (created when missing); returns what it could
  // not store.
  PropertyMap setProperties(const PropertyMap &properties) override;
  // Passed on to the tags of the union.
  void removeUnsupportedProperties(const StringList &properties) override;

  // The STREAMINFO properties; null when they were not read or the file is invalid.
  Properties *audioProperties() const override;

  // Writes the metadata chain, the ID3v2 tag (removed from the file when empty) and the
  // ID3v1 tag (likewise). A file without a comment block gets one, filled first with
  // the values of the other tags. Returns false, without writing, for a read-only or
  // invalid file and when a block body (the comment or a picture included) is larger
  // than the 24-bit length field can describe; returns false as well when the stream
  // reported a write error, after which the file is not saved again.
  bool save() override;

  // The tags of the three slots; with create a missing tag is made (empty).
  Ogg::XiphComment *xiphComment(bool create = false);
  ID3v2::Tag *ID3v2Tag(bool create = false);
  ID3v1::Tag *ID3v1Tag(bool create = false);

  // Replaces the factory used to read an ID3v2 tag.
  void setID3v2FrameFactory(const ID3v2::FrameFactory *factory);

  // The PICTURE blocks, in block order; the file keeps ownership. Large pictures are
  // read from the stream when they are first asked for (or on save), not on opening:
  // the stream must still hold the file then.
  List<Picture *> pictureList();
  // Appends a PICTURE block; the file takes ownership.
  void addPicture(Picture *picture);
  // Unlinks the block from the file if it is one of its pictures; deletes it when del is
  // true.
  void removePicture(Picture *picture, bool del = true);
  // Deletes every PICTURE block.
  void removePictures();

  // In memory only, written by the next save(): ID3v1 and ID3v2 drop those tags, and
  // XiphComment removes every field and picture of the comment (the PICTURE blocks of
  // the file stay).
  void strip(int tags = AllTags);

  // True when the file has a VORBIS_COMMENT block (or had one written by save()).
  bool hasXiphComment() const;
  // True when the file holds such a tag.
  bool hasID3v1Tag() const;
  bool hasID3v2Tag() const;

  // Kept for interface compatibility: an empty vector and 0.
  ByteVector streamInfoData();
  long streamLength();

  // True when the first 1024 bytes behind a leading ID3v2 tag hold "fLaC".
  static bool isSupported(IOStream *stream);

private:
  void read(bool readProperties);
  void scan();

  class FilePrivate;
  FilePrivate *d;
};

} // namespace FLAC
} // namespace Mireth

#endif

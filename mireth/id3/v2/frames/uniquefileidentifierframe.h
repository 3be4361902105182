#ifndef MIRETH_ID3_V2_FRAMES_UNIQUEFILEIDENTIFIERFRAME_H
#define MIRETH_ID3_V2_FRAMES_UNIQUEFILEIDENTIFIERFRAME_H

#include "mireth/id3/v2/id3v2frame.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/propertymap.h"

#include <memory>

namespace Mireth {
namespace ID3v2 {

class FrameFactory;
class Tag;

// The unique file identifier frame UFID: an identifier of the recording in the database
// of its owner. Its fields:
//
//   owner identifier (Latin-1, zero byte; a URL naming the database)
//   · identifier (up to 64 bytes of binary data, to the end of the frame)
class MIRETH_EXPORT UniqueFileIdentifierFrame : public Frame
{
  friend class FrameFactory;

public:
  // Parses raw frame bytes (header read as 2.4).
  explicit UniqueFileIdentifierFrame(const ByteVector &data);
  // A UFID frame with the owner and identifier.
  UniqueFileIdentifierFrame(const String &owner, const ByteVector &id);

  ~UniqueFileIdentifierFrame() override;

  // Empty: the identifier is binary.
  String toString() const override;

  String owner() const;
  void setOwner(const String &s);

  ByteVector identifier() const;
  void setIdentifier(const ByteVector &v);

  // The MusicBrainz track id ({"MUSICBRAINZ_TRACKID": [identifier]}) when the owner is
  // MusicBrainz; otherwise no properties and the unsupported data "UFID/" + owner.
  PropertyMap asProperties() const;

  // The first UFID frame of tag whose owner is exactly owner; null when there is none
  // or tag is null.
  static UniqueFileIdentifierFrame *findByOwner(const Tag *tag, const String &owner);

protected:
  // The frame factory's form: adopts h and parses the field data of data.
  UniqueFileIdentifierFrame(const ByteVector &data, Header *h);

  // Empty data changes nothing. Without a zero byte the owner is empty and all bytes are
  // the identifier.
  void parseFields(const ByteVector &data) override;
  ByteVector renderFields() const override;

private:
  class UniqueFileIdentifierFramePrivate;
  std::unique_ptr<UniqueFileIdentifierFramePrivate> d;
};

} // namespace ID3v2
} // namespace Mireth

#endif

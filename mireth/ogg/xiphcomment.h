#ifndef MIRETH_OGG_XIPHCOMMENT_H
#define MIRETH_OGG_XIPHCOMMENT_H

// The Xiph comment (Vorbis comment): a vendor string and fields KEY=value, the tag of
// every Ogg codec and of native FLAC. Pictures are carried as base64-encoded FLAC
// PICTURE blocks in METADATA_BLOCK_PICTURE fields; the older COVERART field (base64
// image data without a block) is read but never written.
//
// Layout (integers 32-bit little-endian, text UTF-8): vendor length, vendor string,
// field count, then per field its length and text "KEY=value"; a framing byte 0x01
// follows in Vorbis streams.
//
// Keys are stored upper-case; a key may hold several values, kept in the order they
// were added. The order of the fields in the file and the case of their keys are not
// kept: fields are written in key order.

#include "mireth/framework/tag.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/list.h"
#include "mireth/toolkit/map.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/propertymap.h"
#include "mireth/toolkit/string.h"
#include "mireth/toolkit/stringlist.h"

namespace Mireth {

namespace FLAC {
class Picture;
}

namespace Ogg {

// Upper-case key to its values.
typedef Map<String, StringList> FieldListMap;

class MIRETH_EXPORT XiphComment : public Tag
{
public:
  // An empty comment with an empty vendor string.
  XiphComment();
  // Parses a comment block. Parsing stops at a length that claims more bytes than
  // remain, keeping the fields read; fields without "=" or with a bad key, and pictures
  // that do not decode, are skipped.
  explicit XiphComment(const ByteVector &data);
  ~XiphComment() override;

  // The values of TITLE, ARTIST, ALBUM and GENRE joined with " ".
  String title() const override;
  String artist() const override;
  String album() const override;
  // The values of DESCRIPTION if it has any, else of COMMENT, joined with " ".
  String comment() const override;
  String genre() const override;
  // The first value of DATE, or else of YEAR, as a number; 0 if neither has one.
  unsigned year() const override;
  // The first value of TRACKNUMBER, or else of TRACKNUM, as a number.
  unsigned track() const override;

  void setTitle(const String &s) override;
  void setArtist(const String &s) override;
  void setAlbum(const String &s) override;
  // Replaces the values of DESCRIPTION when the comment is kept there, else of COMMENT.
  void setComment(const String &s) override;
  void setGenre(const String &s) override;
  // Stores the year under DATE and removes YEAR; 0 removes both.
  void setYear(unsigned year) override;
  // Stores the track under TRACKNUMBER and removes TRACKNUM; 0 removes both.
  void setTrack(unsigned track) override;

  // True when no key holds a value; pictures are not counted.
  bool isEmpty() const override;

  // Number of values over all keys plus the number of pictures.
  unsigned int fieldCount() const;

  const FieldListMap &fieldListMap() const;

  String vendorID() const;

  // Adds value under upper(key); with replace the key's values are removed first. A key
  // that fails checkKey() changes nothing; an empty value is not added.
  void addField(const String &key, const String &value, bool replace = true);

  // Removes upper(key) and all its values.
  void removeFields(const String &key);
  // Removes every value equal to value under upper(key).
  void removeFields(const String &key, const String &value);
  // removeFields(key) for a null value, else removeFields(key, value).
  void removeField(const String &key, const String &value = String::null);
  // Removes every field; the pictures stay.
  void removeAllFields();

  // True when upper(key) holds at least one value.
  bool contains(const String &key) const;

  // A valid key is not empty and consists of the characters 0x20 to 0x7D except "=".
  static bool checkKey(const String &key);

  // The fields as a property map.
  PropertyMap properties() const;
  // Makes the fields equal to the map (keys not in the map are removed) and returns
  // the entries whose keys are not valid field keys. Pictures are not touched.
  PropertyMap setProperties(const PropertyMap &properties);

  // Appends a picture; the comment takes ownership.
  void addPicture(FLAC::Picture *picture);
  // Unlinks picture from the comment if it is there, and deletes it when del is true.
  void removePicture(FLAC::Picture *picture, bool del = true);
  // Deletes all pictures.
  void removeAllPictures();
  // The pictures, in order; the comment keeps ownership.
  List<FLAC::Picture *> pictureList();

  // The comment block with a framing byte: render(true).
  ByteVector render() const;
  // The comment block, with the framing byte 0x01 when addFramingBit is true.
  ByteVector render(bool addFramingBit) const;

protected:
  bool unionProperties(PropertyMap &properties) const override;

private:
  friend struct XiphCommentAccess;

  // prefix followed by render(addFramingBit), in one copy.
  ByteVector renderPacket(const ByteVector &prefix, bool addFramingBit) const;
  void parse(const ByteVector &data);
  String joinedValues(const String &key) const;
  String firstValue(const String &key) const;

  class XiphCommentPrivate;
  XiphCommentPrivate *d;
};

} // namespace Ogg
} // namespace Mireth

#endif

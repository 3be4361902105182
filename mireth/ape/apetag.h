#ifndef MIRETH_APE_APETAG_H
#define MIRETH_APE_APETAG_H

#include "mireth/ape/apeitem.h"
#include "mireth/framework/tag.h"
#include "mireth/toolkit/map.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/propertymap.h"

#include <memory>

namespace Mireth {

class File;

namespace APE {

class Footer;

// The items of a tag by upper-cased key, in ascending key order. Each item keeps the
// key it was made with.
typedef Map<String, Item> ItemListMap;

// An APE tag (APEv2): an optional 32-byte header, the items, and a 32-byte footer,
// near the end of a file. Only the footer is needed to read a tag; it is always written
// with a header and a footer.
//
// The tag reads its bytes once, in the constructor, and never writes to the file: the
// file class that owns it writes render() back. The items are decoded from those bytes
// when they are first asked for; properties() and isEmpty() on a tag as read work from
// the bytes without making the items.
//
// A tag that a file class reads (Monkey's Audio, Musepack, WavPack, MPEG) leaves the
// values of binary items of 16 KiB or more (covers) in the file: they are read when an
// item is handed out through itemListMap() or rendered, and before the file is saved.
class MIRETH_EXPORT Tag : public Mireth::Tag
{
public:
  // An empty tag bound to no file.
  Tag();

  // Reads the tag whose 32-byte footer begins at footerLocation. A damaged footer, a
  // tag size that does not fit the file, or a tag that would begin before the start of
  // the file leave the tag empty; a damaged item ends the item list and keeps the items
  // read before it. A footer that claims a header where "APETAGEX" is missing is taken
  // as a tag without a header.
  Tag(File *file, long footerLocation);

  ~Tag() override;

  // The complete tag: header, the non-empty items in key order, and footer.
  ByteVector render() const;

  // The eight bytes "APETAGEX".
  static ByteVector fileIdentifier();

  // The footer as read (or as the last render() left it).
  Footer *footer() const;

  // The items; a value that the tag left in the file is read first (one that cannot be
  // read is empty).
  const ItemListMap &itemListMap() const;

  // Stores item under the upper-cased key, replacing any item there, when checkKey(key)
  // holds; otherwise does nothing.
  void setItem(const String &key, const Item &item);

  // Adds value to the text item of key; with replace the item is removed first. An
  // empty value adds nothing. A non-text item under the key is replaced by a text item.
  void addValue(const String &key, const String &value, bool replace = true);

  // Replaces the item of key by a Binary item holding data; empty data only removes it.
  void setData(const String &key, const ByteVector &data);

  void removeItem(const String &key);

  // True when key can be stored: 2 to 255 characters 0x20-0x7E, and none of "ID3",
  // "TAG", "OGGS" and "MP+" in any letter case (those begin other tags and streams).
  static bool checkKey(const String &key);

  // The values of the TITLE, ARTIST, ALBUM, COMMENT and GENRE items joined with spaces.
  String title() const override;
  String artist() const override;
  String album() const override;
  String comment() const override;
  String genre() const override;
  // The YEAR and TRACK items as numbers; 0 when absent, empty or not a positive number.
  unsigned year() const override;
  unsigned track() const override;

  // Replace the item; an empty string (or 0) removes it.
  void setTitle(const String &s) override;
  void setArtist(const String &s) override;
  void setAlbum(const String &s) override;
  void setComment(const String &s) override;
  void setGenre(const String &s) override;
  void setYear(unsigned year) override;
  void setTrack(unsigned track) override;

  // True when the tag holds no items.
  bool isEmpty() const override;

  // The text items under their property keys ("TRACK" gives "TRACKNUMBER", "YEAR"
  // "DATE", "ALBUM ARTIST" "ALBUMARTIST", "DISC" "DISCNUMBER", "MIXARTIST" "REMIXER",
  // "MUSICBRAINZ_ALBUMSTATUS" "RELEASESTATUS", "MUSICBRAINZ_ALBUMTYPE" "RELEASETYPE",
  // every other key as it is); the keys of the other items as unsupported data.
  PropertyMap properties() const;

  // Replaces the text items by the map (binary and locator items stay) and returns the
  // entries whose keys cannot be stored.
  PropertyMap setProperties(const PropertyMap &properties);

  // Removes the items with these keys.
  void removeUnsupportedProperties(const StringList &properties);

protected:
  bool unionProperties(PropertyMap &properties) const override;
  void unionRemoveUnsupportedProperties(const StringList &properties) override;

  // Reads the items from the bytes between the header (or the tag's start) and the
  // footer. The loop ends at the footer's item count or at the first item that does not
  // fit the remaining bytes.
  void parse(const ByteVector &data);

private:
  friend class TagAccess;

  void read();

  class TagPrivate;
  std::unique_ptr<TagPrivate> d;
};

} // namespace APE
} // namespace Mireth

#endif

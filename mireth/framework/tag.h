#ifndef MIRETH_FRAMEWORK_TAG_H
#define MIRETH_FRAMEWORK_TAG_H

// The interface that every tag format offers: the seven basic fields, and a generic
// conversion to and from a PropertyMap built on them.

#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/string.h"

namespace Mireth {

class PropertyMap;
class StringList;

class MIRETH_EXPORT Tag
{
public:
  virtual ~Tag();

  virtual String title() const = 0;
  virtual String artist() const = 0;
  virtual String album() const = 0;
  virtual String comment() const = 0;
  virtual String genre() const = 0;
  // 0 means none.
  virtual unsigned year() const = 0;
  // 0 means none.
  virtual unsigned track() const = 0;

  virtual void setTitle(const String &s) = 0;
  virtual void setArtist(const String &s) = 0;
  virtual void setAlbum(const String &s) = 0;
  virtual void setComment(const String &s) = 0;
  virtual void setGenre(const String &s) = 0;
  virtual void setYear(unsigned year) = 0;
  virtual void setTrack(unsigned track) = 0;

  // True when the five text fields are empty and year and track are 0.
  virtual bool isEmpty() const;

  // The generic property mapping over the seven fields: TITLE, ARTIST, ALBUM, COMMENT,
  // GENRE, DATE (the year) and TRACKNUMBER. These are not virtual: a tag format with a
  // richer mapping defines operations of the same names, which callers reach through
  // the concrete type, through File::properties() and friends, or through TagUnion.

  // The non-empty fields under their keys; year and track as decimal text.
  PropertyMap properties() const;

  // Sets all seven fields from the first value of their keys (absent keys clear the
  // field) and returns what was not stored: further values, keys without a field, and
  // DATE or TRACKNUMBER values that are not a non-negative decimal number.
  PropertyMap setProperties(const PropertyMap &properties);

  // The basic fields have no unsupported data: does nothing.
  void removeUnsupportedProperties(const StringList &properties);

  // Copies the seven fields from source to target; without overwrite only the values the
  // source has (not empty, not 0), into fields of the target that are empty (text) or 0
  // (year, track). Nothing happens when either pointer is null.
  static void duplicate(const Tag *source, Tag *target, bool overwrite = true);

  Tag(const Tag &) = delete;
  Tag &operator=(const Tag &) = delete;

protected:
  Tag();

  // How a TagUnion that holds this tag treats it; TagUnion knows no tag formats, so
  // each format takes part through these two operations.
  //
  // unionProperties(): when this tag is the first non-empty tag of a union whose
  // properties() is asked for, it stores its map in properties and returns true; a tag
  // that returns false is passed over. The default returns false. ID3v1 and RIFF INFO
  // tags give the generic Tag::properties(); ID3v2 and APE tags and the Xiph comment
  // give their own properties().
  virtual bool unionProperties(PropertyMap &properties) const;

  // Called for every tag of a union by TagUnion::removeUnsupportedProperties(). The
  // default does nothing; ID3v2 and APE tags call their own removeUnsupportedProperties().
  virtual void unionRemoveUnsupportedProperties(const StringList &properties);

private:
  friend class TagUnion;
};

} // namespace Mireth

#endif

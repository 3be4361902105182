#ifndef MIRETH_ASF_ASFTAG_H
#define MIRETH_ASF_ASFTAG_H

#include "mireth/asf/asfattribute.h"
#include "mireth/framework/tag.h"
#include "mireth/toolkit/map.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/propertymap.h"
#include "mireth/toolkit/string.h"
#include "mireth/toolkit/stringlist.h"

namespace Mireth {
namespace ASF {

using AttributeListMap = Map<String, AttributeList>;

struct ReadAttributes;

// The metadata of an ASF file: the five fields of the Content Description object
// (title, artist, copyright, comment, rating) and the attributes of the Extended
// Content Description, Metadata and Metadata Library objects, a map from attribute
// name ("WM/AlbumTitle", "WM/Picture", ...) to the list of values under that name.
class MIRETH_EXPORT Tag : public Mireth::Tag
{
public:
  Tag();
  ~Tag() override;

  Tag(const Tag &) = delete;
  Tag &operator=(const Tag &) = delete;

  String title() const override;
  String artist() const override;
  // The first "WM/AlbumTitle" value as text; empty when there is none.
  String album() const override;
  String comment() const override;
  // The first "WM/Genre" value as text; empty when there is none.
  String genre() const override;
  // The first "WM/Year" value as a number; 0 when there is none.
  unsigned int year() const override;
  // The first "WM/TrackNumber" value (a DWORD, or a number in text), else the first
  // "WM/Track" DWORD; 0 when there is none.
  unsigned int track() const override;

  void setTitle(const String &value) override;
  void setArtist(const String &value) override;
  // Replace "WM/AlbumTitle", "WM/Genre", "WM/Year" and "WM/TrackNumber" by one string
  // attribute (numbers as decimal text, also 0).
  void setAlbum(const String &value) override;
  void setComment(const String &value) override;
  void setGenre(const String &value) override;
  void setYear(unsigned int value) override;
  void setTrack(unsigned int value) override;

  // True when all fields and the attribute map are empty.
  bool isEmpty() const override;

  virtual String rating() const;
  virtual String copyright() const;
  virtual void setRating(const String &value);
  virtual void setCopyright(const String &value);

  AttributeListMap &attributeListMap();
  const AttributeListMap &attributeListMap() const;

  bool contains(const String &name) const;
  // A copy of the list under name; empty when the name is absent (the map is left
  // unchanged).
  AttributeList attribute(const String &name) const;
  void setAttribute(const String &name, const Attribute &attribute);
  void setAttribute(const String &name, const AttributeList &values);
  void addAttribute(const String &name, const Attribute &attribute);
  void removeItem(const String &name);

  // The fields and the attributes that have a property key. Names without a key are
  // listed in unsupportedData().
  PropertyMap properties() const;
  // Removes the attribute lists of the given names.
  void removeUnsupportedProperties(const StringList &names);
  // Sets the fields and attributes from map; returns the entries that could not be
  // stored.
  PropertyMap setProperties(const PropertyMap &map);

private:
  friend struct ReadAttributes;
  class TagPrivate;
  TagPrivate *d;
};

} // namespace ASF
} // namespace Mireth

#endif

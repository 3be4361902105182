#ifndef MIRETH_MP4_MP4TAG_H
#define MIRETH_MP4_MP4TAG_H

#include "mireth/framework/tag.h"
#include "mireth/mp4/mp4atoms.h"
#include "mireth/mp4/mp4item.h"
#include "mireth/toolkit/map.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/propertymap.h"
#include "mireth/toolkit/string.h"

namespace Mireth {

class File;

namespace MP4 {

typedef Map<String, Item> ItemMap;

// The item list of an MP4 file ("moov" / "udta" / "meta" / "ilst"): a map from item
// names to values. An item's name is its atom type read as Latin-1 (so the atom
// A9 6E 61 6D is "\u00A9nam"); freeform items are named "----:" + mean + ":" + name.
// The atom name alone decides how an item is read and written; items whose names fit
// no rule (not four characters, not freeform) stay in memory but are not saved.
class MIRETH_EXPORT Tag : public Mireth::Tag
{
public:
  // An empty tag that belongs to no file and cannot be saved.
  Tag();
  // Reads the item list of `file` through its atom tree (a large cover atom later, see
  // itemListMap()); both must outlive the tag.
  Tag(Mireth::File *file, Atoms *atoms);
  ~Tag() override;

  Tag(const Tag &) = delete;
  Tag &operator=(const Tag &) = delete;

  String title() const override;
  String artist() const override;
  String album() const override;
  String comment() const override;
  String genre() const override;
  unsigned int year() const override;
  unsigned int track() const override;

  void setTitle(const String &value) override;
  void setArtist(const String &value) override;
  void setAlbum(const String &value) override;
  void setComment(const String &value) override;
  void setGenre(const String &value) override;
  void setYear(unsigned int value) override;
  void setTrack(unsigned int value) override;

  bool isEmpty() const override;

  // The item map; changes through it apply to the tag. A large "covr" atom is read from
  // the stream when the map or that item is first asked for (or on save), not on
  // opening: the stream must still hold the file then. When it no longer does, the item
  // is an invalid Item and save() fails without writing.
  ItemMap &itemListMap();
  const ItemMap &itemMap() const;

  // A copy of the item stored under `name`; an invalid Item when there is none.
  Item item(const String &name) const;
  void setItem(const String &name, const Item &value);
  void removeItem(const String &name);
  bool contains(const String &name) const;

  PropertyMap properties() const;
  void removeUnsupportedProperties(const StringList &names);
  PropertyMap setProperties(const PropertyMap &properties);

  // Writes the item map into the file: over the old item list (using neighbouring "free"
  // atoms as slack) or as a new "meta" atom, correcting the sizes of the enclosing
  // atoms and every chunk offset behind the change. False when the tag has no file, the
  // file is read-only, a size or offset would not fit its field or a cover atom not yet
  // read can no longer be read (nothing is written then), or the stream reported a write
  // error.
  bool save();
  // Removes all items and the whole "meta" atom from the file. False on the same
  // failures as save().
  bool strip();

private:
  // MP4::File gives its tag the item atoms that the walk of its atom tree noted (see
  // Atoms); the public constructor takes them from the tree.
  friend class File;
  void read(Mireth::File *file, Atoms *atoms, const ItemAtomSpans *itemAtoms);

  class TagPrivate;
  TagPrivate *d;
};

} // namespace MP4
} // namespace Mireth

#endif

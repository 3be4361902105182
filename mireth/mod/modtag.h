#ifndef MIRETH_MOD_MODTAG_H
#define MIRETH_MOD_MODTAG_H

#include "mireth/framework/tag.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/propertymap.h"
#include "mireth/toolkit/string.h"

namespace Mireth {
namespace Mod {

// The texts of a tracker module: its title, a comment made of the names of its samples
// or instruments (one per line, in the order the file keeps them) and the name of the
// tracker that made it. Modules have no artist, album, genre, year or track: those
// fields are always empty or 0, and setting them does nothing.
//
// The module file classes write the title and the comment lines back into fixed-size
// fields; what does not fit is cut off when the file is saved.
class MIRETH_EXPORT Tag : public Mireth::Tag
{
public:
  Tag();
  ~Tag() override;

  String title() const override;
  String artist() const override;
  String album() const override;
  String comment() const override;
  String genre() const override;
  unsigned year() const override;
  unsigned track() const override;
  String trackerName() const;

  void setTitle(const String &title) override;
  void setArtist(const String &artist) override;
  void setAlbum(const String &album) override;
  void setComment(const String &comment) override;
  void setGenre(const String &genre) override;
  void setYear(unsigned year) override;
  void setTrack(unsigned track) override;
  // Only XM files store the tracker name; the other formats keep theirs on save.
  void setTrackerName(const String &trackerName);

  // "TITLE" and "COMMENT", both always present, and "TRACKERNAME" when there is one.
  PropertyMap properties() const;

  // Sets title, comment and tracker name from the first values of "TITLE",
  // "COMMENT" and "TRACKERNAME" (an absent key clears its field) and returns the rest:
  // further values of these keys and every other key.
  PropertyMap setProperties(const PropertyMap &properties);

private:
  class TagPrivate;
  TagPrivate *d;
};

} // namespace Mod
} // namespace Mireth

#endif

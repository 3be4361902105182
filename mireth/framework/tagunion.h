#ifndef MIRETH_FRAMEWORK_TAGUNION_H
#define MIRETH_FRAMEWORK_TAGUNION_H

// A Tag that combines up to three tags of one file (for example ID3v2, APE and ID3v1 in
// an MPEG file): it reads from the first tag that has a value and writes to all.

#include <memory>

#include "mireth/toolkit/mirethglobal.h"
#include "mireth/framework/tag.h"

namespace Mireth {

class MIRETH_EXPORT TagUnion : public Tag
{
public:
  // Takes over the three tags (each may be null) into slots 0, 1 and 2.
  explicit TagUnion(Tag *first = nullptr, Tag *second = nullptr, Tag *third = nullptr);
  // Deletes the tags in all slots.
  ~TagUnion() override;

  // The tag in slot index (0 to 2), or null; null for any other index.
  Tag *operator[](int index) const;
  Tag *tag(int index) const;

  // Deletes the tag in slot index and stores tag (which may be null) there, taking it
  // over. An index outside 0 to 2 deletes tag and changes nothing.
  void set(int index, Tag *tag);

  // The tag in slot index as a T; when create is true and the slot is empty, a new
  // default-constructed T is stored there first. There is no type check: each file
  // class keeps one tag kind per slot.
  template <class T> T *access(int index, bool create)
  {
    if(create && !tag(index))
      set(index, new T);
    return static_cast<T *>(tag(index));
  }

  // The value of the first tag, in slot order, whose value is not empty (not 0).
  String title() const override;
  String artist() const override;
  String album() const override;
  String comment() const override;
  String genre() const override;
  unsigned year() const override;
  unsigned track() const override;

  // Set the value in every tag present, in slot order.
  void setTitle(const String &s) override;
  void setArtist(const String &s) override;
  void setAlbum(const String &s) override;
  void setComment(const String &s) override;
  void setGenre(const String &s) override;
  void setYear(unsigned year) override;
  void setTrack(unsigned track) override;

  // True when every tag present is empty, and when no slot is filled.
  bool isEmpty() const override;

  // The map of the first non-empty tag, in slot order, that takes part in unions (see
  // Tag::unionProperties()); the maps of several tags are not merged. Empty when there
  // is no such tag. (setProperties() is the generic one, which writes through the
  // setters above into every tag.)
  PropertyMap properties() const;

  // Passed on to every tag present, empty or not (Tag::unionRemoveUnsupportedProperties()).
  void removeUnsupportedProperties(const StringList &properties);

private:
  class TagUnionPrivate;
  std::unique_ptr<TagUnionPrivate> d;
};

} // namespace Mireth

#endif

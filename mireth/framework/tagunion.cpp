/*
 * Presents the tags in three slots as one, with the getters sharing one search and the setters one
 * loop, each handed a lambda that picks the field. Every field is searched on its own, so the
 * title may come from slot 0 and the album from slot 2, while properties() takes its whole map
 * from a single tag. The slots own their tags, so a pointer got from tag() is no longer valid once
 * its slot is given another tag.
 */
#include "mireth/framework/tagunion.h"

#include "mireth/toolkit/propertymap.h"
#include "mireth/toolkit/stringlist.h"

namespace Mireth {

// Owns the tags through raw pointers. The destructor deletes every slot, which does nothing for a
// null one, so the same tag must not sit in two slots.
class TagUnion::TagUnionPrivate
{
public:
  static constexpr int slotCount = 3;

  ~TagUnionPrivate()
  {
    for(Tag *t : tags)
      delete t;
  }

  // The first non-empty value of field over the tags present, in slot order.
  template <class Value, class Getter>
  Value first(Getter field, const Value &none) const
  {
    for(const Tag *t : tags) {
      if(t) {
        const Value value = field(t);
        // The value passed as none doubles as the mark for "not set": with years 0, 1999 and 2001
        // in the slots the result is 1999.
        if(value != none)
          return value;
      }
    }
    return none;
  }

  // Calls assign for filled slots only; a value set on a union without tags is therefore dropped.
  template <class Setter>
  void setAll(Setter assign)
  {
    for(Tag *t : tags) {
      if(t)
        assign(t);
    }
  }

  Tag *tags[slotCount] = { nullptr, nullptr, nullptr };
};

TagUnion::TagUnion(Tag *first, Tag *second, Tag *third) :
  d(std::make_unique<TagUnionPrivate>())
{
  d->tags[0] = first;
  d->tags[1] = second;
  d->tags[2] = third;
}

// Defined here because the unique_ptr can delete TagUnionPrivate only where that class is
// complete.
TagUnion::~TagUnion() = default;

Tag *TagUnion::operator[](int index) const
{
  return tag(index);
}

Tag *TagUnion::tag(int index) const
{
  if(index < 0 || index >= TagUnionPrivate::slotCount)
    return nullptr;
  return d->tags[index];
}

void TagUnion::set(int index, Tag *tag)
{
  if(index < 0 || index >= TagUnionPrivate::slotCount) {
    delete tag;
    return;
  }
  // Storing the tag a slot already holds must change nothing; otherwise it would be deleted and
  // the slot left pointing at freed memory.
  if(d->tags[index] != tag) {
    delete d->tags[index];
    d->tags[index] = tag;
  }
}

String TagUnion::title() const
{
  return d->first([](const Tag *t) { return t->title(); }, String());
}

String TagUnion::artist() const
{
  return d->first([](const Tag *t) { return t->artist(); }, String());
}

String TagUnion::album() const
{
  return d->first([](const Tag *t) { return t->album(); }, String());
}

String TagUnion::comment() const
{
  return d->first([](const Tag *t) { return t->comment(); }, String());
}

String TagUnion::genre() const
{
  return d->first([](const Tag *t) { return t->genre(); }, String());
}

unsigned TagUnion::year() const
{
  return d->first([](const Tag *t) { return t->year(); }, 0u);
}

unsigned TagUnion::track() const
{
  return d->first([](const Tag *t) { return t->track(); }, 0u);
}

void TagUnion::setTitle(const String &s)
{
  d->setAll([&s](Tag *t) { t->setTitle(s); });
}

void TagUnion::setArtist(const String &s)
{
  d->setAll([&s](Tag *t) { t->setArtist(s); });
}

void TagUnion::setAlbum(const String &s)
{
  d->setAll([&s](Tag *t) { t->setAlbum(s); });
}

void TagUnion::setComment(const String &s)
{
  d->setAll([&s](Tag *t) { t->setComment(s); });
}

void TagUnion::setGenre(const String &s)
{
  d->setAll([&s](Tag *t) { t->setGenre(s); });
}

void TagUnion::setYear(unsigned year)
{
  d->setAll([year](Tag *t) { t->setYear(year); });
}

void TagUnion::setTrack(unsigned track)
{
  d->setAll([track](Tag *t) { t->setTrack(track); });
}

bool TagUnion::isEmpty() const
{
  for(const Tag *t : d->tags) {
    if(t && !t->isEmpty())
      return false;
  }
  return true;
}

PropertyMap TagUnion::properties() const
{
  for(const Tag *t : d->tags) {
    if(!t || t->isEmpty())
      continue;
    // A fresh map for each tag keeps anything written by a tag that then returns false out of the
    // result.
    PropertyMap map;
    if(t->unionProperties(map))
      return map;
  }
  return PropertyMap();
}

void TagUnion::removeUnsupportedProperties(const StringList &properties)
{
  for(Tag *t : d->tags) {
    if(t)
      t->unionRemoveUnsupportedProperties(properties);
  }
}

} // namespace Mireth

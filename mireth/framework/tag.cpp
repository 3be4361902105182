#include "mireth/framework/tag.h"

#include "mireth/toolkit/propertymap.h"
#include "mireth/toolkit/stringlist.h"

namespace Mireth {

namespace {

// Stores the first value of key through setText and notes the key as used; an absent
// key clears the field.
template <class Setter>
void takeText(const PropertyMap &map, const char *key, StringList &used, Setter setText)
{
  if(map.contains(key)) {
    // front() needs at least one value, so empty lists must be gone from the map before this runs;
    // setProperties() sees to that with removeEmpty().
    const StringList values = map[key];
    setText(values.front());
    used.append(key);
  }
  else {
    setText(String());
  }
}

// The same for a number field. A value that is not a number (or is negative, which
// no field can hold) sets 0 and stays whole in the result.
template <class Setter>
void takeNumber(const PropertyMap &map, const char *key, StringList &used, Setter setNumber)
{
  if(map.contains(key)) {
    bool ok = false;
    const StringList values = map[key];
    const int value = values.front().toInt(&ok);
    // With "-3" the conversion succeeds but the sign test fails: the field becomes 0 and "-3" is
    // handed back to the caller. A plain "0" is accepted and counts as used.
    if(ok && value >= 0) {
      setNumber(static_cast<unsigned>(value));
      used.append(key);
      return;
    }
  }
  setNumber(0);
}

} // namespace

Tag::Tag() = default;

Tag::~Tag() = default;

bool Tag::isEmpty() const
{
  return title().isEmpty() && artist().isEmpty() && album().isEmpty() &&
         comment().isEmpty() && genre().isEmpty() && year() == 0 && track() == 0;
}

PropertyMap Tag::properties() const
{
  PropertyMap map;
  const auto addText = [&map](const char *key, const String &value) {
    // The test comes before map[key] because that access creates the entry, and an unset field
    // must not leave an empty key behind.
    if(!value.isEmpty())
      map[key].append(value);
  };
  addText("TITLE", title());
  addText("ARTIST", artist());
  addText("ALBUM", album());
  addText("COMMENT", comment());
  addText("GENRE", genre());
  if(year() != 0)
    map["DATE"].append(String::number(static_cast<int>(year())));
  if(track() != 0)
    map["TRACKNUMBER"].append(String::number(static_cast<int>(track())));
  return map;
}

PropertyMap Tag::setProperties(const PropertyMap &origProps)
{
  PropertyMap properties(origProps);
  properties.removeEmpty();

  // Keys are only collected while the fields are set; the map is changed afterwards, when no taker
  // reads it any more.
  StringList used;
  takeText(properties, "TITLE", used, [this](const String &s) { setTitle(s); });
  takeText(properties, "ARTIST", used, [this](const String &s) { setArtist(s); });
  takeText(properties, "ALBUM", used, [this](const String &s) { setAlbum(s); });
  takeText(properties, "COMMENT", used, [this](const String &s) { setComment(s); });
  takeText(properties, "GENRE", used, [this](const String &s) { setGenre(s); });
  takeNumber(properties, "DATE", used, [this](unsigned n) { setYear(n); });
  takeNumber(properties, "TRACKNUMBER", used, [this](unsigned n) { setTrack(n); });

  // What was stored leaves the result: the whole key when it had one value, else only
  // its first value.
  for(const String &key : used) {
    // With ARTIST holding "A" and "B", the artist becomes "A" and the result keeps ARTIST with
    // "B". The reference must not be used once its key is erased.
    StringList &values = properties[key];
    if(values.size() == 1)
      properties.erase(key);
    else
      values.erase(values.begin());
  }
  return properties;
}

void Tag::removeUnsupportedProperties(const StringList &)
{
}

void Tag::duplicate(const Tag *source, Tag *target, bool overwrite)
{
  if(!source || !target || source == target)
    return;

  if(overwrite) {
    target->setTitle(source->title());
    target->setArtist(source->artist());
    target->setAlbum(source->album());
    target->setComment(source->comment());
    target->setGenre(source->genre());
    target->setYear(source->year());
    target->setTrack(source->track());
    return;
  }

  // Only values the source has are copied. Setting an empty value is how a tag removes
  // a field, and a field that reads as empty or 0 may still hold data: an ID3v2 tag's
  // track "A1" reads as track 0, its date "unknown" as year 0, and a COMM frame without
  // text hides the described ones behind it. An empty source (the ID3v1 tag made for
  // every MPEG file that has none) would remove those at every save.
  const String title = source->title();
  if(!title.isEmpty() && target->title().isEmpty())
    target->setTitle(title);
  const String artist = source->artist();
  if(!artist.isEmpty() && target->artist().isEmpty())
    target->setArtist(artist);
  const String album = source->album();
  if(!album.isEmpty() && target->album().isEmpty())
    target->setAlbum(album);
  const String comment = source->comment();
  if(!comment.isEmpty() && target->comment().isEmpty())
    target->setComment(comment);
  const String genre = source->genre();
  if(!genre.isEmpty() && target->genre().isEmpty())
    target->setGenre(genre);
  const unsigned year = source->year();
  if(year != 0 && target->year() == 0)
    target->setYear(year);
  const unsigned track = source->track();
  if(track != 0 && target->track() == 0)
    target->setTrack(track);
}

bool Tag::unionProperties(PropertyMap &) const
{
  return false;
}

void Tag::unionRemoveUnsupportedProperties(const StringList &)
{
}

} // namespace Mireth

/*
 * Stores three texts and offers them both through single getters and setters and as a property
 * map. Both ways work on the same private strings, so a change through one shows in the other.
 * Texts are kept at full length here.
 */
#include "mireth/mod/modtag.h"

using namespace Mireth;

class Mod::Tag::TagPrivate
{
public:
  String title;
  String comment;
  String trackerName;
};

Mod::Tag::Tag() : d(new TagPrivate())
{
}

Mod::Tag::~Tag()
{
  delete d;
}

String Mod::Tag::title() const
{
  return d->title;
}

String Mod::Tag::artist() const
{
  return String();
}

String Mod::Tag::album() const
{
  return String();
}

String Mod::Tag::comment() const
{
  return d->comment;
}

String Mod::Tag::genre() const
{
  return String();
}

unsigned Mod::Tag::year() const
{
  return 0;
}

unsigned Mod::Tag::track() const
{
  return 0;
}

String Mod::Tag::trackerName() const
{
  return d->trackerName;
}

void Mod::Tag::setTitle(const String &title)
{
  d->title = title;
}

void Mod::Tag::setArtist(const String &)
{
}

void Mod::Tag::setAlbum(const String &)
{
}

void Mod::Tag::setComment(const String &comment)
{
  d->comment = comment;
}

void Mod::Tag::setGenre(const String &)
{
}

void Mod::Tag::setYear(unsigned)
{
}

void Mod::Tag::setTrack(unsigned)
{
}

void Mod::Tag::setTrackerName(const String &trackerName)
{
  d->trackerName = trackerName;
}

PropertyMap Mod::Tag::properties() const
{
  PropertyMap map;
  map["TITLE"] = StringList(d->title);
  map["COMMENT"] = StringList(d->comment);
  // Leaving the key out loses nothing on a round trip, since setProperties() clears the field when
  // the key is absent.
  if(!d->trackerName.isEmpty())
    map["TRACKERNAME"] = StringList(d->trackerName);
  return map;
}

PropertyMap Mod::Tag::setProperties(const PropertyMap &properties)
{
  PropertyMap rest = properties;
  // Must come before the loop, where front() needs a list with at least one value.
  rest.removeEmpty();

  // The references bind to the stored strings, so assigning to a field in the loop changes the tag
  // itself.
  const struct {
    const char *key;
    String &field;
  } fields[] = {
    { "TITLE", d->title },
    { "COMMENT", d->comment },
    { "TRACKERNAME", d->trackerName },
  };
  for(const auto &f : fields) {
    const auto it = rest.find(f.key);
    if(it == rest.end()) {
      f.field.clear();
      continue;
    }
    StringList &values = it->second;
    // Copied before the erase, which may destroy the list. With "TITLE" holding A and B, the title
    // becomes A and B stays in the returned map.
    f.field = values.front();
    if(values.size() == 1)
      rest.erase(it);
    else
      values.erase(values.begin());
  }
  return rest;
}

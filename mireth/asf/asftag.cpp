/*
 * Keeps the five description fields as plain strings and the other metadata as a map from
 * attribute name to value list. ReadAttributes::addTo() queues the raw payloads in the tag, and
 * the first call that needs the map parses them into it. properties() is the exception: while
 * payloads are queued, it reads the records directly and leaves them queued. Edits go through the
 * same map accessor, so they act on the parsed file values and are not undone by a later parse.
 */
#include "mireth/asf/asftag.h"

#include "mireth/asf/asfattributerecord_p.h"
#include "mireth/asf/asfnames_p.h"
#include "mireth/asf/asfobject_p.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace Mireth;

namespace {

// A text number as the unsigned value of a field; text that is not a positive number
// gives 0.
unsigned int textToNumber(const String &text)
{
  // The sign is tested before the cast, since -1 would otherwise become 4294967295.
  const int value = text.toInt();
  return value > 0 ? static_cast<unsigned int>(value) : 0;
}

} // namespace

// Const methods of Tag reach this object through a pointer to non-const, so even a plain read such
// as album() may run the parse and change the map.
class ASF::Tag::TagPrivate
{
public:
  String title;
  String artist;
  String copyright;
  String comment;
  String rating;

  // The attributes, with the records read from the file and not parsed yet added first.
  AttributeListMap &attributes()
  {
    parsePending();
    return attributeListMap;
  }

  // The first value under name, or null when there is none.
  const Attribute *first(const String &name)
  {
    // The returned pointer refers into the map, so it is good only until that name's list is
    // changed or removed.
    const AttributeListMap &map = attributes();
    const auto it = map.find(name);
    // A name can be present with no values, for example after setAttribute() with an empty list,
    // so finding it is not enough before front().
    if(it == map.end() || it->second.isEmpty())
      return nullptr;
    return &it->second.front();
  }

  // The payloads of the attribute objects read, by record kind (see ReadAttributes).
  // Their records become attributes when the attributes are first needed: the
  // property map of a file just read is built from the records themselves.
  std::vector<ByteVector> pending[3];

  bool hasPending() const
  {
    return !pending[0].empty() || !pending[1].empty() || !pending[2].empty();
  }

  // Appends the queued records to the map in the order of kinds 0, 1, 2. A name found in several
  // objects therefore keeps all its values, those of kind 0 first, and first() picks from that
  // order.
  void parsePending()
  {
    if(!hasPending())
      return;
    // The queue is emptied before parsing, so each payload is parsed once and later calls return
    // at the check above.
    std::vector<ByteVector> payloads[3];
    for(int kind = 0; kind < 3; ++kind)
      payloads[kind].swap(pending[kind]);
    for(int kind = 0; kind < 3; ++kind) {
      for(const ByteVector &payload : payloads[kind]) {
        forEachAttributeRecord(payload, kind, [&](const AttributeRecord &record) {
          unsigned offset = record.start;
          Attribute attribute;
          const String name = attribute.parse(payload, offset, kind);
          attributeListMap[name].append(attribute);
        });
      }
    }
  }

private:
  AttributeListMap attributeListMap;
};

// Hands the collected payloads to the tag behind those already queued, kind by kind. The source
// lists are cleared, so a second call adds nothing twice.
void ASF::ReadAttributes::addTo(Tag *tag)
{
  for(int kind = 0; kind < 3; ++kind) {
    auto &pending = tag->d->pending[kind];
    pending.insert(pending.end(), byKind[kind].begin(), byKind[kind].end());
    byKind[kind].clear();
  }
}

ASF::Tag::Tag() : d(new TagPrivate())
{
}

ASF::Tag::~Tag()
{
  delete d;
}

String ASF::Tag::title() const
{
  return d->title;
}

String ASF::Tag::artist() const
{
  return d->artist;
}

String ASF::Tag::album() const
{
  const Attribute *value = d->first("WM/AlbumTitle");
  return value ? value->toString() : String();
}

String ASF::Tag::comment() const
{
  return d->comment;
}

String ASF::Tag::genre() const
{
  const Attribute *value = d->first("WM/Genre");
  return value ? value->toString() : String();
}

String ASF::Tag::rating() const
{
  return d->rating;
}

String ASF::Tag::copyright() const
{
  return d->copyright;
}

unsigned int ASF::Tag::year() const
{
  const Attribute *value = d->first("WM/Year");
  return value ? textToNumber(value->toString()) : 0;
}

// A present WM/TrackNumber decides the result even when its text is no number: the answer is then
// 0, and WM/Track is not consulted.
unsigned int ASF::Tag::track() const
{
  if(const Attribute *value = d->first("WM/TrackNumber")) {
    // A DWORD is returned directly, without the detour through text and a signed int.
    if(value->type() == Attribute::DWordType)
      return value->toUInt();
    return textToNumber(value->toString());
  }
  if(const Attribute *value = d->first("WM/Track"))
    return value->toUInt();
  return 0;
}

void ASF::Tag::setTitle(const String &value)
{
  d->title = value;
}

void ASF::Tag::setArtist(const String &value)
{
  d->artist = value;
}

void ASF::Tag::setCopyright(const String &value)
{
  d->copyright = value;
}

void ASF::Tag::setComment(const String &value)
{
  d->comment = value;
}

void ASF::Tag::setRating(const String &value)
{
  d->rating = value;
}

// An empty value is stored too, as an attribute with empty text, so isEmpty() is false afterwards;
// removeItem() takes the name out.
void ASF::Tag::setAlbum(const String &value)
{
  setAttribute("WM/AlbumTitle", Attribute(value));
}

void ASF::Tag::setGenre(const String &value)
{
  setAttribute("WM/Genre", Attribute(value));
}

void ASF::Tag::setYear(unsigned int value)
{
  setAttribute("WM/Year", Attribute(String::number(static_cast<int>(value))));
}

// An existing WM/Track stays in the map, but track() looks at WM/TrackNumber first and so returns
// the new number.
void ASF::Tag::setTrack(unsigned int value)
{
  setAttribute("WM/TrackNumber", Attribute(String::number(static_cast<int>(value))));
}

bool ASF::Tag::isEmpty() const
{
  // The map itself is tested, so a name whose value list is empty still counts as content.
  return Mireth::Tag::isEmpty() && d->copyright.isEmpty() && d->rating.isEmpty() &&
         d->attributes().isEmpty();
}

ASF::AttributeListMap &ASF::Tag::attributeListMap()
{
  return d->attributes();
}

const ASF::AttributeListMap &ASF::Tag::attributeListMap() const
{
  return d->attributes();
}

bool ASF::Tag::contains(const String &name) const
{
  return d->attributes().contains(name);
}

ASF::AttributeList ASF::Tag::attribute(const String &name) const
{
  const auto it = d->attributes().find(name);
  // The lookup above has already parsed the queue, so this second call returns the same unchanged
  // map and its end() can be compared with the iterator.
  return it != d->attributes().end() ? it->second : AttributeList();
}

void ASF::Tag::setAttribute(const String &name, const Attribute &attribute)
{
  AttributeList values;
  values.append(attribute);
  d->attributes().insert(name, values);
}

void ASF::Tag::setAttribute(const String &name, const AttributeList &values)
{
  d->attributes().insert(name, values);
}

void ASF::Tag::addAttribute(const String &name, const Attribute &attribute)
{
  d->attributes()[name].append(attribute);
}

void ASF::Tag::removeItem(const String &name)
{
  // Parsing comes before the erase; a record still queued would otherwise bring the name back
  // later.
  d->attributes().erase(name);
}

// Builds the map in one of two ways, from queued records or from parsed attributes, and both must
// give the same result: a change to one branch belongs in the other as well. The rating has no key
// here and is not reported.
PropertyMap ASF::Tag::properties() const
{
  static const String fieldKeys[] = { String("TITLE"), String("ARTIST"), String("COPYRIGHT"),
                                      String("COMMENT") };
  // Runs parallel to fieldKeys: index i must mean the same field in both arrays.
  const String *fields[] = { &d->title, &d->artist, &d->copyright, &d->comment };

  PropertyMap map;
  for(int i = 0; i < 4; ++i) {
    if(!fields[i]->isEmpty())
      map[fieldKeys[i]].append(*fields[i]);
  }

  // Numeric attributes (WM/BeatsPerMinute and WM/TrackNumber are often DWORDs) give
  // their decimal value: an empty text would lose the number on the next save of the
  // property map. Values of the other types that are not text give an empty text.
  if(d->hasPending()) {
    // Straight from the records, which stay unparsed for later. A name stands for one
    // key, so the values of a key come in the order of the attribute list; the names
    // without a key are listed once each, sorted, as the attribute map would list them.
    std::vector<String> unsupported;
    unsupported.reserve(16);
    for(int kind = 0; kind < 3; ++kind) {
      for(const ByteVector &payload : d->pending[kind]) {
        forEachAttributeRecord(payload, kind, [&](const AttributeRecord &record) {
          const String *key = nullptr;
          String name = record.name(payload, &key);
          if(!key) {
            unsupported.push_back(std::move(name));
            return;
          }
          StringList &values = map[*key];
          if(AttributeRecord::isNumberType(record.type))
            values.append(AttributeRecord::numberText(record.number(payload, kind)));
          else if(record.type == Attribute::UnicodeType)
            values.append(record.text(payload));
          else
            values.append(String());
        });
      }
    }
    // Pointers are sorted instead of strings; they stay valid because unsupported no longer grows
    // from here on.
    std::vector<const String *> sorted;
    sorted.reserve(unsupported.size());
    for(const String &name : unsupported)
      sorted.push_back(&name);
    std::sort(sorted.begin(), sorted.end(),
              [](const String *a, const String *b) { return *a < *b; });
    StringList &names = map.unsupportedData();
    // Equal names are neighbours after sorting, so comparing with the previous one drops repeats:
    // B, A, B is listed as A, B.
    for(size_t i = 0; i < sorted.size(); ++i) {
      if(i == 0 || *sorted[i] != *sorted[i - 1])
        names.append(*sorted[i]);
    }
    return map;
  }

  // Nothing is queued at this point, so this call only returns the map.
  const AttributeListMap &attributes = d->attributes();
  for(const auto &entry : attributes) {
    const String *key = propertyKeyOf(entry.first);
    if(!key) {
      map.unsupportedData().append(entry.first);
      continue;
    }
    // Skipped before map[*key], which would create a key without values.
    if(entry.second.isEmpty())
      continue;
    StringList &values = map[*key];
    for(const auto &value : entry.second) {
      if(AttributeRecord::isNumberType(value.type()))
        values.append(AttributeRecord::numberText(value.toULongLong()));
      else
        values.append(value.toString());
    }
  }
  return map;
}

void ASF::Tag::removeUnsupportedProperties(const StringList &names)
{
  for(const auto &name : names)
    d->attributes().erase(name);
}

// Works in two passes: the first removes what the tag has but map lacks or holds empty, the second
// stores the entries of map. The rating and attributes without a property key are left as they
// are.
PropertyMap ASF::Tag::setProperties(const PropertyMap &map)
{
  // A separate copy, so fields and attributes can be removed while looping over it.
  const PropertyMap original = properties();
  for(const auto &entry : original) {
    const auto it = map.find(entry.first);
    if(it != map.end() && !it->second.isEmpty())
      continue;
    if(entry.first == "TITLE")
      d->title.clear();
    else if(entry.first == "ARTIST")
      d->artist.clear();
    else if(entry.first == "COMMENT")
      d->comment.clear();
    else if(entry.first == "COPYRIGHT")
      d->copyright.clear();
    else
      d->attributes().erase(nameForKey(entry.first));
  }

  PropertyMap ignored;
  for(const auto &entry : map) {
    const String name = nameForKey(entry.first);
    if(name.isEmpty()) {
      // A field holds one string, so several values are joined: "A" and "B" become "A B".
      const String joined = entry.second.toString(" ");
      if(entry.first == "TITLE")
        d->title = joined;
      else if(entry.first == "ARTIST")
        d->artist = joined;
      else if(entry.first == "COMMENT")
        d->comment = joined;
      else if(entry.first == "COPYRIGHT")
        d->copyright = joined;
      else
        ignored.insert(entry.first, entry.second);
      continue;
    }
    // Old values go first because addAttribute() appends; an entry with no values thus just
    // removes the attribute.
    d->attributes().erase(name);
    for(const auto &value : entry.second)
      addAttribute(name, Attribute(value));
  }
  return ignored;
}

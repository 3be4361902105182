/*
 * Holds the metadata items of an MP4 file in a map from item name to value, and converts between
 * that map, the atoms of the "ilst" list and the unified property view. The constructor reads each
 * child of "ilst" through parseItem(); getters, setters and properties then work on the map alone,
 * and the file changes only in save() and strip(). itemKind() picks the binary form from the name
 * for both parseItem() and renderItem(), so the two have to agree on each kind. save() renders the
 * whole map into a new list and hands it to Layout, which does the writing.
 */
#include "mireth/mp4/mp4tag.h"

#include "mireth/framework/file.h"
#include "mireth/id3/v1/id3v1genres.h"
#include "mireth/mp4/mp4atomdata_p.h"
#include "mireth/mp4/mp4layout_p.h"

using namespace Mireth;

namespace {

// How an item is read and written; the item's name alone decides.
enum class Kind {
  FreeForm,    // "----": mean, name, then data atoms
  TrackPair,   // number and total, 8 value bytes
  DiscPair,    // number and total, 6 value bytes
  Bool,
  Short,       // signed 16-bit
  Rate,        // text when stored as text, else signed 16-bit
  UInt,
  LongLong,
  Byte,
  Genre,       // ID3v1 genre number plus one; read into "\u00A9gen"
  Covers,
  AnyText,     // text in data atoms of any type, written as type 0
  Text,        // text in UTF-8 data atoms
  None         // not four characters: not read, not written
};

template <size_t N> bool isOneOf(const String &name, const char *const (&names)[N])
{
  for(const char *n : names) {
    if(name == n)
      return true;
  }
  return false;
}

// The order of the tests matters: a free-form name such as "----:com.apple.iTunes:ISRC" is longer
// than four characters and has to be caught before the size check. A four-character name that no
// test mentions is taken as text. A new kind needs handling in both parseItem() and renderItem().
Kind itemKind(const String &name)
{
  static const char *const boolItems[] = {"cpil", "pgap", "pcst", "hdvd", "shwm"};
  static const char *const shortItems[] = {"tmpo", "\xa9" "mvi", "\xa9" "mvc"};
  static const char *const uintItems[] = {"tvsn", "tves", "cnID", "sfID", "atID", "geID", "cmID"};
  static const char *const byteItems[] = {"stik", "rtng", "akID"};

  if(name.startsWith("----"))
    return Kind::FreeForm;
  if(name.size() != 4)
    return Kind::None;
  if(name == "trkn")
    return Kind::TrackPair;
  if(name == "disk")
    return Kind::DiscPair;
  if(isOneOf(name, boolItems))
    return Kind::Bool;
  if(isOneOf(name, shortItems))
    return Kind::Short;
  if(name == "rate")
    return Kind::Rate;
  if(isOneOf(name, uintItems))
    return Kind::UInt;
  if(name == "plID")
    return Kind::LongLong;
  if(isOneOf(name, byteItems))
    return Kind::Byte;
  if(name == "gnre")
    return Kind::Genre;
  if(name == "covr")
    return Kind::Covers;
  if(name == "purl" || name == "egid")
    return Kind::AnyText;
  return Kind::Text;
}

// The item names and property keys of the unified view, in this order.
struct PropertyPair {
  const char *item;
  const char *key;
};

// The literals are split after the A9 escape because a hex escape runs on through the hex digits
// that follow it: joined to "alb", it would swallow the a and the b. Each key stands once, so
// itemForKey() can read the table backwards. An item absent here shows up in properties() only as
// unsupported data.
const PropertyPair propertyTable[] = {
  {"\xa9" "nam", "TITLE"},
  {"\xa9" "ART", "ARTIST"},
  {"\xa9" "alb", "ALBUM"},
  {"\xa9" "cmt", "COMMENT"},
  {"\xa9" "gen", "GENRE"},
  {"\xa9" "day", "DATE"},
  {"\xa9" "wrt", "COMPOSER"},
  {"\xa9" "grp", "GROUPING"},
  {"aART", "ALBUMARTIST"},
  {"trkn", "TRACKNUMBER"},
  {"disk", "DISCNUMBER"},
  {"cpil", "COMPILATION"},
  {"tmpo", "BPM"},
  {"cprt", "COPYRIGHT"},
  {"\xa9" "lyr", "LYRICS"},
  {"\xa9" "too", "ENCODEDBY"},
  {"soal", "ALBUMSORT"},
  {"soaa", "ALBUMARTISTSORT"},
  {"soar", "ARTISTSORT"},
  {"sonm", "TITLESORT"},
  {"soco", "COMPOSERSORT"},
  {"sosn", "SHOWSORT"},
  {"shwm", "SHOWWORKMOVEMENT"},
  {"pgap", "GAPLESSPLAYBACK"},
  {"pcst", "PODCAST"},
  {"catg", "PODCASTCATEGORY"},
  {"desc", "PODCASTDESC"},
  {"egid", "PODCASTID"},
  {"purl", "PODCASTURL"},
  {"tves", "TVEPISODE"},
  {"tven", "TVEPISODEID"},
  {"tvnn", "TVNETWORK"},
  {"tvsn", "TVSEASON"},
  {"tvsh", "TVSHOW"},
  {"\xa9" "wrk", "WORK"},
  {"\xa9" "mvn", "MOVEMENTNAME"},
  {"\xa9" "mvi", "MOVEMENTNUMBER"},
  {"\xa9" "mvc", "MOVEMENTCOUNT"},
  {"----:com.apple.iTunes:MusicBrainz Track Id", "MUSICBRAINZ_TRACKID"},
  {"----:com.apple.iTunes:MusicBrainz Artist Id", "MUSICBRAINZ_ARTISTID"},
  {"----:com.apple.iTunes:MusicBrainz Album Id", "MUSICBRAINZ_ALBUMID"},
  {"----:com.apple.iTunes:MusicBrainz Album Artist Id", "MUSICBRAINZ_ALBUMARTISTID"},
  {"----:com.apple.iTunes:MusicBrainz Release Group Id", "MUSICBRAINZ_RELEASEGROUPID"},
  {"----:com.apple.iTunes:MusicBrainz Release Track Id", "MUSICBRAINZ_RELEASETRACKID"},
  {"----:com.apple.iTunes:MusicBrainz Work Id", "MUSICBRAINZ_WORKID"},
  {"----:com.apple.iTunes:MusicBrainz Album Release Country", "RELEASECOUNTRY"},
  {"----:com.apple.iTunes:MusicBrainz Album Status", "RELEASESTATUS"},
  {"----:com.apple.iTunes:MusicBrainz Album Type", "RELEASETYPE"},
  {"----:com.apple.iTunes:ARTISTS", "ARTISTS"},
  {"----:com.apple.iTunes:originaldate", "ORIGINALDATE"},
  {"----:com.apple.iTunes:ASIN", "ASIN"},
  {"----:com.apple.iTunes:LABEL", "LABEL"},
  {"----:com.apple.iTunes:LYRICIST", "LYRICIST"},
  {"----:com.apple.iTunes:CONDUCTOR", "CONDUCTOR"},
  {"----:com.apple.iTunes:REMIXER", "REMIXER"},
  {"----:com.apple.iTunes:ENGINEER", "ENGINEER"},
  {"----:com.apple.iTunes:PRODUCER", "PRODUCER"},
  {"----:com.apple.iTunes:DJMIXER", "DJMIXER"},
  {"----:com.apple.iTunes:MIXER", "MIXER"},
  {"----:com.apple.iTunes:SUBTITLE", "SUBTITLE"},
  {"----:com.apple.iTunes:DISCSUBTITLE", "DISCSUBTITLE"},
  {"----:com.apple.iTunes:MOOD", "MOOD"},
  {"----:com.apple.iTunes:ISRC", "ISRC"},
  {"----:com.apple.iTunes:CATALOGNUMBER", "CATALOGNUMBER"},
  {"----:com.apple.iTunes:BARCODE", "BARCODE"},
  {"----:com.apple.iTunes:SCRIPT", "SCRIPT"},
  {"----:com.apple.iTunes:LANGUAGE", "LANGUAGE"},
  {"----:com.apple.iTunes:LICENSE", "LICENSE"},
  {"----:com.apple.iTunes:MEDIA", "MEDIA"},
};

// These three lists choose the conversion in properties() and setProperties() alike; a key in none
// of them is passed through as a list of strings. A table entry for a numeric item therefore needs
// its key in one of them too.
const char *const pairKeys[] = {"TRACKNUMBER", "DISCNUMBER"};
const char *const intKeys[] = {"BPM", "MOVEMENTNUMBER", "MOVEMENTCOUNT", "TVEPISODE", "TVSEASON"};
const char *const boolKeys[] = {"COMPILATION", "SHOWWORKMOVEMENT", "GAPLESSPLAYBACK", "PODCAST"};

const char *keyForItem(const String &name)
{
  for(const PropertyPair &pair : propertyTable) {
    if(name == pair.item)
      return pair.key;
  }
  return nullptr;
}

// Property key to item name, built on first use.
const Map<String, String> &itemForKey()
{
  static const Map<String, String> table = [] {
    Map<String, String> m;
    for(const PropertyPair &pair : propertyTable)
      m.insert(String(pair.key), String(pair.item));
    return m;
  }();
  return table;
}

// Latin-1 turns U+00A9 into the single byte A9 and keeps the name at four bytes, the reverse of
// how parseItem() reads it; UTF-8 would make it two bytes and the name five.
ByteVector atomName(const String &itemName)
{
  return itemName.data(String::Latin1);
}

// ---- reading ---------------------------------------------------------------------

// ---- rendering -------------------------------------------------------------------

ByteVector renderData(const ByteVector &name, MP4::AtomDataType type, const ByteVectorList &values)
{
  ByteVector dataAtoms;
  // Each value gets a "data" atom of its own: four bytes of type, four zero bytes, then the value.
  // With 8-byte atom headers, a one-byte value makes 17 bytes of "data" inside a 25-byte item.
  for(const ByteVector &value : values)
    dataAtoms.append(MP4::renderAtom("data", ByteVector::fromUInt(type, true) +
                                                 ByteVector::fromUInt(0, true) + value));
  return MP4::renderAtom(name, dataAtoms);
}

ByteVectorList utf8List(const StringList &values)
{
  ByteVectorList list;
  for(const String &s : values)
    list.append(s.data(String::UTF8));
  return list;
}

ByteVector renderFreeForm(const String &name, const MP4::Item &item)
{
  // "----:com.apple.iTunes:ISRC" splits into "----", the mean and the name. With any other number
  // of parts there is no atom to build, and the empty result adds nothing to the list in save().
  const StringList parts = name.split(":");
  if(parts.size() != 3)
    return ByteVector();

  ByteVector payload;
  payload.append(MP4::renderAtom("mean", ByteVector::fromUInt(0, true) + parts[1].data(String::UTF8)));
  payload.append(MP4::renderAtom("name", ByteVector::fromUInt(0, true) + parts[2].data(String::UTF8)));

  MP4::AtomDataType type = item.atomDataType();
  ByteVectorList values;
  // An undefined type is settled by the content: strings are written as UTF-8, otherwise the byte
  // vectors go out as implicit. A type that is set decides by itself which of the two lists is
  // read, so it has to match the content.
  if(type == MP4::TypeUndefined) {
    if(!item.toStringList().isEmpty()) {
      type = MP4::TypeUTF8;
      values = utf8List(item.toStringList());
    }
    else {
      type = MP4::TypeImplicit;
      values = item.toByteVectorList();
    }
  }
  else if(type == MP4::TypeUTF8) {
    values = utf8List(item.toStringList());
  }
  else {
    values = item.toByteVectorList();
  }

  for(const ByteVector &value : values)
    payload.append(MP4::renderAtom("data", ByteVector::fromUInt(type, true) +
                                              ByteVector::fromUInt(0, true) + value));
  return MP4::renderAtom("----", payload);
}

ByteVector renderCovr(const MP4::Item &item)
{
  ByteVector payload;
  // renderData() writes one type for all its values, but each picture carries its own format, so
  // the atoms are built here.
  for(const MP4::CoverArt &cover : item.toCoverArtList())
    payload.append(MP4::renderAtom("data", ByteVector::fromUInt(cover.format(), true) +
                                              ByteVector::fromUInt(0, true) + cover.data()));
  return MP4::renderAtom("covr", payload);
}

ByteVectorList single(const ByteVector &value)
{
  ByteVectorList list;
  list.append(value);
  return list;
}

ByteVector shortValue(int value)
{
  // The cast keeps the low 16 bits, so the value has to lie in -32768 to 32767; 70000 would come
  // out as 4464.
  return ByteVector::fromShort(static_cast<short>(value), true);
}

// One item atom, or nothing for an item that has no atom form.
ByteVector renderItem(const String &name, const MP4::Item &item)
{
  const ByteVector atom = atomName(name);
  switch(itemKind(name)) {
  case Kind::FreeForm:
    return renderFreeForm(name, item);
  case Kind::TrackPair:
  case Kind::DiscPair: {
    // two zero bytes, number, total; "trkn" has two more zero bytes
    const MP4::Item::IntPair pair = item.toIntPair();
    // Track 3 of 12 becomes 00 00 00 03 00 0C 00 00, disc 1 of 2 becomes 00 00 00 01 00 02.
    // parseItem() reads the numbers back from bytes 2 and 4 in both forms.
    ByteVector value = shortValue(0) + shortValue(pair.first) + shortValue(pair.second);
    if(itemKind(name) == Kind::TrackPair)
      value.append(shortValue(0));
    return renderData(atom, MP4::TypeImplicit, single(value));
  }
  case Kind::Bool:
    return renderData(atom, MP4::TypeInteger, single(ByteVector(1, item.toBool() ? 1 : 0)));
  case Kind::Short:
    return renderData(atom, MP4::TypeInteger, single(shortValue(item.toInt())));
  case Kind::Rate:
    if(!item.toStringList().isEmpty())
      return renderData(atom, MP4::TypeUTF8, utf8List(item.toStringList()));
    return renderData(atom, MP4::TypeInteger, single(shortValue(item.toInt())));
  case Kind::UInt:
    return renderData(atom, MP4::TypeInteger, single(ByteVector::fromUInt(item.toUInt(), true)));
  case Kind::LongLong:
    return renderData(atom, MP4::TypeInteger, single(ByteVector::fromLongLong(item.toLongLong(), true)));
  case Kind::Byte:
    return renderData(atom, MP4::TypeInteger, single(ByteVector(1, static_cast<char>(item.toByte()))));
  case Kind::Covers:
    return renderCovr(item);
  case Kind::AnyText:
    return renderData(atom, MP4::TypeImplicit, utf8List(item.toStringList()));
  case Kind::Genre:
  case Kind::Text:
    return renderData(atom, MP4::TypeUTF8, utf8List(item.toStringList()));
  case Kind::None:
    break;
  }
  return ByteVector();
}

} // namespace

class MP4::Tag::TagPrivate
{
public:
  // Both pointers are borrowed: nothing here deletes them, so the file and the atom tree must
  // outlive the tag's last save() or strip(). They stay null in a tag made by the default
  // constructor, which can hold items but not save them.
  Mireth::File *file = nullptr;
  Atoms *atoms = nullptr;
  ItemMap items;

  // Reading keeps the first of two equally named atoms.
  void addItem(const String &name, const Item &item)
  {
    if(!items.contains(name))
      items.insert(name, item);
  }

  void parseItem(const Atom *atom);
  bool write(const ByteVector &ilst);
};

void MP4::Tag::TagPrivate::parseItem(const Atom *atom)
{
  // Item atoms are read with 8-byte headers.
  file->seek(atom->offset + 8);
  const ByteVector payload = file->readBlock(static_cast<unsigned long>(atom->length - 8));
  const String name(atom->name, String::Latin1);
  const Kind kind = itemKind(name);

  switch(kind) {
  case Kind::FreeForm: {
    const AtomDataList entries = parseDataAtoms(payload, -1, true);
    // The first two entries supply the middle and last parts of the item name, so fewer than three
    // means there is no value to store.
    if(entries.size() < 3)
      return;
    AtomDataList::ConstIterator it = entries.begin();
    String itemName = "----:";
    itemName += String(it->data, String::UTF8);
    ++it;
    itemName += ":";
    itemName += String(it->data, String::UTF8);
    ++it;
    // The third entry's type decides for all the values.
    const AtomDataType type = it->type;
    Item item;
    if(type == TypeUTF8) {
      StringList values;
      for(; it != entries.end(); ++it)
        values.append(String(it->data, String::UTF8));
      item = Item(values);
    }
    else {
      ByteVectorList values;
      for(; it != entries.end(); ++it)
        values.append(it->data);
      item = Item(values);
    }
    // The type is kept with the item so that renderFreeForm() writes the values back under the
    // type they were read with.
    item.setAtomDataType(type);
    addItem(itemName, item);
    return;
  }
  case Kind::Covers: {
    CoverArtList covers;
    for(const AtomData &entry : parseDataAtoms(payload, -1, false)) {
      const unsigned int t = entry.type;
      // The check has to precede the cast to CoverArt::Format: it lets through just the five types
      // listed, and entries of another type are passed over. When none is left, no item is added.
      if(t == TypeImplicit || t == TypeGIF || t == TypeJPEG || t == TypePNG || t == TypeBMP)
        covers.append(CoverArt(static_cast<CoverArt::Format>(t), entry.data));
    }
    if(!covers.isEmpty())
      addItem(name, Item(covers));
    return;
  }
  case Kind::AnyText:
  case Kind::Text: {
    StringList values;
    for(const AtomData &entry : parseDataAtoms(payload, kind == Kind::AnyText ? -1L : static_cast<long>(TypeUTF8), false))
      values.append(String(entry.data, String::UTF8));
    if(!values.isEmpty())
      addItem(name, Item(values));
    return;
  }
  case Kind::None:
    return;
  default:
    break;
  }

  // The numeric kinds read the first "data" atom of any type.
  const AtomDataList entries = parseDataAtoms(payload, -1, false);
  if(entries.isEmpty())
    return;
  const ByteVector value = entries.front().data;

  switch(kind) {
  case Kind::TrackPair:
  case Kind::DiscPair:
    addItem(name, Item(static_cast<int>(value.toShort(2, true)), static_cast<int>(value.toShort(4, true))));
    break;
  case Kind::Bool:
    // An empty value counts as false, and the test for it keeps at(0) off an empty vector. Any
    // nonzero byte is true and is written back as 1.
    addItem(name, Item(!value.isEmpty() && value.at(0) != 0));
    break;
  case Kind::Short:
    addItem(name, Item(static_cast<int>(value.toShort(0, true))));
    break;
  case Kind::Rate:
    if(entries.front().type == TypeUTF8)
      addItem(name, Item(StringList(String(value, String::UTF8))));
    else
      addItem(name, Item(static_cast<int>(value.toShort(0, true))));
    break;
  case Kind::UInt:
    addItem(name, Item(value.toUInt(0, true)));
    break;
  case Kind::LongLong:
    addItem(name, Item(value.toLongLong(0, true)));
    break;
  case Kind::Byte:
    addItem(name, Item(static_cast<unsigned char>(value.at(0))));
    break;
  case Kind::Genre: {
    // A stored 18 gives genre(17), "Rock"; values below 1 name no genre and are dropped. The
    // result goes under the name of the text genre, so when a file has both atoms the one that
    // comes first is kept, and save() writes the genre as text.
    const int number = value.toShort(0, true);
    if(number >= 1)
      addItem("\xa9" "gen", Item(StringList(ID3v1::genre(number - 1))));
    break;
  }
  default:
    break;
  }
}

MP4::Tag::Tag() : d(new TagPrivate())
{
}

MP4::Tag::Tag(Mireth::File *file, Atoms *atoms) : d(new TagPrivate())
{
  d->file = file;
  d->atoms = atoms;

  // A missing list is no error: the tag starts empty but keeps the file and tree, so save() can
  // still create the list.
  Atom *ilst = atoms ? atoms->find("moov", "udta", "meta", "ilst") : nullptr;
  if(!ilst || !file)
    return;
  for(const Atom *atom : ilst->children)
    d->parseItem(atom);
}

MP4::Tag::~Tag()
{
  delete d;
}

// ---- the seven basic fields -----------------------------------------------------

namespace {

String joined(const MP4::ItemMap &items, const char *name, const char *separator)
{
  MP4::ItemMap::ConstIterator it = items.find(name);
  if(it == items.end())
    return String();
  return it->second.toStringList().toString(separator);
}

// An empty string removes the item, so it does not stay in the map as an empty text. Otherwise the
// whole value list gives way to one string: passing artist() back to setArtist() turns "A" and "B"
// into the single value "A, B".
void setText(MP4::ItemMap &items, const char *name, const String &value)
{
  if(value.isEmpty())
    items.erase(name);
  else
    items.insert(name, MP4::Item(StringList(value)));
}

} // namespace

String MP4::Tag::title() const { return joined(d->items, "\xa9" "nam", ", "); }
String MP4::Tag::artist() const { return joined(d->items, "\xa9" "ART", ", "); }
String MP4::Tag::album() const { return joined(d->items, "\xa9" "alb", ", "); }
String MP4::Tag::comment() const { return joined(d->items, "\xa9" "cmt", ", "); }
String MP4::Tag::genre() const { return joined(d->items, "\xa9" "gen", ", "); }

unsigned int MP4::Tag::year() const
{
  return static_cast<unsigned int>(joined(d->items, "\xa9" "day", " ").toInt());
}

unsigned int MP4::Tag::track() const
{
  ItemMap::ConstIterator it = d->items.find("trkn");
  if(it == d->items.end())
    return 0;
  return static_cast<unsigned int>(it->second.toIntPair().first);
}

void MP4::Tag::setTitle(const String &value) { setText(d->items, "\xa9" "nam", value); }
void MP4::Tag::setArtist(const String &value) { setText(d->items, "\xa9" "ART", value); }
void MP4::Tag::setAlbum(const String &value) { setText(d->items, "\xa9" "alb", value); }
void MP4::Tag::setComment(const String &value) { setText(d->items, "\xa9" "cmt", value); }
void MP4::Tag::setGenre(const String &value) { setText(d->items, "\xa9" "gen", value); }

// The whole date is replaced: setYear(2004) on "2004-05-01" leaves "2004". Zero removes the item.
void MP4::Tag::setYear(unsigned int value)
{
  if(value == 0)
    d->items.erase("\xa9" "day");
  else
    d->items.insert("\xa9" "day", Item(StringList(String::number(static_cast<int>(value)))));
}

// The pair is built anew with a total of 0, so 3/12 becomes 4 with no total after setTrack(4). To
// set both numbers, use setItem() or the property TRACKNUMBER with "4/12".
void MP4::Tag::setTrack(unsigned int value)
{
  if(value == 0)
    d->items.erase("trkn");
  else
    d->items.insert("trkn", Item(static_cast<int>(value), 0));
}

bool MP4::Tag::isEmpty() const
{
  return d->items.isEmpty();
}

MP4::ItemMap &MP4::Tag::itemListMap()
{
  return d->items;
}

const MP4::ItemMap &MP4::Tag::itemMap() const
{
  return d->items;
}

MP4::Item MP4::Tag::item(const String &name) const
{
  ItemMap::ConstIterator it = d->items.find(name);
  return it == d->items.end() ? Item() : it->second;
}

// The value is not checked against the name. renderItem() reads it with the accessor for the
// name's kind, so "trkn" needs an int pair and "cpil" a bool, and a name of kind None is held here
// but not written.
void MP4::Tag::setItem(const String &name, const Item &value)
{
  d->items.insert(name, value);
}

void MP4::Tag::removeItem(const String &name)
{
  d->items.erase(name);
}

bool MP4::Tag::contains(const String &name) const
{
  return d->items.contains(name);
}

// ---- properties -----------------------------------------------------------------

PropertyMap MP4::Tag::properties() const
{
  PropertyMap props;
  for(ItemMap::ConstIterator it = d->items.begin(); it != d->items.end(); ++it) {
    const char *key = keyForItem(it->first);
    if(!key) {
      // Unsupported entries are item names, not property keys, which is the form
      // removeUnsupportedProperties() erases by.
      props.unsupportedData().append(it->first);
      continue;
    }
    const Item &item = it->second;
    const String k(key);
    if(isOneOf(k, pairKeys)) {
      const Item::IntPair pair = item.toIntPair();
      // A total of 0 stands for none: the pair 3 and 12 gives "3/12", while 3 and 0 gives "3".
      String value = String::number(pair.first);
      if(pair.second != 0)
        value += "/" + String::number(pair.second);
      props.replace(k, StringList(value));
    }
    else if(isOneOf(k, intKeys)) {
      props.replace(k, StringList(String::number(item.toInt())));
    }
    else if(isOneOf(k, boolKeys)) {
      props.replace(k, StringList(String(item.toBool() ? "1" : "0")));
    }
    else {
      props.replace(k, item.toStringList());
    }
  }
  return props;
}

void MP4::Tag::removeUnsupportedProperties(const StringList &names)
{
  for(const String &name : names)
    d->items.erase(name);
}

// Works in two passes: the first removes mapped items whose key is absent from the new map or has
// no values, the second stores what the new map gives. Items without a property key are not
// touched by either, and keys without an item are returned to the caller.
PropertyMap MP4::Tag::setProperties(const PropertyMap &properties)
{
  const Map<String, String> &reverse = itemForKey();

  const PropertyMap current = this->properties();
  for(PropertyMap::ConstIterator it = current.begin(); it != current.end(); ++it) {
    PropertyMap::ConstIterator wanted = properties.find(it->first);
    if(wanted == properties.end() || wanted->second.isEmpty()) {
      Map<String, String>::ConstIterator r = reverse.find(it->first);
      if(r != reverse.end())
        d->items.erase(r->second);
    }
  }

  PropertyMap ignored;
  for(PropertyMap::ConstIterator it = properties.begin(); it != properties.end(); ++it) {
    Map<String, String>::ConstIterator r = reverse.find(it->first);
    if(r == reverse.end()) {
      ignored.insert(it->first, it->second);
      continue;
    }
    const String &name = r->second;
    const StringList &values = it->second;
    // An empty value list removes the item (done above) rather than storing an item
    // without values, which would be written as an item atom with no "data" atom.
    if(values.isEmpty())
      continue;
    if(isOneOf(it->first, pairKeys)) {
      // Pairs, integers and flags take the first value alone. Here "3/12" gives 3 and 12, and "3"
      // gives a total of 0.
      const StringList parts = values.front().split("/");
      d->items.insert(name, Item(parts.front().toInt(), parts.size() > 1 ? parts[1].toInt() : 0));
    }
    else if(isOneOf(it->first, intKeys)) {
      d->items.insert(name, Item(values.front().toInt()));
    }
    else if(isOneOf(it->first, boolKeys)) {
      d->items.insert(name, Item(values.front().toInt() != 0));
    }
    else {
      d->items.insert(name, Item(values));
    }
  }
  return ignored;
}

// ---- saving ---------------------------------------------------------------------

bool MP4::Tag::save()
{
  if(!d->file || !d->atoms || d->file->readOnly())
    return false;

  ByteVector items;
  for(ItemMap::ConstIterator it = d->items.begin(); it != d->items.end(); ++it)
    items.append(renderItem(it->first, it->second));
  // Even with no items this is not empty, since the "ilst" atom still has its header; write()
  // therefore replaces the list and does not remove "meta".
  return d->write(renderAtom("ilst", items));
}

bool MP4::Tag::strip()
{
  // The items go first, so the tag is empty in memory even when the file cannot be written and the
  // result is false.
  d->items.clear();
  if(!d->file || !d->atoms || d->file->readOnly())
    return false;
  return d->write(ByteVector());
}

// An empty vector is the signal from strip() to remove the atom. Layout lives for this one call,
// but it works on the shared atom tree, so a later save() on the same tag starts from the updated
// tree.
bool MP4::Tag::TagPrivate::write(const ByteVector &ilst)
{
  Layout layout(file, atoms);
  return ilst.isEmpty() ? layout.removeMeta() : layout.writeItemList(ilst);
}

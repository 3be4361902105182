#include "mireth/mp4/mp4tag.h"

#include "mireth/framework/file.h"
#include "mireth/framework/fileaccess_p.h"
#include "mireth/id3/v1/id3v1genres.h"
#include "mireth/mp4/mp4atomdata_p.h"
#include "mireth/mp4/mp4headerreader_p.h"
#include "mireth/mp4/mp4itematomspans_p.h"
#include "mireth/mp4/mp4layout_p.h"
#include "mireth/toolkit/sortedsearch_p.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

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

constexpr unsigned int fourcc(const char (&s)[5])
{
  return (static_cast<unsigned int>(static_cast<unsigned char>(s[0])) << 24) |
         (static_cast<unsigned int>(static_cast<unsigned char>(s[1])) << 16) |
         (static_cast<unsigned int>(static_cast<unsigned char>(s[2])) << 8) |
         static_cast<unsigned int>(static_cast<unsigned char>(s[3]));
}

// The four type bytes at `bytes` as one big-endian number.
unsigned int atomType(const char *bytes)
{
  const unsigned char *u = reinterpret_cast<const unsigned char *>(bytes);
  return (static_cast<unsigned int>(u[0]) << 24) | (static_cast<unsigned int>(u[1]) << 16) |
         (static_cast<unsigned int>(u[2]) << 8) | static_cast<unsigned int>(u[3]);
}

// The kind of the item whose atom has the four type bytes `type` (big-endian).
Kind itemKind(unsigned int type)
{
  switch(type) {
  case fourcc("----"):
    return Kind::FreeForm;
  case fourcc("trkn"):
    return Kind::TrackPair;
  case fourcc("disk"):
    return Kind::DiscPair;
  case fourcc("cpil"):
  case fourcc("pgap"):
  case fourcc("pcst"):
  case fourcc("hdvd"):
  case fourcc("shwm"):
    return Kind::Bool;
  case fourcc("tmpo"):
  case fourcc("\xa9" "mvi"):
  case fourcc("\xa9" "mvc"):
    return Kind::Short;
  case fourcc("rate"):
    return Kind::Rate;
  case fourcc("tvsn"):
  case fourcc("tves"):
  case fourcc("cnID"):
  case fourcc("sfID"):
  case fourcc("atID"):
  case fourcc("geID"):
  case fourcc("cmID"):
    return Kind::UInt;
  case fourcc("plID"):
    return Kind::LongLong;
  case fourcc("stik"):
  case fourcc("rtng"):
  case fourcc("akID"):
    return Kind::Byte;
  case fourcc("gnre"):
    return Kind::Genre;
  case fourcc("covr"):
    return Kind::Covers;
  case fourcc("purl"):
  case fourcc("egid"):
    return Kind::AnyText;
  default:
    return Kind::Text;
  }
}

Kind itemKind(const String &name)
{
  if(name.startsWith("----"))
    return Kind::FreeForm;
  if(name.size() != 4)
    return Kind::None;
  unsigned int type = 0;
  for(unsigned i = 0; i < 4; ++i) {
    // Only Latin-1 names are atom names of the kinds above.
    if(static_cast<unsigned int>(name[i]) > 0xFF)
      return Kind::Text;
    type = (type << 8) | static_cast<unsigned int>(name[i]);
  }
  return itemKind(type);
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

template <size_t N> bool isOneOf(const char *key, const char *const (&keys)[N])
{
  for(const char *k : keys) {
    if(std::strcmp(key, k) == 0)
      return true;
  }
  return false;
}

// The text of an item name after "----:", as stored (the units of a String, or the
// bytes read from the file in up to three pieces: mean, ":" and name), compared with
// the rest of a known freeform name below.
struct NameUnits {
  const wchar_t *data;
  unsigned size;
};

struct NameBytes {
  const char *data[3];
  unsigned size[3];
};

// The known names are ordered by the length of their rest first, and those of one
// length by their text read from its end: most steps of a search end on the length,
// and names of one length mostly differ in their last characters (the rests share long
// beginnings, such as "com.apple.iTunes:MusicBrainz ").
int compareLength(unsigned long size, unsigned long restSize)
{
  return size < restSize ? -1 : size > restSize ? 1 : 0;
}

// Negative, zero or positive as `name` sorts before, equals or sorts after the
// Latin-1 text `rest` of `restSize` characters.
int compareName(const NameUnits &name, const char *rest, unsigned restSize)
{
  if(const int order = compareLength(name.size, restSize))
    return order;
  for(unsigned i = restSize; i-- > 0;) {
    const unsigned int c = static_cast<unsigned char>(rest[i]);
    const unsigned int u = static_cast<unsigned int>(name.data[i]);
    if(u != c)
      return u < c ? -1 : 1;
  }
  return 0;
}

// As compareName() for the bytes of `name`, byte by byte.
int compareName(const NameBytes &name, const char *rest, unsigned restSize)
{
  const unsigned long size = static_cast<unsigned long>(name.size[0]) + name.size[1] + name.size[2];
  if(const int order = compareLength(size, restSize))
    return order;
  rest += restSize;
  for(int piece = 3; piece-- > 0;) {
    for(unsigned i = name.size[piece]; i-- > 0;) {
      const unsigned int c = static_cast<unsigned char>(*--rest);
      const unsigned int u = static_cast<unsigned char>(name.data[piece][i]);
      if(u != c)
        return u < c ? -1 : 1;
    }
  }
  return 0;
}

// The order of compareName() between two known rests.
bool restBefore(const char *a, unsigned aSize, const char *b, unsigned bSize)
{
  if(aSize != bSize)
    return aSize < bSize;
  for(unsigned i = aSize; i-- > 0;) {
    if(a[i] != b[i])
      return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
  }
  return false;
}

// How an item's value reads as property values.
enum class ValueForm { Pair, Int, Bool, Text };

// The item names and property keys are made once and shared by every tag: reading and
// listing the items of a file then make no String of them.
struct PropertyEntry {
  // The atom type of a four-character name (0 for a freeform one).
  unsigned int type;
  // The text of a freeform name after "----:" and its length (null and 0 for a
  // four-character one).
  unsigned freeFormRestSize;
  const char *freeFormRest;
  String itemName;
  String key;
  ValueForm form;
};

const char freeFormPrefix[] = "----:";
constexpr unsigned freeFormPrefixSize = sizeof(freeFormPrefix) - 1;

// The entries of the four-character names (see FourCharNames for their look-up), and
// those of the freeform names sorted by the text after the prefix (its length first,
// see compareLength()).
struct PropertyEntries {
  std::vector<PropertyEntry> fourChar;
  std::vector<PropertyEntry> freeForm;
};

const PropertyEntries &propertyEntries()
{
  static const PropertyEntries sorted = [] {
    PropertyEntries entries;
    for(const PropertyPair &pair : propertyTable) {
      const ValueForm form = isOneOf(pair.key, pairKeys) ? ValueForm::Pair
                           : isOneOf(pair.key, intKeys)  ? ValueForm::Int
                           : isOneOf(pair.key, boolKeys) ? ValueForm::Bool
                                                         : ValueForm::Text;
      if(std::strncmp(pair.item, freeFormPrefix, freeFormPrefixSize) == 0) {
        const char *rest = pair.item + freeFormPrefixSize;
        entries.freeForm.push_back(PropertyEntry{0, static_cast<unsigned>(std::strlen(rest)), rest,
                                                 String(pair.item), String(pair.key), form});
      }
      else {
        entries.fourChar.push_back(
          PropertyEntry{atomType(pair.item), 0, nullptr, String(pair.item), String(pair.key), form});
      }
    }
    std::sort(entries.freeForm.begin(), entries.freeForm.end(), [](const PropertyEntry &a, const PropertyEntry &b) {
      return restBefore(a.freeFormRest, a.freeFormRestSize, b.freeFormRest, b.freeFormRestSize);
    });
    return entries;
  }();
  return sorted;
}

// The names of the items of a kind of their own (see itemKind()) that have no property
// key. With the names of the property table they are made once and shared.
const char *const otherKnownNames[] = {
  "covr", "hdvd", "rate", "cnID", "sfID", "atID", "geID", "cmID", "plID", "stik", "rtng", "akID"
};

// A known four-character name: its atom type, its shared String and its entry (null
// for one of otherKnownNames).
struct FourCharName {
  unsigned int type;
  const String *name;
  const PropertyEntry *entry;
};

// The known four-character names by atom type. Most item atoms have one of them, and
// each is looked up when its item is read and again when it is listed: a hash table
// finds one in a probe or two.
class FourCharNames
{
public:
  FourCharNames()
  {
    for(unsigned i = 0; i < otherCount; ++i)
      m_otherNames[i] = String(otherKnownNames[i]);
    for(const PropertyEntry &entry : propertyEntries().fourChar)
      add(FourCharName{entry.type, &entry.itemName, &entry});
    for(unsigned i = 0; i < otherCount; ++i)
      add(FourCharName{atomType(otherKnownNames[i]), &m_otherNames[i], nullptr});
  }

  FourCharNames(const FourCharNames &) = delete;
  FourCharNames &operator=(const FourCharNames &) = delete;

  // The name of atom type `type`, or null.
  const FourCharName *find(unsigned int type) const
  {
    for(unsigned slot = hash(type);; slot = (slot + 1) % slots) {
      const FourCharName &name = m_slots[slot];
      if(!name.name)
        return nullptr;
      if(name.type == type)
        return &name;
    }
  }

private:
  static constexpr unsigned otherCount = sizeof(otherKnownNames) / sizeof(otherKnownNames[0]);
  // Some 50 names in 128 slots: an empty slot ends every probe soon. Even with every
  // name of the property table there is room to spare.
  static constexpr unsigned slots = 128;
  static_assert(otherCount + sizeof(propertyTable) / sizeof(propertyTable[0]) < slots,
                "too many known names for the table");

  // The top 7 bits of a multiplicative hash.
  static unsigned hash(unsigned int type) { return (type * 0x9E3779B1u) >> 25; }

  void add(const FourCharName &name)
  {
    unsigned slot = hash(name.type);
    while(m_slots[slot].name)
      slot = (slot + 1) % slots;
    m_slots[slot] = name;
  }

  FourCharName m_slots[slots] = {};
  String m_otherNames[otherCount];
};

const FourCharName *knownFourCharName(unsigned int type)
{
  static const FourCharNames names;
  return names.find(type);
}

// The entry of the four-character item name of atom type `type`, or null.
const PropertyEntry *entryForType(unsigned int type)
{
  const FourCharName *name = knownFourCharName(type);
  return name ? name->entry : nullptr;
}

// The entry of the freeform name whose text after "----:" is `rest`, or null.
template <class Name> const PropertyEntry *entryForFreeForm(const Name &rest)
{
  return findSorted(propertyEntries().freeForm,
                    [&rest](const PropertyEntry &entry) {
                      return compareName(rest, entry.freeFormRest, entry.freeFormRestSize);
                    });
}

const PropertyEntry *entryForItem(const String &name)
{
  const unsigned size = name.size();
  const wchar_t *units = name.toCWString();
  if(size == 4) {
    // Only Latin-1 names are atom types.
    unsigned int type = 0;
    for(unsigned i = 0; i < 4; ++i) {
      if(static_cast<unsigned int>(units[i]) > 0xFF)
        return nullptr;
      type = (type << 8) | static_cast<unsigned int>(units[i]);
    }
    return entryForType(type);
  }
  if(size <= freeFormPrefixSize)
    return nullptr;
  for(unsigned i = 0; i < freeFormPrefixSize; ++i) {
    if(units[i] != static_cast<wchar_t>(freeFormPrefix[i]))
      return nullptr;
  }
  return entryForFreeForm(NameUnits{units + freeFormPrefixSize, size - freeFormPrefixSize});
}

// The name of the item read from an atom of type `type` (its four bytes read as
// Latin-1), the shared String of a known name.
String itemName(unsigned int type)
{
  if(const FourCharName *name = knownFourCharName(type))
    return *name->name;
  return String(ByteVector::fromUInt(type, true), String::Latin1);
}

// Whether every byte is ASCII and none is zero: such bytes read the same as UTF-8 and
// as Latin-1, and no piece of a name made of them ends early.
bool plainAscii(const ByteVector &bytes)
{
  const unsigned char *u = reinterpret_cast<const unsigned char *>(bytes.data());
  for(unsigned i = 0; i < bytes.size(); ++i) {
    if(u[i] == 0 || u[i] >= 0x80)
      return false;
  }
  return true;
}

// The name of a freeform item: "----:" + mean + ":" + name, each read as UTF-8.
// `entry` is set to the entry of the known name it gives, else null.
String freeFormName(const ByteVector &mean, const ByteVector &name, const PropertyEntry *&entry)
{
  // The known names are ASCII: bytes equal to one read as it is.
  const NameBytes rest{{mean.data(), ":", name.data()}, {mean.size(), 1, name.size()}};
  entry = entryForFreeForm(rest);
  if(entry)
    return entry->itemName;

  if(plainAscii(mean) && plainAscii(name)) {
    // The name as one text, decoded once.
    const size_t size = freeFormPrefixSize + mean.size() + 1 + name.size();
    auto fill = [&](char *text) {
      std::memcpy(text, freeFormPrefix, freeFormPrefixSize);
      text += freeFormPrefixSize;
      if(!mean.isEmpty())
        std::memcpy(text, mean.data(), mean.size());
      text += mean.size();
      *text++ = ':';
      if(!name.isEmpty())
        std::memcpy(text, name.data(), name.size());
    };
    char small[128];
    if(size < sizeof(small)) {
      fill(small);
      small[size] = '\0';
      return String(small, String::Latin1);
    }
    std::string large(size, '\0');
    fill(&large[0]);
    return String(large, String::Latin1);
  }
  String result(freeFormPrefix);
  result += String(mean, String::UTF8);
  result += ":";
  result += String(name, String::UTF8);
  // Bytes unlike those of a known name may still read as that name: the text of each
  // piece ends at a zero byte.
  entry = entryForItem(result);
  return result;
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

// A "data" atom: size, name, type, locale (0), value.
void appendDataAtom(MP4::AtomPieces &pieces, unsigned int type, const ByteVector &value)
{
  ByteVector header = ByteVector::fromUInt(value.size() + 16, true);
  header.append(ByteVector("data", 4));
  header.append(ByteVector::fromUInt(type, true));
  header.append(ByteVector::fromUInt(0, true));
  pieces.append(header);
  pieces.append(value);
}

MP4::AtomPieces renderData(const ByteVector &name, MP4::AtomDataType type, const ByteVectorList &values)
{
  MP4::AtomPieces pieces;
  for(const ByteVector &value : values)
    appendDataAtom(pieces, type, value);
  pieces.wrap(name);
  return pieces;
}

ByteVectorList utf8List(const StringList &values)
{
  ByteVectorList list;
  for(const String &s : values)
    list.append(s.data(String::UTF8));
  return list;
}

MP4::AtomPieces renderFreeForm(const String &name, const MP4::Item &item)
{
  const StringList parts = name.split(":");
  if(parts.size() != 3)
    return MP4::AtomPieces();

  MP4::AtomPieces payload;
  payload.append(MP4::renderAtom("mean", ByteVector::fromUInt(0, true) + parts[1].data(String::UTF8)));
  payload.append(MP4::renderAtom("name", ByteVector::fromUInt(0, true) + parts[2].data(String::UTF8)));

  MP4::AtomDataType type = item.atomDataType();
  ByteVectorList values;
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
    appendDataAtom(payload, type, value);
  payload.wrap("----");
  return payload;
}

MP4::AtomPieces renderCovr(const MP4::Item &item)
{
  MP4::AtomPieces payload;
  for(const MP4::CoverArt &cover : item.toCoverArtList())
    appendDataAtom(payload, cover.format(), cover.data());
  payload.wrap("covr");
  return payload;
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
MP4::AtomPieces renderItem(const String &name, const MP4::Item &item)
{
  const ByteVector atom = atomName(name);
  switch(itemKind(name)) {
  case Kind::FreeForm:
    return renderFreeForm(name, item);
  case Kind::TrackPair:
  case Kind::DiscPair: {
    // two zero bytes, number, total; "trkn" has two more zero bytes
    const MP4::Item::IntPair pair = item.toIntPair();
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
  return MP4::AtomPieces();
}

// A "covr" item atom of this size or more is read when the covers are first needed.
const long DeferredCoverSize = 16 * 1024;

// The "data" types that hold a cover image.
bool isCoverType(MP4::AtomDataType type)
{
  return type == MP4::TypeImplicit || type == MP4::TypeGIF || type == MP4::TypeJPEG || type == MP4::TypePNG ||
         type == MP4::TypeBMP;
}

// Whether the item list `itemList` holds one "covr" atom only.
bool onlyCoverAtom(const std::pmr::vector<MP4::ItemAtomSpan> &items, const MP4::Atom *itemList)
{
  unsigned count = 0;
  for(const MP4::ItemAtomSpan &atom : items) {
    if(atom.itemList == itemList && atom.type == fourcc("covr") && ++count > 1)
      return false;
  }
  return count == 1;
}

// Whether the first sub-atom in `head` (the first bytes of an item atom's payload) is a
// "data" atom of a cover type: then reading the "covr" atom gives a "covr" item.
bool startsWithCover(const ByteVector &head)
{
  bool cover = false;
  MP4::forEachDataAtom(head, -1, false, [&](MP4::AtomDataType type, const ByteVector &) {
    cover = isCoverType(type);
    return false;
  });
  return cover;
}

// The names of the items added while the item list of a file is read, so that a second
// atom of a name is known without a look-up in the map (whose String comparisons
// cost more than reading most items). A name is known by a key: the atom type of a
// four-character name without zero bytes (its Latin-1 text, which no other type
// gives), or the entry of a known freeform name. Other names have key 0: whether one
// of them was added is seen in the map, which holds every name added.
class ReadNames
{
public:
  enum Result {
    New,     // no name of the key was added: the key is kept
    Seen,    // a name of the key was added
    Unknown  // key 0, or no room left: the caller looks in the map
  };

  static unsigned long long typeKey(unsigned int type)
  {
    const bool zeroByte = (type & 0xFF000000u) == 0 || (type & 0xFF0000u) == 0 || (type & 0xFF00u) == 0 ||
                          (type & 0xFFu) == 0;
    return zeroByte ? 0 : type;
  }

  static unsigned long long entryKey(const PropertyEntry *entry)
  {
    if(!entry)
      return 0;
    const std::vector<PropertyEntry> &freeForm = propertyEntries().freeForm;
    return freeFormKeys + static_cast<unsigned long long>(entry - freeForm.data());
  }

  // The entry of the name of `key`, as entryForItem() finds it; null for key 0, whose
  // names are none of the known ones.
  static const PropertyEntry *entryOfKey(unsigned long long key)
  {
    if(key >= freeFormKeys)
      return &propertyEntries().freeForm[static_cast<size_t>(key - freeFormKeys)];
    return key == 0 ? nullptr : entryForType(static_cast<unsigned int>(key));
  }

  Result add(unsigned long long key)
  {
    if(key == 0)
      return Unknown;
    for(unsigned i = 0; i < m_count; ++i) {
      if(m_keys[i] == key)
        return Seen;
    }
    if(m_count == capacity)
      return Unknown;
    m_keys[m_count++] = key;
    return New;
  }

private:
  // The keys of the freeform entries come after every atom type.
  static constexpr unsigned long long freeFormKeys = 1ULL << 32;
  static constexpr unsigned capacity = 64;
  unsigned long long m_keys[capacity];
  unsigned m_count = 0;
};

// Reads the item in the payload of an item atom of type `type` (the bytes behind its
// 8-byte header) and gives it to add(name, item, key), with the key of its name (see
// ReadNames); an atom that makes no item gives nothing.
template <class Add> void parseItem(unsigned int type, const ByteVector &payload, Add add)
{
  const Kind kind = itemKind(type);
  const unsigned long long key = ReadNames::typeKey(type);

  switch(kind) {
  case Kind::FreeForm: {
    // mean, name, then the values; the first value's type decides for all of them.
    int count = 0;
    ByteVector mean;
    ByteVector name;
    MP4::AtomDataType valueType = MP4::TypeUndefined;
    StringList strings;
    ByteVectorList bytes;
    MP4::forEachDataAtom(payload, -1, true, [&](MP4::AtomDataType t, const ByteVector &value) {
      if(count == 0) {
        mean = value;
      }
      else if(count == 1) {
        name = value;
      }
      else {
        if(count == 2)
          valueType = t;
        if(valueType == MP4::TypeUTF8)
          strings.append(String(value, String::UTF8));
        else
          bytes.append(value);
      }
      ++count;
      return true;
    });
    if(count < 3)
      return;
    MP4::Item item = valueType == MP4::TypeUTF8 ? MP4::Item(strings) : MP4::Item(bytes);
    item.setAtomDataType(valueType);
    const PropertyEntry *entry = nullptr;
    const String freeFormItemName = freeFormName(mean, name, entry);
    add(freeFormItemName, item, ReadNames::entryKey(entry));
    return;
  }
  case Kind::Covers: {
    MP4::CoverArtList covers;
    MP4::forEachDataAtom(payload, -1, false, [&](MP4::AtomDataType t, const ByteVector &value) {
      if(isCoverType(t))
        covers.append(MP4::CoverArt(static_cast<MP4::CoverArt::Format>(t), value));
      return true;
    });
    if(!covers.isEmpty())
      add(itemName(type), MP4::Item(covers), key);
    return;
  }
  case Kind::AnyText:
  case Kind::Text: {
    StringList values;
    MP4::forEachDataAtom(payload, kind == Kind::AnyText ? -1L : static_cast<long>(MP4::TypeUTF8), false,
                         [&](MP4::AtomDataType, const ByteVector &value) {
                           values.append(String(value, String::UTF8));
                           return true;
                         });
    if(!values.isEmpty())
      add(itemName(type), MP4::Item(values), key);
    return;
  }
  case Kind::None:
    return;
  default:
    break;
  }

  // The numeric kinds read the first "data" atom of any type.
  bool found = false;
  MP4::AtomDataType valueType = MP4::TypeUndefined;
  ByteVector value;
  MP4::forEachDataAtom(payload, -1, false, [&](MP4::AtomDataType t, const ByteVector &v) {
    found = true;
    valueType = t;
    value = v;
    return false;
  });
  if(!found)
    return;

  const String name = itemName(type);
  switch(kind) {
  case Kind::TrackPair:
  case Kind::DiscPair:
    add(name, MP4::Item(static_cast<int>(value.toShort(2, true)), static_cast<int>(value.toShort(4, true))),
        key);
    break;
  case Kind::Bool:
    add(name, MP4::Item(!value.isEmpty() && value.at(0) != 0), key);
    break;
  case Kind::Short:
    add(name, MP4::Item(static_cast<int>(value.toShort(0, true))), key);
    break;
  case Kind::Rate:
    if(valueType == MP4::TypeUTF8)
      add(name, MP4::Item(StringList(String(value, String::UTF8))), key);
    else
      add(name, MP4::Item(static_cast<int>(value.toShort(0, true))), key);
    break;
  case Kind::UInt:
    add(name, MP4::Item(value.toUInt(0, true)), key);
    break;
  case Kind::LongLong:
    add(name, MP4::Item(value.toLongLong(0, true)), key);
    break;
  case Kind::Byte:
    add(name, MP4::Item(static_cast<unsigned char>(value.at(0))), key);
    break;
  case Kind::Genre: {
    const int number = value.toShort(0, true);
    static const String genre("\xa9" "gen");
    if(number >= 1)
      add(genre, MP4::Item(StringList(ID3v1::genre(number - 1))), fourcc("\xa9" "gen"));
    break;
  }
  default:
    break;
  }
}

// An item atom of the file as opening found it: its type and payload (a view of the
// block the atom was read in), or the place of a deferred cover.
struct ItemAtom {
  unsigned int type;
  ByteVector payload;
  bool deferredCover;
};

} // namespace

class MP4::Tag::TagPrivate
{
public:
  Mireth::File *file = nullptr;
  Atoms *atoms = nullptr;

  // The item map. Opening keeps the item atoms (see `itemAtoms`); they are read into
  // the map when it is first needed.
  ItemMap &items()
  {
    if(!itemAtoms.isEmpty())
      readItemAtoms();
    return m_items;
  }

  // The item atoms of the file not yet read into the map: a scan that only lists the
  // properties reads them straight into the property map (see Tag::properties()), and
  // the map is never made.
  List<ItemAtom> itemAtoms;

  // Gives the items of `itemAtoms` in file order to add(name, item, key), as
  // parseItem() does; the deferred cover is an invalid Item.
  template <class Add> void forEachItemAtom(Add add) const
  {
    for(const ItemAtom &atom : itemAtoms)
      readItemAtom(atom, add);
  }

  // A large "covr" atom is read when the covers are first needed (asked for, changed or
  // saved): a scan that reads the properties never reads the images. Until then an
  // invalid Item holds its place in the items, so that the item's presence and its place
  // among the names are known; an item the caller put there instead, or its removal,
  // ends the deferral unread.
  DeferredBytes deferredCover;  // the atom's payload, behind its 8-byte header

  // Reads the deferred cover atom into its item as opening would have. False when the
  // stream no longer holds the payload: the deferral stays, so that a save stops instead
  // of writing the file without the covers.
  bool readDeferredCover();
  // Reads the deferred cover atom when `name` is the name of its item.
  void readDeferredCover(const String &name)
  {
    if(deferredCover.pending() && name == coverName())
      readDeferredCover();
  }
  // Ends the deferral unread when the item named `name` is about to be replaced or
  // removed.
  void dropDeferredCover(const String &name)
  {
    if(deferredCover.pending() && name == coverName())
      deferredCover.drop();
  }

  static const String &coverName()
  {
    static const String name = itemName(fourcc("covr"));
    return name;
  }

  bool write(const AtomPieces &ilst);

private:
  // Reading keeps the first of two equally named atoms. While the item atoms are read,
  // `names` holds the names added so far and `key` is that of `name` (see ReadNames).
  void addItem(const String &name, const Item &item, unsigned long long key, ReadNames *names)
  {
    if(names) {
      switch(names->add(key)) {
      case ReadNames::New:
        m_items.insert(name, item);
        return;
      case ReadNames::Seen:
        return;
      case ReadNames::Unknown:
        break;
      }
    }
    if(!m_items.contains(name))
      m_items.insert(name, item);
  }

  template <class Add> static void readItemAtom(const ItemAtom &atom, Add add)
  {
    if(atom.deferredCover)
      add(coverName(), Item(), ReadNames::typeKey(fourcc("covr")));
    else
      parseItem(atom.type, atom.payload, add);
  }

  void readItemAtoms()
  {
    ReadNames names;
    auto add = [&](const String &name, const Item &item, unsigned long long key) {
      addItem(name, item, key, &names);
    };
    // Each atom is dropped before its item is made: the small blocks of the library
    // (see SmallBlocks) that it gives back then serve the item.
    while(!itemAtoms.isEmpty()) {
      const ItemAtom atom = itemAtoms.front();
      itemAtoms.erase(itemAtoms.begin());
      readItemAtom(atom, add);
    }
  }

  ItemMap m_items;
};

bool MP4::Tag::TagPrivate::readDeferredCover()
{
  if(!deferredCover.pending())
    return true;
  ItemMap &map = items();
  const ItemMap::Iterator place = map.find(coverName());
  if(place == map.end() || place->second.isValid()) {
    deferredCover.drop();
    return true;
  }
  ByteVector payload;
  if(!deferredCover.readInto(payload))
    return false;
  map.erase(place);
  parseItem(fourcc("covr"), payload,
            [this](const String &name, const Item &item, unsigned long long key) { addItem(name, item, key, nullptr); });
  return true;
}

MP4::Tag::Tag() : d(new TagPrivate())
{
}

MP4::Tag::Tag(Mireth::File *file, Atoms *atoms) : d(new TagPrivate())
{
  read(file, atoms, nullptr);
}

void MP4::Tag::read(Mireth::File *file, Atoms *atoms, const ItemAtomSpans *itemAtoms)
{
  d->file = file;
  d->atoms = atoms;

  Atom *ilst = atoms ? atoms->find("moov", "udta", "meta", "ilst") : nullptr;
  if(!ilst || !file)
    return;

  ItemAtomSpans fromTree;
  if(!itemAtoms) {
    // An atom that could not be read has no name (and length 0): no item.
    const AtomList &children = ilst->children;
    for(const Atom *atom : children) {
      if(atom->length >= 8 && atom->name.size() == 4)
        fromTree.spans.push_back(ItemAtomSpan{ilst, atom->offset, atom->length, atomType(atom->name.data()), ByteVector()});
    }
    itemAtoms = &fromTree;
  }

  // The item atoms lie one behind the other: those whose payloads the walk of the tree
  // did not keep are read from blocks of the file. Item atoms are read with 8-byte
  // headers.
  const std::pmr::vector<ItemAtomSpan> &spans = itemAtoms->spans;
  BlockReader reader = headerReader(*file);
  for(const ItemAtomSpan &atom : spans) {
    if(atom.itemList != ilst)
      continue;
    const long payloadOffset = atom.offset + 8;
    const unsigned long payloadLength = static_cast<unsigned long>(atom.length - 8);
    // A large "covr" atom is deferred when it is the only one (reading keeps the first
    // of two) and its first sub-atom, read now, makes it an item.
    if(atom.type == fourcc("covr") && atom.length >= DeferredCoverSize && onlyCoverAtom(spans, ilst) &&
       startsWithCover(atom.payload.size() >= 16 ? atom.payload : reader.bytesAt(payloadOffset, 16))) {
      d->deferredCover = DeferredBytes{ file, payloadOffset, payloadLength };
      d->itemAtoms.append(ItemAtom{atom.type, ByteVector(), true});
      continue;
    }
    const bool whole = atom.payload.size() == payloadLength;
    d->itemAtoms.append(ItemAtom{atom.type, whole ? atom.payload : reader.bytesAt(payloadOffset, payloadLength), false});
  }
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

String MP4::Tag::title() const { return joined(d->items(), "\xa9" "nam", ", "); }
String MP4::Tag::artist() const { return joined(d->items(), "\xa9" "ART", ", "); }
String MP4::Tag::album() const { return joined(d->items(), "\xa9" "alb", ", "); }
String MP4::Tag::comment() const { return joined(d->items(), "\xa9" "cmt", ", "); }
String MP4::Tag::genre() const { return joined(d->items(), "\xa9" "gen", ", "); }

unsigned int MP4::Tag::year() const
{
  return static_cast<unsigned int>(joined(d->items(), "\xa9" "day", " ").toInt());
}

unsigned int MP4::Tag::track() const
{
  ItemMap::ConstIterator it = d->items().find("trkn");
  if(it == d->items().end())
    return 0;
  return static_cast<unsigned int>(it->second.toIntPair().first);
}

void MP4::Tag::setTitle(const String &value) { setText(d->items(), "\xa9" "nam", value); }
void MP4::Tag::setArtist(const String &value) { setText(d->items(), "\xa9" "ART", value); }
void MP4::Tag::setAlbum(const String &value) { setText(d->items(), "\xa9" "alb", value); }
void MP4::Tag::setComment(const String &value) { setText(d->items(), "\xa9" "cmt", value); }
void MP4::Tag::setGenre(const String &value) { setText(d->items(), "\xa9" "gen", value); }

void MP4::Tag::setYear(unsigned int value)
{
  if(value == 0)
    d->items().erase("\xa9" "day");
  else
    d->items().insert("\xa9" "day", Item(StringList(String::number(static_cast<int>(value)))));
}

void MP4::Tag::setTrack(unsigned int value)
{
  if(value == 0)
    d->items().erase("trkn");
  else
    d->items().insert("trkn", Item(static_cast<int>(value), 0));
}

bool MP4::Tag::isEmpty() const
{
  return d->items().isEmpty();
}

MP4::ItemMap &MP4::Tag::itemListMap()
{
  d->readDeferredCover();
  return d->items();
}

const MP4::ItemMap &MP4::Tag::itemMap() const
{
  d->readDeferredCover();
  return d->items();
}

MP4::Item MP4::Tag::item(const String &name) const
{
  d->readDeferredCover(name);
  ItemMap::ConstIterator it = d->items().find(name);
  return it == d->items().end() ? Item() : it->second;
}

void MP4::Tag::setItem(const String &name, const Item &value)
{
  d->dropDeferredCover(name);
  d->items().insert(name, value);
}

void MP4::Tag::removeItem(const String &name)
{
  d->dropDeferredCover(name);
  d->items().erase(name);
}

bool MP4::Tag::contains(const String &name) const
{
  return d->items().contains(name);
}

// ---- properties -----------------------------------------------------------------

namespace {

// "first", or "first/second" when there is a second number.
String pairText(const MP4::Item::IntPair &pair)
{
  char text[2 * 12 + 2];
  char *const end = text + sizeof(text) - 1;
  char *p = std::to_chars(text, end, pair.first).ptr;
  if(pair.second != 0) {
    *p++ = '/';
    p = std::to_chars(p, end, pair.second).ptr;
  }
  *p = '\0';
  return String(text, String::Latin1);
}

// Lists the item `name`, whose entry is `entry` (see entryForItem()), in `props`: its
// values under its property key, or its name among the unsupported data, which are in
// the order of the item map.
void addProperty(PropertyMap &props, const String &name, const MP4::Item &item, const PropertyEntry *entry)
{
  if(!entry) {
    StringList &unsupported = props.unsupportedData();
    StringList::Iterator place = unsupported.end();
    while(place != unsupported.begin() && name < *std::prev(place))
      --place;
    unsupported.insert(place, name);
    return;
  }
  // The keys of the table are upper case already: they go into the map as they are.
  Map<String, StringList> &entries = props;
  // Each key belongs to one item name, so that no key is met twice.
  StringList &values = entries[entry->key];
  switch(entry->form) {
  case ValueForm::Pair:
    values.append(pairText(item.toIntPair()));
    break;
  case ValueForm::Int:
    values.append(String::number(item.toInt()));
    break;
  case ValueForm::Bool: {
    static const String one("1");
    static const String zero("0");
    values.append(item.toBool() ? one : zero);
    break;
  }
  case ValueForm::Text:
    values = item.toStringList();
    break;
  }
}

} // namespace

PropertyMap MP4::Tag::properties() const
{
  PropertyMap props;
  if(d->itemAtoms.isEmpty()) {
    const ItemMap &items = d->items();
    for(ItemMap::ConstIterator it = items.begin(); it != items.end(); ++it)
      addProperty(props, it->first, it->second, entryForItem(it->first));
    return props;
  }

  // The item atoms not read into the map yet are listed as they are read, keeping the
  // first item of a name as the map would.
  ReadNames names;
  StringList otherNames;  // the names of key 0 listed so far (see ReadNames)
  d->forEachItemAtom([&](const String &name, const Item &item, unsigned long long key) {
    switch(names.add(key)) {
    case ReadNames::New:
      break;
    case ReadNames::Seen:
      return;
    case ReadNames::Unknown:
      if(otherNames.contains(name))
        return;
      otherNames.append(name);
      break;
    }
    addProperty(props, name, item, ReadNames::entryOfKey(key));
  });
  return props;
}

void MP4::Tag::removeUnsupportedProperties(const StringList &names)
{
  for(const String &name : names) {
    d->dropDeferredCover(name);
    d->items().erase(name);
  }
}

PropertyMap MP4::Tag::setProperties(const PropertyMap &properties)
{
  const Map<String, String> &reverse = itemForKey();

  // The map is read first: the current properties come from it.
  ItemMap &items = d->items();
  const PropertyMap current = this->properties();
  for(PropertyMap::ConstIterator it = current.begin(); it != current.end(); ++it) {
    PropertyMap::ConstIterator wanted = properties.find(it->first);
    if(wanted == properties.end() || wanted->second.isEmpty()) {
      Map<String, String>::ConstIterator r = reverse.find(it->first);
      if(r != reverse.end())
        items.erase(r->second);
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
      const StringList parts = values.front().split("/");
      items.insert(name, Item(parts.front().toInt(), parts.size() > 1 ? parts[1].toInt() : 0));
    }
    else if(isOneOf(it->first, intKeys)) {
      items.insert(name, Item(values.front().toInt()));
    }
    else if(isOneOf(it->first, boolKeys)) {
      items.insert(name, Item(values.front().toInt() != 0));
    }
    else {
      items.insert(name, Item(values));
    }
  }
  return ignored;
}

// ---- saving ---------------------------------------------------------------------

bool MP4::Tag::save()
{
  if(!d->file || !d->atoms || d->file->readOnly())
    return false;
  // The covers are read before anything is written.
  if(!d->readDeferredCover())
    return false;

  ItemMap &map = d->items();
  AtomPieces items;
  for(ItemMap::ConstIterator it = map.begin(); it != map.end(); ++it)
    items.append(renderItem(it->first, it->second));
  items.wrap("ilst");
  return d->write(items);
}

bool MP4::Tag::strip()
{
  d->items().clear();
  d->deferredCover.drop();
  if(!d->file || !d->atoms || d->file->readOnly())
    return false;
  return d->write(AtomPieces());
}

bool MP4::Tag::TagPrivate::write(const AtomPieces &ilst)
{
  Layout layout(file, atoms);
  return ilst.isEmpty() ? layout.removeMeta() : layout.writeItemList(ilst);
}

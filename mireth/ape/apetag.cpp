#include "mireth/ape/apetag.h"

#include "mireth/ape/apefooter.h"
#include "mireth/ape/apeitemlayout_p.h"
#include "mireth/ape/apetag_p.h"
#include "mireth/framework/blockreader_p.h"
#include "mireth/framework/file.h"
#include "mireth/toolkit/sortedsearch_p.h"
#include "mireth/toolkit/stringlist.h"
#include "mireth/toolkit/smallblocks.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace Mireth {
namespace APE {

namespace {

constexpr unsigned minimumItemSize = ItemLayout::minimumSize;
constexpr unsigned itemFixedSize = ItemLayout::fixedSize;
// The longest valid key.
constexpr unsigned maximumKeyLength = 255;

// Binary values at least this large are left in the file by a tag that defers them.
constexpr unsigned deferredValueSize = 16 * 1024;
// The first block read of such a tag, at its start, and the largest block read behind
// a value left in the file.
constexpr unsigned deferringBlockSize = 4096;
constexpr unsigned deferringLargestBlockSize = 64 * 1024;

// A value left in the file: of the item at position in the item bytes kept, length
// bytes at offset of the file.
struct DeferredValue
{
  unsigned position;
  long offset;
  unsigned length;
};

// APE item keys and the property keys they stand for, in the order they are applied.
const std::pair<const char *, const char *> keyConversions[] = {
  { "TRACK", "TRACKNUMBER" },
  { "YEAR", "DATE" },
  { "ALBUM ARTIST", "ALBUMARTIST" },
  { "DISC", "DISCNUMBER" },
  { "MIXARTIST", "REMIXER" },
  { "MUSICBRAINZ_ALBUMSTATUS", "RELEASESTATUS" },
  { "MUSICBRAINZ_ALBUMTYPE", "RELEASETYPE" },
};

// The property key of an upper-cased item key, or null when the key stays as it is.
// The strings are made once; a key of another length is told apart by its length.
const String *convertedKey(const String &key)
{
  struct Conversion
  {
    unsigned length;
    String property;
  };
  static const std::vector<Conversion> converted = [] {
    std::vector<Conversion> keys;
    for(const auto &conversion : keyConversions)
      keys.push_back({ static_cast<unsigned>(std::strlen(conversion.first)),
                       String(conversion.second, String::Latin1) });
    return keys;
  }();
  const unsigned length = key.size();
  for(size_t i = 0; i < converted.size(); ++i) {
    if(converted[i].length == length && key == keyConversions[i].first)
      return &converted[i].property;
  }
  return nullptr;
}

// Item keys as writers commonly spell them. A stored key found here shares the strings
// of its spelling and of its upper-case form, made once, instead of two new strings per
// item read.
const char *const commonKeys[] = {
  "Album", "ALBUM", "Album Artist", "ALBUM ARTIST", "ALBUMARTIST", "ALBUMARTISTSORT",
  "ALBUMSORT", "Artist", "ARTIST", "ARTISTSORT", "BPM", "Comment", "COMMENT", "Composer",
  "COMPOSER", "Conductor", "CONDUCTOR", "Copyright", "COPYRIGHT", "Cover Art (Back)",
  "Cover Art (Front)", "COVER ART (BACK)", "COVER ART (FRONT)", "DATE", "Disc", "DISC", "DISCNUMBER", "Encoder", "ENCODER", "Genre", "GENRE",
  "ISRC", "Label", "LABEL", "Language", "LANGUAGE", "Lyricist", "LYRICIST", "Lyrics", "LYRICS",
  "MUSICBRAINZ_ALBUMARTISTID", "MUSICBRAINZ_ALBUMID", "MUSICBRAINZ_ALBUMSTATUS",
  "MUSICBRAINZ_ALBUMTYPE", "MUSICBRAINZ_ARTISTID", "MUSICBRAINZ_RELEASEGROUPID",
  "MUSICBRAINZ_RELEASETRACKID", "MUSICBRAINZ_TRACKID", "MUSICBRAINZ_WORKID", "Publisher",
  "PUBLISHER", "REPLAYGAIN_ALBUM_GAIN", "REPLAYGAIN_ALBUM_PEAK", "REPLAYGAIN_TRACK_GAIN",
  "REPLAYGAIN_TRACK_PEAK", "Title", "TITLE", "TITLESORT", "Track", "TRACK", "TRACKNUMBER",
  "Year", "YEAR",
};

struct CommonKey
{
  const char *bytes;
  unsigned length;
  String key;
  String upper;
  // The property key of upper when it is converted, else null.
  const String *property;
};

// Orders raw key bytes against a table entry: length first, so that most steps of a
// search compare two numbers, then bytes.
int compareKey(const char *key, unsigned length, const CommonKey &entry)
{
  if(length != entry.length)
    return length < entry.length ? -1 : 1;
  return std::memcmp(key, entry.bytes, length);
}

// The table entry of a stored key (raw bytes); null when it is not a common key.
const CommonKey *commonKey(const char *key, unsigned length)
{
  static const std::vector<CommonKey> table = [] {
    // The spellings are sorted first, so that the strings are made once, in place.
    std::vector<std::pair<unsigned, const char *>> sorted;
    sorted.reserve(std::size(commonKeys));
    for(const char *k : commonKeys)
      sorted.emplace_back(static_cast<unsigned>(std::strlen(k)), k);
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
      return a.first != b.first ? a.first < b.first : std::memcmp(a.second, b.second, a.first) < 0;
    });
    std::vector<CommonKey> entries;
    entries.reserve(sorted.size());
    for(const auto &k : sorted) {
      const String text(k.second, String::Latin1);
      const String upper = text.upper();
      entries.push_back({ k.second, k.first, text, upper, convertedKey(upper) });
    }
    return entries;
  }();
  return findSorted(table, [&](const CommonKey &entry) { return compareKey(key, length, entry); });
}

// Keys that would make the tag look like the start of another tag or stream.
const char *const reservedKeys[] = { "ID3", "TAG", "OGGS", "MP+" };

char upperASCII(char c)
{
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

bool isValidKeyByte(unsigned char c)
{
  return c >= 0x20 && c <= 0x7E;
}

// The rules of checkKey() on the raw key bytes of a stored item: printable ASCII, and
// none of the reserved keys in any case.
bool isValidKey(const char *key, unsigned length)
{
  if(length < 2 || length > maximumKeyLength)
    return false;
  for(unsigned i = 0; i < length; ++i) {
    if(!isValidKeyByte(static_cast<unsigned char>(key[i])))
      return false;
  }
  // The reserved keys have three or four letters.
  if(length > 4 || length < 3)
    return true;
  for(const char *reserved : reservedKeys) {
    unsigned i = 0;
    for(; i < length && reserved[i] != 0; ++i) {
      if(upperASCII(key[i]) != reserved[i])
        break;
    }
    if(i == length && reserved[i] == 0)
      return false;
  }
  return true;
}

// Calls visit(position, key, keyLength, valueLength) for each item of the item area
// data whose key is valid, in the order stored; a visit that returns false ends the
// walk. The walk ends at count items or at the first item that does not fit the
// remaining bytes.
template <class Visit>
void walkItems(const ByteVector &data, unsigned count, Visit visit)
{
  const unsigned size = data.size();
  if(size < minimumItemSize || count == 0)
    return;

  const char *bytes = data.data();
  unsigned pos = 0;
  for(unsigned i = 0; i < count && pos <= size - minimumItemSize; ++i) {
    const char *key = bytes + pos + ItemLayout::keyOffset;
    const void *keyEnd = std::memchr(key, 0, size - (pos + ItemLayout::keyOffset));
    if(!keyEnd)
      break;

    // The whole item (fixed fields, key, terminator and value) must lie in the area.
    const unsigned keyLength = static_cast<unsigned>(static_cast<const char *>(keyEnd) - key);
    const unsigned valueLength = ItemLayout::word(bytes + pos);
    const unsigned valueStart = pos + itemFixedSize + keyLength;
    if(valueStart > size || valueLength > size - valueStart)
      break;

    if(isValidKey(key, keyLength) && !visit(pos, key, keyLength, valueLength))
      return;
    pos += itemFixedSize + keyLength + valueLength;
  }
}

// Orders two stored keys (raw bytes of printable ASCII) as their upper-cased strings
// are ordered: negative, zero or positive.
int compareUpperKeys(const char *a, unsigned aLength, const char *b, unsigned bLength)
{
  const unsigned n = std::min(aLength, bLength);
  for(unsigned i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(upperASCII(a[i]));
    const auto cb = static_cast<unsigned char>(upperASCII(b[i]));
    if(ca != cb)
      return ca < cb ? -1 : 1;
  }
  return aLength < bLength ? -1 : (aLength > bLength ? 1 : 0);
}

// The upper-cased form of a stored key (raw bytes), under which the tag keeps its item,
// and the property key it stands for.
struct PropertyKey
{
  String upper;
  const String *converted;

  const String &property() const { return converted ? *converted : upper; }
};

// Of the key of length bytes at keyOffset in data, whose bytes are at key.
PropertyKey propertyKey(const ByteVector &data, const char *key, unsigned keyOffset, unsigned length)
{
  if(const CommonKey *common = commonKey(key, length))
    return { common->upper, common->property };
  // Many writers store keys in lower case: the upper-cased bytes may be a common key,
  // whose upper-case strings are then shared as well.
  char upperKey[maximumKeyLength];
  if(length <= maximumKeyLength) {
    bool cased = false;
    for(unsigned i = 0; i < length; ++i) {
      upperKey[i] = upperASCII(key[i]);
      cased = cased || upperKey[i] != key[i];
    }
    if(cased) {
      if(const CommonKey *common = commonKey(upperKey, length))
        return { common->upper, common->property };
    }
  }
  String upper = String(data.mid(keyOffset, length), String::Latin1).upper();
  const String *converted = convertedKey(upper);
  return { upper, converted };
}

} // namespace

class Tag::TagPrivate
{
public:
  MIRETH_SMALL_BLOCKS

  File *file = nullptr;
  long footerLocation = -1;
  Footer footer;

  // The items as read from the file stay in their bytes (with the item count of the
  // footer they were read with) until something asks for the items themselves: a scan
  // that only wants the property map builds it from the bytes, without making an Item
  // of each.
  mutable ByteVector unreadItems;
  mutable unsigned unreadCount = 0;
  mutable ItemListMap itemListMap;
  // Set for tags whose files read deferred values back before they write. The items in
  // unreadItems whose values were left in the file are listed in unreadValues, in order,
  // and are stored there with a value length of 0; valuesInFile is set while an item
  // of the map may have its value in the file.
  bool deferValues = false;
  mutable std::vector<DeferredValue> unreadValues;
  mutable bool valuesInFile = false;

  // Whether items are still in their bytes.
  bool itemsUnread() const { return unreadCount != 0; }

  ItemListMap &items() const
  {
    if(itemsUnread()) {
      const ByteVector data = unreadItems;
      const unsigned count = unreadCount;
      const std::vector<DeferredValue> values = std::move(unreadValues);
      unreadItems = ByteVector();
      unreadCount = 0;
      unreadValues.clear();
      readItems(data, count, values);
    }
    return itemListMap;
  }

  // Keeps the item area data read from the file, to be read when needed.
  void keepItems(const ByteVector &data)
  {
    if(data.size() < minimumItemSize || footer.itemCount() == 0)
      return;
    unreadItems = data;
    unreadCount = footer.itemCount();
  }

  // Reads the items of the area data into the item map; the items at the positions of
  // values have their values in the file.
  void readItems(const ByteVector &data, unsigned count,
                 const std::vector<DeferredValue> &values = {}) const
  {
    auto value = values.begin();
    walkItems(data, count, [&](unsigned pos, const char *key, unsigned keyLength, unsigned valueLength) {
      Item *item;
      if(const CommonKey *common = commonKey(key, keyLength)) {
        item = &itemListMap[common->upper];
        item->read(data, pos, common->key, keyLength, valueLength);
      }
      else {
        const String itemKey(data.mid(pos + ItemLayout::keyOffset, keyLength), String::Latin1);
        item = &itemListMap[itemKey.upper()];
        item->read(data, pos, itemKey, keyLength, valueLength);
      }
      while(value != values.end() && value->position < pos)
        ++value;
      if(value != values.end() && value->position == pos) {
        item->deferValue(file, value->offset, value->length);
        valuesInFile = true;
      }
      return true;
    });
  }

  // Reads the values of the items that are still in the file; false when one could not
  // be read.
  bool readValues() const
  {
    if(unreadValues.empty() && !valuesInFile)
      return true;
    const ItemListMap &map = items();
    if(!valuesInFile)
      return true;
    bool read = true;
    for(const auto &entry : map) {
      if(!entry.second.readDeferredValue())
        read = false;
    }
    valuesInFile = !read;
    return read;
  }

  bool readItemsDeferringValues(long itemsLocation, unsigned long itemsSize);

  // Whether one of the items still in their bytes has a valid key and fits: whether
  // the item map would hold anything.
  bool anyUnreadItem() const
  {
    bool found = false;
    walkItems(unreadItems, unreadCount, [&](unsigned, const char *, unsigned, unsigned) {
      found = true;
      return false;
    });
    return found;
  }

  // What properties() gives for the items still in their bytes: the same as for the
  // item map they would make.
  PropertyMap unreadProperties() const;

  String text(const char *key) const
  {
    const ItemListMap &map = items();
    const auto it = map.find(key);
    if(it == map.end() || it->second.isEmpty())
      return String();
    return it->second.values().toString(" ");
  }

  unsigned number(const char *key) const
  {
    const ItemListMap &map = items();
    const auto it = map.find(key);
    if(it == map.end() || it->second.isEmpty())
      return 0;
    const int value = it->second.toString().toInt();
    return value > 0 ? static_cast<unsigned>(value) : 0;
  }
};

PropertyMap Tag::TagPrivate::unreadProperties() const
{
  // The items in the order of their upper-cased keys, then of their positions: of items
  // with the same key the last one stored is the one the item map keeps. Keys are
  // printable ASCII, so their bytes with the letters upper-cased sort as the upper-cased
  // key strings do; the strings are made only for the items kept.
  struct Stored
  {
    const char *key;
    unsigned keyLength;
    unsigned position;
    unsigned valueLength;
  };
  const ByteVector &data = unreadItems;
  std::vector<Stored> stored;
  stored.reserve(std::min(unreadCount, data.size() / minimumItemSize));
  walkItems(data, unreadCount, [&](unsigned pos, const char *key, unsigned keyLength, unsigned valueLength) {
    stored.push_back({ key, keyLength, pos, valueLength });
    return true;
  });
  const auto keyOrder = [](const Stored &a, const Stored &b) {
    return compareUpperKeys(a.key, a.keyLength, b.key, b.keyLength);
  };
  std::sort(stored.begin(), stored.end(), [&](const Stored &a, const Stored &b) {
    const int order = keyOrder(a, b);
    return order != 0 ? order < 0 : a.position < b.position;
  });

  PropertyMap map;
  Map<String, StringList> &entries = map;
  const char *bytes = data.data();
  for(size_t i = 0; i < stored.size(); ++i) {
    if(i + 1 < stored.size() && keyOrder(stored[i], stored[i + 1]) == 0)
      continue;
    const Stored &item = stored[i];
    const PropertyKey key =
      propertyKey(data, item.key, item.position + ItemLayout::keyOffset, item.keyLength);
    const unsigned flags = ItemLayout::word(bytes + item.position + ItemLayout::flagsOffset);
    if(((flags >> ItemLayout::typeShift) & ItemLayout::typeMask) != Item::Text) {
      map.unsupportedData().append(key.upper);
      continue;
    }
    const StringList values = ItemLayout::textValues(
      data, item.position + itemFixedSize + item.keyLength, item.valueLength);
    StringList &mine = entries[key.property()];
    if(mine.isEmpty())
      mine = values;
    else
      mine.append(values);
  }
  return map;
}

Tag::Tag() :
  d(std::make_unique<TagPrivate>())
{
}

Tag::Tag(File *file, long footerLocation) :
  Tag()
{
  d->file = file;
  d->footerLocation = footerLocation;
  read();
}

Tag::~Tag() = default;

ByteVector Tag::fileIdentifier()
{
  return Footer::fileIdentifier();
}

Footer *Tag::footer() const
{
  return &d->footer;
}

const ItemListMap &Tag::itemListMap() const
{
  // The map and its items can be copied, and the copies can outlive the file.
  d->readValues();
  return d->items();
}

void Tag::setItem(const String &key, const Item &item)
{
  if(checkKey(key))
    d->items().insert(key.upper(), item);
}

void Tag::addValue(const String &key, const String &value, bool replace)
{
  if(replace)
    removeItem(key);
  if(value.isEmpty())
    return;

  ItemListMap &items = d->items();
  const auto it = items.find(key.upper());
  if(it == items.end() || it->second.type() != Item::Text)
    setItem(key, Item(key, value));
  else
    it->second.appendValue(value);
}

void Tag::setData(const String &key, const ByteVector &data)
{
  removeItem(key);
  if(!data.isEmpty())
    setItem(key, Item(key, data, true));
}

void Tag::removeItem(const String &key)
{
  d->items().erase(key.upper());
}

bool Tag::checkKey(const String &key)
{
  if(key.size() < 2 || key.size() > maximumKeyLength)
    return false;
  const ByteVector bytes = key.data(String::UTF8);
  return isValidKey(bytes.data(), bytes.size());
}

String Tag::title() const
{
  return d->text("TITLE");
}

String Tag::artist() const
{
  return d->text("ARTIST");
}

String Tag::album() const
{
  return d->text("ALBUM");
}

String Tag::comment() const
{
  return d->text("COMMENT");
}

String Tag::genre() const
{
  return d->text("GENRE");
}

unsigned Tag::year() const
{
  return d->number("YEAR");
}

unsigned Tag::track() const
{
  return d->number("TRACK");
}

void Tag::setTitle(const String &s)
{
  addValue("TITLE", s, true);
}

void Tag::setArtist(const String &s)
{
  addValue("ARTIST", s, true);
}

void Tag::setAlbum(const String &s)
{
  addValue("ALBUM", s, true);
}

void Tag::setComment(const String &s)
{
  addValue("COMMENT", s, true);
}

void Tag::setGenre(const String &s)
{
  addValue("GENRE", s, true);
}

void Tag::setYear(unsigned year)
{
  if(year == 0)
    removeItem("YEAR");
  else
    addValue("YEAR", String::number(static_cast<int>(year)), true);
}

void Tag::setTrack(unsigned track)
{
  if(track == 0)
    removeItem("TRACK");
  else
    addValue("TRACK", String::number(static_cast<int>(track)), true);
}

bool Tag::isEmpty() const
{
  return d->itemsUnread() ? !d->anyUnreadItem() : d->itemListMap.isEmpty();
}

PropertyMap Tag::properties() const
{
  if(d->itemsUnread())
    return d->unreadProperties();

  PropertyMap map;
  // The keys of the item map are upper-cased already, and so are the converted keys:
  // they go into the map's entries as they are, without normalising them again.
  Map<String, StringList> &entries = map;
  for(const auto &entry : d->items()) {
    const String &key = entry.first;
    if(entry.second.type() != Item::Text || key.isEmpty()) {
      map.unsupportedData().append(key);
      continue;
    }
    const String *converted = convertedKey(key);
    // Two items can give one property ("TRACK" and "TRACKNUMBER"): the values are
    // appended in key order.
    StringList &values = entries[converted ? *converted : key];
    if(values.isEmpty())
      values = entry.second.values();
    else
      values.append(entry.second.values());
  }
  return map;
}

PropertyMap Tag::setProperties(const PropertyMap &origProps)
{
  // The map under APE item keys. Its keys are compared upper-cased, as PropertyMap
  // stores them.
  PropertyMap properties(origProps);
  for(const auto &conversion : keyConversions) {
    if(properties.contains(conversion.second)) {
      properties[conversion.first].append(properties[conversion.second]);
      properties.erase(conversion.second);
    }
  }

  // Text items without a key in the map go; binary and locator items stay.
  StringList remove;
  for(const auto &entry : d->items()) {
    const String key = entry.first.upper();
    if(entry.second.type() == Item::Text && !key.isEmpty() && !properties.contains(key))
      remove.append(entry.first);
  }
  for(const auto &key : remove)
    removeItem(key);

  PropertyMap invalid;
  for(const auto &entry : properties) {
    const String &key = entry.first;
    const StringList &values = entry.second;
    if(!checkKey(key)) {
      invalid.insert(key, values);
      continue;
    }
    const ItemListMap &items = d->items();
    const auto it = items.find(key.upper());
    if(it != items.end() && it->second.values() == values)
      continue;
    if(values.isEmpty()) {
      removeItem(key);
      continue;
    }
    auto value = values.begin();
    addValue(key, *value, true);
    for(++value; value != values.end(); ++value)
      addValue(key, *value, false);
  }
  return invalid;
}

void Tag::removeUnsupportedProperties(const StringList &properties)
{
  for(const auto &key : properties)
    removeItem(key);
}

bool Tag::unionProperties(PropertyMap &properties) const
{
  properties = this->properties();
  return true;
}

void Tag::unionRemoveUnsupportedProperties(const StringList &properties)
{
  removeUnsupportedProperties(properties);
}

ByteVector Tag::render() const
{
  ByteVector items;
  unsigned itemCount = 0;
  for(const auto &entry : d->items()) {
    const ByteVector item = entry.second.render();
    // An empty item writes no bytes, and so is not counted either.
    if(item.isEmpty())
      continue;
    items.append(item);
    ++itemCount;
  }

  d->footer.setItemCount(itemCount);
  d->footer.setTagSize(items.size() + Footer::size());
  d->footer.setHeaderPresent(true);

  return d->footer.renderHeader() + items + d->footer.renderFooter();
}

void Tag::read()
{
  File *file = d->file;
  if(!file || !file->isValid() || d->footerLocation < 0)
    return;

  file->seek(d->footerLocation);
  d->footer.setData(file->readBlock(Footer::size()));

  const long tagSize = d->footer.tagSize();
  const long fileLength = file->length();
  if(tagSize < static_cast<long>(Footer::size()) || tagSize > fileLength)
    return;

  // The items begin tagSize - 32 bytes before the footer, the header (when there is
  // one) 32 bytes before them. A header that is claimed but missing is taken as absent,
  // so that the tag's complete size does not reach into the data in front of it.
  const long itemsLocation = d->footerLocation + static_cast<long>(Footer::size()) - tagSize;
  if(itemsLocation < 0)
    return;
  const unsigned long itemsSize = static_cast<unsigned long>(tagSize) - Footer::size();
  if(d->deferValues && itemsSize >= deferredValueSize &&
     d->readItemsDeferringValues(itemsLocation, itemsSize))
    return;
  if(d->footer.headerPresent()) {
    const long headerLocation = itemsLocation - static_cast<long>(Footer::size());
    if(headerLocation >= 0) {
      // The header and the items in one read.
      file->seek(headerLocation);
      const ByteVector block = file->readBlock(Footer::size() + itemsSize);
      if(block.size() < 8 || std::memcmp(block.data(), "APETAGEX", 8) != 0)
        d->footer.setHeaderPresent(false);
      if(itemsSize > 0 && block.size() > Footer::size())
        d->keepItems(block.mid(Footer::size()));
      return;
    }
    d->footer.setHeaderPresent(false);
  }

  // A tag of the footer alone holds no items.
  if(itemsSize == 0)
    return;

  file->seek(itemsLocation);
  d->keepItems(file->readBlock(itemsSize));
}

void Tag::parse(const ByteVector &data)
{
  d->items();
  d->readItems(data, d->footer.itemCount());
}

// The items are found from their headers, read in blocks of the file, and kept as
// read() keeps them, except that the value of a binary item of deferredValueSize bytes
// or more is left in the file. The walk ends where walkItems() ends on the whole item
// area, and so the same items are read; a key longer than any valid key (which only
// the whole area tells the end of) or a read that comes short returns false, having
// kept nothing, for read() to read the tag as a whole.
bool Tag::TagPrivate::readItemsDeferringValues(long itemsLocation, unsigned long itemsSize)
{
  const unsigned count = footer.itemCount();
  if(count == 0 || itemsSize > UINT_MAX)
    return false;
  const bool header = footer.headerPresent() && itemsLocation >= static_cast<long>(Footer::size());
  const unsigned lead = header ? Footer::size() : 0;
  const long start = itemsLocation - lead;
  const unsigned long firstSize = std::min<unsigned long>(lead + itemsSize, deferringBlockSize);
  file->seek(start);
  const ByteVector first = file->readBlock(firstSize);
  if(first.size() != firstSize)
    return false;
  const bool headerFound = header && std::memcmp(first.data(), "APETAGEX", 8) == 0;
  BlockReader reader(*file, first, start, deferringBlockSize, deferringLargestBlockSize);

  const auto size = static_cast<unsigned>(itemsSize);
  ByteVector items;
  std::vector<DeferredValue> values;
  unsigned pos = 0;
  for(unsigned i = 0; i < count && size - pos >= minimumItemSize; ++i) {
    // The fixed fields and a key of the longest valid length with its zero.
    const unsigned headLength = std::min(size - pos, itemFixedSize + maximumKeyLength);
    const ByteVector head = reader.bytesAt(itemsLocation + static_cast<long>(pos), headLength);
    if(head.size() != headLength)
      return false;
    const char *key = head.data() + ItemLayout::keyOffset;
    const char *headEnd = head.data() + headLength;
    const char *keyEnd = std::find(key, headEnd, '\0');
    if(keyEnd == headEnd) {
      if(headLength == size - pos)
        break;
      return false;
    }
    const unsigned keyLength = static_cast<unsigned>(keyEnd - key);
    const unsigned valueLength = ItemLayout::word(head.data());
    const unsigned valueStart = pos + itemFixedSize + keyLength;
    if(valueStart > size || valueLength > size - valueStart)
      break;
    const unsigned end = valueStart + valueLength;
    const unsigned flags = ItemLayout::word(head.data() + ItemLayout::flagsOffset);
    if(valueLength >= deferredValueSize &&
       ((flags >> ItemLayout::typeShift) & ItemLayout::typeMask) == Item::Binary &&
       isValidKey(key, keyLength)) {
      values.push_back({ items.size(), itemsLocation + static_cast<long>(valueStart), valueLength });
      items.append(ByteVector::fromUInt(0, false));
      items.append(head.mid(ItemLayout::flagsOffset, itemFixedSize - ItemLayout::flagsOffset + keyLength));
    }
    else {
      const ByteVector item = reader.bytesAt(itemsLocation + static_cast<long>(pos), end - pos);
      if(item.size() != end - pos)
        return false;
      items.append(item);
    }
    pos = end;
  }

  if(!headerFound)
    footer.setHeaderPresent(false);
  keepItems(items);
  if(unreadCount != 0)
    unreadValues = std::move(values);
  return true;
}

Tag *TagAccess::readDeferringValues(Mireth::File *file, long footerLocation)
{
  auto *tag = new Tag;
  tag->d->file = file;
  tag->d->footerLocation = footerLocation;
  tag->d->deferValues = true;
  tag->read();
  return tag;
}

bool TagAccess::readDeferredValues(const Tag *tag)
{
  return !tag || !tag->d->deferValues || tag->d->readValues();
}

} // namespace APE
} // namespace Mireth

/*
 * Translates between ASF attribute names and property keys. Both name lookups run the same binary
 * search over one sorted list, built on first use from the two tables, and differ only in how they
 * walk the name sought: raw UTF-16LE bytes or a String. The opposite direction, from key to name,
 * has its own map built from the first table alone. The strings handed out by pointer live in the
 * static list, which does not change once built, so callers may keep the pointers but do not own
 * them.
 */
#include "mireth/asf/asfnames_p.h"

#include "mireth/toolkit/map.h"
#include "mireth/toolkit/sortedsearch_p.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Mireth;

namespace {

// Attribute names and their property keys.
const char *const keyTable[][2] = {
  { "WM/AlbumTitle", "ALBUM" },
  { "WM/AlbumArtist", "ALBUMARTIST" },
  { "WM/Composer", "COMPOSER" },
  { "WM/Writer", "LYRICIST" },
  { "WM/Conductor", "CONDUCTOR" },
  { "WM/ModifiedBy", "REMIXER" },
  { "WM/Year", "DATE" },
  { "WM/OriginalReleaseYear", "ORIGINALDATE" },
  { "WM/Producer", "PRODUCER" },
  { "WM/ContentGroupDescription", "WORK" },
  { "WM/SubTitle", "SUBTITLE" },
  { "WM/SetSubTitle", "DISCSUBTITLE" },
  { "WM/TrackNumber", "TRACKNUMBER" },
  { "WM/PartOfSet", "DISCNUMBER" },
  { "WM/Genre", "GENRE" },
  { "WM/BeatsPerMinute", "BPM" },
  { "WM/Mood", "MOOD" },
  { "WM/ISRC", "ISRC" },
  { "WM/Lyrics", "LYRICS" },
  { "WM/Media", "MEDIA" },
  { "WM/Publisher", "LABEL" },
  { "WM/CatalogNo", "CATALOGNUMBER" },
  { "WM/Barcode", "BARCODE" },
  { "WM/EncodedBy", "ENCODEDBY" },
  { "WM/AlbumSortOrder", "ALBUMSORT" },
  { "WM/AlbumArtistSortOrder", "ALBUMARTISTSORT" },
  { "WM/ArtistSortOrder", "ARTISTSORT" },
  { "WM/TitleSortOrder", "TITLESORT" },
  { "WM/Script", "SCRIPT" },
  { "WM/Language", "LANGUAGE" },
  { "WM/ARTISTS", "ARTISTS" },
  { "ASIN", "ASIN" },
  { "MusicBrainz/Track Id", "MUSICBRAINZ_TRACKID" },
  { "MusicBrainz/Artist Id", "MUSICBRAINZ_ARTISTID" },
  { "MusicBrainz/Album Id", "MUSICBRAINZ_ALBUMID" },
  { "MusicBrainz/Album Artist Id", "MUSICBRAINZ_ALBUMARTISTID" },
  { "MusicBrainz/Album Release Country", "RELEASECOUNTRY" },
  { "MusicBrainz/Album Status", "RELEASESTATUS" },
  { "MusicBrainz/Album Type", "RELEASETYPE" },
  { "MusicBrainz/Release Group Id", "MUSICBRAINZ_RELEASEGROUPID" },
  { "MusicBrainz/Release Track Id", "MUSICBRAINZ_RELEASETRACKID" },
  { "MusicBrainz/Work Id", "MUSICBRAINZ_WORKID" },
  { "MusicIP/PUID", "MUSICIP_PUID" },
  { "Acoustid/Id", "ACOUSTID_ID" },
  { "Acoustid/Fingerprint", "ACOUSTID_FINGERPRINT" },
};

// Names without a property key that are common in files.
const char *const otherNames[] = {
  "WM/Picture",
  "WM/Track",
  "WM/EncodingSettings",
  "WM/EncodingTime",
  "WM/MediaPrimaryClassID",
  "WM/Provider",
  "WM/UniqueFileIdentifier",
  "WM/WMContentID",
  "WM/WMCollectionID",
  "WM/WMCollectionGroupID",
  "WM/ToolName",
  "WM/ToolVersion",
  "IsVBR",
  "DeviceConformanceTemplate",
  "WMFSDKVersion",
  "WMFSDKNeeded",
};

// One known name in two forms: the plain literal that sorting and searching compare, and the
// ready-made String that lookups hand out.
struct Entry
{
  const char *ascii;
  String name;
  String key;  // empty: the name has no property key
};

// The entries sorted by name, made on first use.
const std::vector<Entry> &entries()
{
  static const std::vector<Entry> sorted = [] {
    std::vector<Entry> all;
    for(const auto &entry : keyTable)
      all.push_back({ entry[0], String(entry[0], String::Latin1), String(entry[1], String::Latin1) });
    for(const char *name : otherNames)
      all.push_back({ name, String(name, String::Latin1), String() });
    // The order must agree with the comparisons in knownName() and propertyKeyOf(), which go unit
    // by unit and put a prefix first. strcmp does the same for these ASCII names; a locale-aware
    // or case-insensitive order would make the binary search miss entries.
    std::sort(all.begin(), all.end(),
              [](const Entry &a, const Entry &b) { return std::strcmp(a.ascii, b.ascii) < 0; });
    return all;
  }();
  return sorted;
}

// Binary search with order(ascii) < 0 when the name sought sorts before ascii.
template <class Order>
const Entry *find(Order order)
{
  return findSorted(entries(), [&](const Entry &entry) { return order(entry.ascii); });
}

} // namespace

const String *ASF::knownName(const char *utf16le, unsigned length, const String **key)
{
  // UTF-16 units take two bytes each, so an odd length cannot be a known name.
  if(length % 2 != 0)
    return nullptr;
  const unsigned units = length / 2;
  // Compares in place, without building a String for the name. Seeking "ASIN" (8 bytes, 4 units)
  // against "WM/Year" stops at the first unit, 65 against 87, and gives -1.
  const Entry *entry = find([&](const char *ascii) {
    unsigned i = 0;
    for(; ascii[i] != 0; ++i) {
      // The name sought ended first, so it is a proper prefix and sorts before: "WM/Track" comes
      // before "WM/TrackNumber".
      if(i == units)
        return -1;
      // The low byte comes first. The casts to unsigned char keep bytes from 0x80 up from being
      // sign-extended where char is signed.
      const unsigned unit = static_cast<unsigned char>(utf16le[2 * i]) |
                            static_cast<unsigned>(static_cast<unsigned char>(utf16le[2 * i + 1])) << 8;
      const unsigned c = static_cast<unsigned char>(ascii[i]);
      if(unit != c)
        return unit < c ? -1 : 1;
    }
    // The table name has ended: equal if the name sought ends here too, otherwise the longer name
    // sorts after it.
    return i == units ? 0 : 1;
  });
  if(key)
    *key = entry && !entry->key.isEmpty() ? &entry->key : nullptr;
  return entry ? &entry->name : nullptr;
}

const String *ASF::propertyKeyOf(const String &name)
{
  // The same ordering as in knownName(), over the characters of a String; the match is exact,
  // including case.
  const Entry *entry = find([&](const char *ascii) {
    auto it = name.begin();
    const auto end = name.end();
    for(; *ascii != 0; ++it, ++ascii) {
      if(it == end)
        return -1;
      const unsigned unit = static_cast<unsigned>(*it);
      const unsigned c = static_cast<unsigned char>(*ascii);
      if(unit != c)
        return unit < c ? -1 : 1;
    }
    return it == end ? 0 : 1;
  });
  return entry && !entry->key.isEmpty() ? &entry->key : nullptr;
}

String ASF::nameForKey(const String &key)
{
  // Each key occurs once in keyTable, so the reversal is unambiguous. A second row with the same
  // key would leave two names competing for it here.
  static const Map<String, String> reverseTable = [] {
    Map<String, String> table;
    for(const auto &entry : keyTable)
      table.insert(String(entry[1], String::Latin1), String(entry[0], String::Latin1));
    return table;
  }();
  const auto it = reverseTable.find(key);
  return it != reverseTable.end() ? it->second : String();
}

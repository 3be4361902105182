#ifndef MIRETH_TOOLKIT_PROPERTYMAP_H
#define MIRETH_TOOLKIT_PROPERTYMAP_H

#include "mireth/toolkit/map.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/string.h"
#include "mireth/toolkit/stringlist.h"

namespace Mireth {

// The format-independent view of a tag: property keys (such as "TITLE" or "ARTIST") with
// their lists of values. Keys are stored upper-cased (ASCII letters only), so keys that
// differ only in ASCII letter case name the same property; every operation that takes a
// key normalises it first.
//
// Besides the entries the map carries its unsupported data: identifiers of tag content
// that has no property form (such as binary frames), which a caller may hand back to a
// tag's removeUnsupportedProperties() to delete that content.
class MIRETH_EXPORT PropertyMap : public Map<String, StringList>
{
public:
  PropertyMap();
  PropertyMap(const PropertyMap &m);
  // The entries of m with their keys normalised; entries whose keys differ only in case
  // are merged in key order. An empty key goes to the unsupported data instead.
  PropertyMap(const Map<String, StringList> &m);
  virtual ~PropertyMap();

  PropertyMap &operator=(const PropertyMap &m);

  // Appends values to those of key, adding the key when absent. Returns true.
  bool insert(const String &key, const StringList &values);
  // Sets the values of key, dropping the ones it had. Returns true.
  bool replace(const String &key, const StringList &values);

  Iterator find(const String &key);
  ConstIterator find(const String &key) const;

  bool contains(const String &key) const;
  // Whether every key of other is present here with an equal list of values (the
  // unsupported data is not compared).
  bool contains(const PropertyMap &other) const;

  using Map<String, StringList>::erase;
  PropertyMap &erase(const String &key);
  // Removes every key of other.
  PropertyMap &erase(const PropertyMap &other);

  // Inserts every entry of other and appends other's unsupported data to this map's.
  PropertyMap &merge(const PropertyMap &other);

  // The values of key, added as an empty list when absent.
  StringList &operator[](const String &key);
  // The values of key, or an empty list when absent; the map is not changed.
  StringList operator[](const String &key) const;

  // The values of key, or defaultValue when absent; the map is not changed.
  StringList value(const String &key, const StringList &defaultValue = StringList()) const;

  // Same entries and same unsupported data.
  bool operator==(const PropertyMap &other) const;
  bool operator!=(const PropertyMap &other) const;

  // Drops the keys without values, and the unsupported data.
  void removeEmpty();

  // Identifiers of tag content without a property form, in the order added.
  StringList &unsupportedData();
  const StringList &unsupportedData() const;

  // One line per key, "KEY=value1, value2", then "Unsupported Data: " and the unsupported
  // identifiers joined with ", " when there are any.
  String toString() const;

private:
  class PropertyMapPrivate;
  PropertyMapPrivate *d;
};

} // namespace Mireth

#endif

/*
 * Stores property values under upper-cased keys: methods given a key pass it through upper() and
 * leave the rest to the base map, while the overloads of contains() and erase() that take a
 * PropertyMap use its keys as stored. Unsupported data sits in a separate record behind d, which
 * stays null until the non-const unsupportedData() is called or a map that has one is copied. Each
 * map owns its record, so copying a map duplicates it and destroying the map frees it.
 */
#include "mireth/toolkit/propertymap.h"

#include "mireth/toolkit/smallblocks.h"

namespace Mireth {

namespace {
typedef Map<String, StringList> Entries;
}

// Made when a map first gets unsupported data: most maps never have any, and making
// or copying one of those allocates nothing for it.
class PropertyMap::PropertyMapPrivate
{
public:
  MIRETH_SMALL_BLOCKS

  StringList unsupported;
};

namespace {
// The unsupported data of a map without a record; never changed.
const StringList &noUnsupportedData()
{
  static const StringList none;
  return none;
}
}

PropertyMap::PropertyMap() :
  d(nullptr)
{
}

PropertyMap::PropertyMap(const PropertyMap &m) :
  Entries(m),
  d(m.d ? new PropertyMapPrivate(*m.d) : nullptr)
{
}

// Entries "TITLE" with a and "title" with b end up under TITLE as a, b, since insert() appends.
// For an empty key the values are dropped and just the key is recorded.
PropertyMap::PropertyMap(const Entries &m) :
  d(nullptr)
{
  for(Entries::ConstIterator it = m.begin(); it != m.end(); ++it) {
    if(it->first.isEmpty())
      unsupportedData().append(it->first);
    else
      insert(it->first, it->second);
  }
}

PropertyMap::~PropertyMap()
{
  delete d;
}

PropertyMap &PropertyMap::operator=(const PropertyMap &m)
{
  if(&m != this) {
    Entries::operator=(m);
    if(m.d)
      unsupportedData() = m.d->unsupported;
    else if(d) {
      // A source without a record must leave this map without one, or the old unsupported data
      // would outlive the assignment.
      delete d;
      d = nullptr;
    }
  }
  return *this;
}

bool PropertyMap::insert(const String &key, const StringList &values)
{
  // One look-up: a new key gets an empty list, which then shares the values.
  StringList &mine = Entries::operator[](key.upper());
  if(mine.isEmpty())
    mine = values;
  else
    mine.append(values);
  return true;
}

bool PropertyMap::replace(const String &key, const StringList &values)
{
  Entries::operator[](key.upper()) = values;
  return true;
}

PropertyMap::Iterator PropertyMap::find(const String &key)
{
  return Entries::find(key.upper());
}

PropertyMap::ConstIterator PropertyMap::find(const String &key) const
{
  return Entries::find(key.upper());
}

bool PropertyMap::contains(const String &key) const
{
  return Entries::contains(key.upper());
}

bool PropertyMap::contains(const PropertyMap &other) const
{
  for(ConstIterator it = other.begin(); it != other.end(); ++it) {
    const ConstIterator mine = Entries::find(it->first);
    if(mine == Entries::end() || mine->second != it->second)
      return false;
  }
  return true;
}

PropertyMap &PropertyMap::erase(const String &key)
{
  Entries::erase(key.upper());
  return *this;
}

PropertyMap &PropertyMap::erase(const PropertyMap &other)
{
  for(ConstIterator it = other.begin(); it != other.end(); ++it)
    Entries::erase(it->first);
  return *this;
}

PropertyMap &PropertyMap::merge(const PropertyMap &other)
{
  for(ConstIterator it = other.begin(); it != other.end(); ++it)
    insert(it->first, it->second);
  if(other.d && !other.d->unsupported.isEmpty())
    unsupportedData().append(other.d->unsupported);
  return *this;
}

StringList &PropertyMap::operator[](const String &key)
{
  return Entries::operator[](key.upper());
}

StringList PropertyMap::operator[](const String &key) const
{
  return Entries::value(key.upper());
}

StringList PropertyMap::value(const String &key, const StringList &defaultValue) const
{
  return Entries::value(key.upper(), defaultValue);
}

bool PropertyMap::operator==(const PropertyMap &other) const
{
  // Both sides are const here, so a map without a record compares as an empty list and gets none
  // allocated.
  return Entries::operator==(other) && unsupportedData() == other.unsupportedData();
}

bool PropertyMap::operator!=(const PropertyMap &other) const
{
  return !(*this == other);
}

void PropertyMap::removeEmpty()
{
  // kept has no record, so assigning it to this map also frees the unsupported data. Collecting
  // the survivors in a second map avoids erasing entries under the iterator.
  PropertyMap kept;
  for(ConstIterator it = cbegin(); it != cend(); ++it) {
    if(!it->second.isEmpty())
      kept.Entries::insert(it->first, it->second);
  }
  *this = kept;
}

// Even reading through this overload allocates the record. The reference ends with the record,
// which removeEmpty() or an assignment from a map without one deletes.
StringList &PropertyMap::unsupportedData()
{
  if(!d)
    d = new PropertyMapPrivate();
  return d->unsupported;
}

const StringList &PropertyMap::unsupportedData() const
{
  return d ? d->unsupported : noUnsupportedData();
}

String PropertyMap::toString() const
{
  String result;
  for(ConstIterator it = begin(); it != end(); ++it) {
    result.append(it->first);
    result += "=";
    result.append(it->second.toString(", "));
    result += "\n";
  }
  const StringList &unsupported = unsupportedData();
  if(!unsupported.isEmpty()) {
    result += "Unsupported Data: ";
    result.append(unsupported.toString(", "));
    result += "\n";
  }
  return result;
}

} // namespace Mireth

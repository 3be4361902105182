/*
 * Stores lists of strings under keys that ignore case. The methods here that take a key turn it to
 * upper case and then call the Entries base, which compares keys exactly; loops over another
 * PropertyMap pass its stored keys on as they are. Beside the entries, each object has its own
 * record with a list of unsupported items, which copying, merging and comparing also take into
 * account.
 */
#include "mireth/toolkit/propertymap.h"

namespace Mireth {

namespace {
typedef Map<String, StringList> Entries;
}

class PropertyMap::PropertyMapPrivate
{
public:
  StringList unsupported;
};

PropertyMap::PropertyMap() :
  d(new PropertyMapPrivate())
{
}

// The base shares the entries with m until one side changes, but the record must be a new one,
// since each destructor deletes its own.
PropertyMap::PropertyMap(const PropertyMap &m) :
  Entries(m),
  d(new PropertyMapPrivate(*m.d))
{
}

PropertyMap::PropertyMap(const Entries &m) :
  d(new PropertyMapPrivate())
{
  // Going through insert() joins keys that differ only in case: "Title" and "TITLE" become one
  // entry holding the values of both.
  for(Entries::ConstIterator it = m.begin(); it != m.end(); ++it) {
    if(it->first.isEmpty())
      d->unsupported.append(it->first);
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
    d->unsupported = m.d->unsupported;
  }
  return *this;
}

bool PropertyMap::insert(const String &key, const StringList &values)
{
  const String realKey = key.upper();
  // The non-const find gives this map its own entries first, so the append below does not reach
  // copies that shared them.
  Iterator it = Entries::find(realKey);
  if(it != Entries::end())
    it->second.append(values);
  else
    Entries::insert(realKey, values);
  return true;
}

bool PropertyMap::replace(const String &key, const StringList &values)
{
  const String realKey = key.upper();
  Entries::erase(realKey);
  Entries::insert(realKey, values);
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

// Value lists must be equal, not merely overlap: an entry with "a" and "b" does not contain one
// with just "a". An empty other is contained in every map, and unsupported items are not compared.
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
  // insert() appends to keys already present, so merging the same map twice stores its values
  // twice.
  for(ConstIterator it = other.begin(); it != other.end(); ++it)
    insert(it->first, it->second);
  d->unsupported.append(other.d->unsupported);
  return *this;
}

StringList &PropertyMap::operator[](const String &key)
{
  // An absent key is added with an empty list, so even reading through this overload can grow the
  // map; the const one returns an empty list and adds nothing.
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
  return Entries::operator==(other) && d->unsupported == other.d->unsupported;
}

bool PropertyMap::operator!=(const PropertyMap &other) const
{
  return !(*this == other);
}

void PropertyMap::removeEmpty()
{
  PropertyMap kept;
  for(ConstIterator it = cbegin(); it != cend(); ++it) {
    if(!it->second.isEmpty())
      kept.Entries::insert(it->first, it->second);
  }
  *this = kept;
}

StringList &PropertyMap::unsupportedData()
{
  return d->unsupported;
}

const StringList &PropertyMap::unsupportedData() const
{
  return d->unsupported;
}

String PropertyMap::toString() const
{
  String result;
  // Entries come out in ascending key order, because the base map is sorted.
  for(ConstIterator it = begin(); it != end(); ++it) {
    result.append(it->first);
    result += "=";
    result.append(it->second.toString(", "));
    result += "\n";
  }
  if(!d->unsupported.isEmpty()) {
    result += "Unsupported Data: ";
    result.append(d->unsupported.toString(", "));
    result += "\n";
  }
  return result;
}

} // namespace Mireth

#ifndef MIRETH_TOOLKIT_MAP_H
#define MIRETH_TOOLKIT_MAP_H

#include <initializer_list>
#include <map>
#include <utility>

#include "mireth/toolkit/smallblocks.h"

namespace Mireth {

// An ordered map (ascending by Key's operator<, unique keys) that copies share until
// one of them is changed: copying, returning and assigning never copy entries; the first
// change of a shared map copies it once. A map and all the copies that share its entries
// belong to one thread at a time.
template <class Key, class T>
class Map
{
  // The nodes come from SmallBlocks.
  typedef std::map<Key, T, std::less<Key>, NodeAllocator<std::pair<const Key, T>>> StdMap;

public:
  typedef typename StdMap::iterator Iterator;
  typedef typename StdMap::const_iterator ConstIterator;

  Map();
  Map(const Map<Key, T> &m);
  Map(std::initializer_list<std::pair<const Key, T>> init);
  virtual ~Map();

  Map<Key, T> &operator=(const Map<Key, T> &m);
  Map<Key, T> &operator=(std::initializer_list<std::pair<const Key, T>> init);

  // Non-const iterators make the entries this map's own first.
  Iterator begin();
  ConstIterator begin() const;
  ConstIterator cbegin() const;
  Iterator end();
  ConstIterator end() const;
  ConstIterator cend() const;

  // Sets the value of key, replacing the one it had.
  Map<Key, T> &insert(const Key &key, const T &value);

  Map<Key, T> &clear();

  unsigned size() const;
  bool isEmpty() const;

  // The entry of key, or end().
  Iterator find(const Key &key);
  ConstIterator find(const Key &key) const;
  bool contains(const Key &key) const;

  Map<Key, T> &erase(Iterator it);
  Map<Key, T> &erase(const Key &key);

  // The value of key, or defaultValue when the key is absent; never changes the map.
  T value(const Key &key, const T &defaultValue = T()) const;

  // The value of key, added with a default value when absent.
  T &operator[](const Key &key);

  bool operator==(const Map<Key, T> &m) const;
  bool operator!=(const Map<Key, T> &m) const;

  void swap(Map<Key, T> &m);

protected:
  // Makes the entries this map's own before a change.
  void detach();

private:
  class MapPrivate;
  // The entries, or an empty map shared by every map without a record yet. Iterators
  // of a map without a record come from that empty map, whether the map is const or
  // not, so that they compare as they should; it is never changed.
  StdMap &entries() const;
  // The record of the entries, shared by the copies of this map; null while the map is
  // empty and has never been changed, so that making one allocates nothing.
  MapPrivate *d;
};

////////////////////////////////////////////////////////////////////////////////
// Implementation

template <class Key, class T>
class Map<Key, T>::MapPrivate
{
public:
  MapPrivate() {}
  explicit MapPrivate(const StdMap &m) : map(m) {}
  MapPrivate(const MapPrivate &) = delete;
  MapPrivate &operator=(const MapPrivate &) = delete;

  MIRETH_SMALL_BLOCKS

  // Number of Map objects that share this record (not atomic).
  int count = 1;
  StdMap map;
};

template <class Key, class T>
Map<Key, T>::Map() :
  d(nullptr)
{
}

template <class Key, class T>
Map<Key, T>::Map(const Map<Key, T> &m) :
  d(m.d)
{
  if(d)
    ++d->count;
}

template <class Key, class T>
typename Map<Key, T>::StdMap &Map<Key, T>::entries() const
{
  static StdMap none;
  return d ? d->map : none;
}

template <class Key, class T>
Map<Key, T>::Map(std::initializer_list<std::pair<const Key, T>> init) :
  d(new MapPrivate())
{
  for(const auto &entry : init)
    d->map[entry.first] = entry.second;
}

template <class Key, class T>
Map<Key, T>::~Map()
{
  if(d && --d->count == 0)
    delete d;
}

template <class Key, class T>
Map<Key, T> &Map<Key, T>::operator=(const Map<Key, T> &m)
{
  if(d != m.d) {
    if(m.d)
      ++m.d->count;
    if(d && --d->count == 0)
      delete d;
    d = m.d;
  }
  return *this;
}

template <class Key, class T>
Map<Key, T> &Map<Key, T>::operator=(std::initializer_list<std::pair<const Key, T>> init)
{
  Map<Key, T>(init).swap(*this);
  return *this;
}

template <class Key, class T>
typename Map<Key, T>::Iterator Map<Key, T>::begin()
{
  if(d)
    detach();
  return entries().begin();
}

template <class Key, class T>
typename Map<Key, T>::ConstIterator Map<Key, T>::begin() const
{
  return entries().begin();
}

template <class Key, class T>
typename Map<Key, T>::ConstIterator Map<Key, T>::cbegin() const
{
  return entries().cbegin();
}

template <class Key, class T>
typename Map<Key, T>::Iterator Map<Key, T>::end()
{
  if(d)
    detach();
  return entries().end();
}

template <class Key, class T>
typename Map<Key, T>::ConstIterator Map<Key, T>::end() const
{
  return entries().end();
}

template <class Key, class T>
typename Map<Key, T>::ConstIterator Map<Key, T>::cend() const
{
  return entries().cend();
}

template <class Key, class T>
Map<Key, T> &Map<Key, T>::insert(const Key &key, const T &value)
{
  detach();
  d->map.insert_or_assign(key, value);
  return *this;
}

template <class Key, class T>
Map<Key, T> &Map<Key, T>::clear()
{
  if(!d)
    return *this;
  if(d->count > 1)
    Map<Key, T>().swap(*this);
  else
    d->map.clear();
  return *this;
}

template <class Key, class T>
unsigned Map<Key, T>::size() const
{
  return d ? static_cast<unsigned>(d->map.size()) : 0;
}

template <class Key, class T>
bool Map<Key, T>::isEmpty() const
{
  return !d || d->map.empty();
}

template <class Key, class T>
typename Map<Key, T>::Iterator Map<Key, T>::find(const Key &key)
{
  if(d)
    detach();
  return entries().find(key);
}

template <class Key, class T>
typename Map<Key, T>::ConstIterator Map<Key, T>::find(const Key &key) const
{
  return entries().find(key);
}

template <class Key, class T>
bool Map<Key, T>::contains(const Key &key) const
{
  return d && d->map.find(key) != d->map.end();
}

template <class Key, class T>
Map<Key, T> &Map<Key, T>::erase(Iterator it)
{
  if(!d)
    return *this;
  if(d->count > 1) {
    // The iterator points into the shared entries: erase by key from this map's copy.
    const Key key = it->first;
    detach();
    d->map.erase(key);
  }
  else
    d->map.erase(it);
  return *this;
}

template <class Key, class T>
Map<Key, T> &Map<Key, T>::erase(const Key &key)
{
  if(!d)
    return *this;
  detach();
  d->map.erase(key);
  return *this;
}

template <class Key, class T>
T Map<Key, T>::value(const Key &key, const T &defaultValue) const
{
  if(!d)
    return defaultValue;
  const ConstIterator it = d->map.find(key);
  return it != d->map.end() ? it->second : defaultValue;
}

template <class Key, class T>
T &Map<Key, T>::operator[](const Key &key)
{
  detach();
  return d->map[key];
}

template <class Key, class T>
bool Map<Key, T>::operator==(const Map<Key, T> &m) const
{
  return d == m.d || entries() == m.entries();
}

template <class Key, class T>
bool Map<Key, T>::operator!=(const Map<Key, T> &m) const
{
  return !(*this == m);
}

template <class Key, class T>
void Map<Key, T>::swap(Map<Key, T> &m)
{
  std::swap(d, m.d);
}

template <class Key, class T>
void Map<Key, T>::detach()
{
  // A map about to change gets a record of its own.
  if(!d) {
    d = new MapPrivate();
    return;
  }
  if(d->count > 1) {
    MapPrivate *copy = new MapPrivate(d->map);
    --d->count;
    d = copy;
  }
}

} // namespace Mireth

#endif

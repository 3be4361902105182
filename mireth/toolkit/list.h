#ifndef MIRETH_TOOLKIT_LIST_H
#define MIRETH_TOOLKIT_LIST_H

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <list>
#include <type_traits>

#include "mireth/toolkit/smallblocks.h"

namespace Mireth {

// A list that copies share until one of them is changed: copying, returning and
// assigning never copy elements; the first change of a shared list copies it once.
//
// A list of pointers can own its pointees (setOwning(true)): the list object that
// switched ownership on deletes them when it is cleared or destroyed. Copies of that
// list share its elements but never own them: when the owner changes while copies are
// alive, the owner takes its pointees along into its own copy of the elements, and the
// copies keep plain pointers. Each pointee is therefore deleted exactly once, by its
// owner. When the owner is destroyed while copies still share its elements, the last
// of those copies deletes the pointees (or the first of them to change takes them over).
// Pointers to a polymorphic class without a virtual destructor are never deleted.
//
// A list and all the copies that share its elements belong to one thread at a time.
template <class T>
class List
{
  // The nodes come from SmallBlocks.
  typedef std::list<T, NodeAllocator<T>> StdList;

public:
  typedef typename StdList::iterator Iterator;
  typedef typename StdList::const_iterator ConstIterator;

  List();
  List(const List<T> &l);
  List(std::initializer_list<T> init);
  virtual ~List();

  List<T> &operator=(const List<T> &l);
  List<T> &operator=(std::initializer_list<T> init);

  // Non-const iterators make the elements this list's own first.
  Iterator begin();
  ConstIterator begin() const;
  ConstIterator cbegin() const;
  Iterator end();
  ConstIterator end() const;
  ConstIterator cend() const;

  // Inserts value before it; returns an iterator to the new element.
  Iterator insert(Iterator it, const T &value);

  List<T> &append(const T &item);
  List<T> &append(const List<T> &l);
  List<T> &prepend(const T &item);
  List<T> &prepend(const List<T> &l);

  // Removes every element; an owning list deletes its pointees first.
  List<T> &clear();

  unsigned size() const;
  bool isEmpty() const;

  // The first element equal to value, or end().
  Iterator find(const T &value);
  ConstIterator find(const T &value) const;
  bool contains(const T &value) const;

  // Removes the element (an owning list does not delete its pointee here); returns the
  // iterator behind it.
  Iterator erase(Iterator it);

  // The first and last element; the list must not be empty.
  const T &front() const;
  T &front();
  const T &back() const;
  T &back();

  // Makes this list the owner of its pointees (or gives that up).
  void setOwning(bool owning);
  // Whether the elements this list shares are owned.
  bool owning() const;

  // The element at position i, counted from 0; i must be below size().
  T &operator[](unsigned i);
  const T &operator[](unsigned i) const;

  // Same size and equal elements in the same order.
  bool operator==(const List<T> &l) const;
  bool operator!=(const List<T> &l) const;

  void swap(List<T> &l);

protected:
  // Makes the elements this list's own before a change.
  void detach();

private:
  class ListPrivate;
  void release();
  // The elements, or an empty list shared by every list without a record yet.
  // Iterators of a list without a record come from that empty list, whether the list
  // is const or not, so that they compare as they should; it is never changed.
  StdList &items() const;
  // The record of the elements, shared by the copies of this list; null while the
  // list is empty and has never been changed, so that making one allocates nothing.
  ListPrivate *d;
};

////////////////////////////////////////////////////////////////////////////////
// Implementation

template <class T>
class List<T>::ListPrivate
{
public:
  ListPrivate() {}
  explicit ListPrivate(const StdList &l) : list(l) {}
  ~ListPrivate() { clearElements(); }

  ListPrivate(const ListPrivate &) = delete;
  ListPrivate &operator=(const ListPrivate &) = delete;

  MIRETH_SMALL_BLOCKS

  void deletePointees()
  {
    // Only pointers are deleted, and only through a type that may be deleted that way: a
    // polymorphic class without a virtual destructor (such as an interface the caller
    // implements and keeps) is never owned.
    if constexpr(std::is_pointer<T>::value) {
      typedef typename std::remove_cv<typename std::remove_pointer<T>::type>::type Pointee;
      if constexpr(!std::is_polymorphic<Pointee>::value ||
                   std::has_virtual_destructor<Pointee>::value) {
        if(owning) {
          for(T p : list)
            delete p;
        }
      }
    }
  }

  void clearElements()
  {
    deletePointees();
    list.clear();
  }

  // Whether ownership follows the given list when it takes its own copy of the elements:
  // it is the owner, or the owner is gone and the elements are up for adoption.
  bool ownedBy(const List<T> *l) const { return owning && (owner == l || owner == nullptr); }

  // Number of List objects that share this record (not atomic).
  int count = 1;
  // Whether the pointees are deleted with the elements.
  bool owning = false;
  // The list object that owns the pointees; null once it is gone.
  const List<T> *owner = nullptr;
  StdList list;
};

template <class T>
List<T>::List() :
  d(nullptr)
{
}

template <class T>
List<T>::List(const List<T> &l) :
  d(l.d)
{
  if(d)
    ++d->count;
}

template <class T>
typename List<T>::StdList &List<T>::items() const
{
  static StdList none;
  return d ? d->list : none;
}

template <class T>
List<T>::List(std::initializer_list<T> init) :
  d(new ListPrivate())
{
  d->list.assign(init);
}

template <class T>
List<T>::~List()
{
  release();
}

template <class T>
void List<T>::release()
{
  if(!d)
    return;
  if(--d->count == 0)
    delete d;
  else if(d->owner == this)
    d->owner = nullptr;
}

template <class T>
List<T> &List<T>::operator=(const List<T> &l)
{
  if(d != l.d) {
    if(l.d)
      ++l.d->count;
    release();
    d = l.d;
  }
  return *this;
}

template <class T>
List<T> &List<T>::operator=(std::initializer_list<T> init)
{
  List<T>(init).swap(*this);
  return *this;
}

template <class T>
typename List<T>::Iterator List<T>::begin()
{
  if(d)
    detach();
  return items().begin();
}

template <class T>
typename List<T>::ConstIterator List<T>::begin() const
{
  return items().begin();
}

template <class T>
typename List<T>::ConstIterator List<T>::cbegin() const
{
  return items().cbegin();
}

template <class T>
typename List<T>::Iterator List<T>::end()
{
  if(d)
    detach();
  return items().end();
}

template <class T>
typename List<T>::ConstIterator List<T>::end() const
{
  return items().end();
}

template <class T>
typename List<T>::ConstIterator List<T>::cend() const
{
  return items().cend();
}

template <class T>
typename List<T>::Iterator List<T>::insert(Iterator it, const T &value)
{
  if(!d) {
    // The iterator is the end of the shared empty list: the first place of a new one.
    detach();
    it = d->list.begin();
  }
  else if(d->count > 1) {
    // The iterator points into the shared elements: find its place in this list's copy.
    const auto position = std::distance(d->list.begin(), it);
    detach();
    it = std::next(d->list.begin(), position);
  }
  return d->list.insert(it, value);
}

template <class T>
List<T> &List<T>::append(const T &item)
{
  detach();
  d->list.push_back(item);
  return *this;
}

template <class T>
List<T> &List<T>::append(const List<T> &l)
{
  if(l.isEmpty())
    return *this;
  if(&l == this) {
    const StdList copy = l.d->list;
    detach();
    d->list.insert(d->list.end(), copy.begin(), copy.end());
  }
  else {
    detach();
    d->list.insert(d->list.end(), l.d->list.begin(), l.d->list.end());
  }
  return *this;
}

template <class T>
List<T> &List<T>::prepend(const T &item)
{
  detach();
  d->list.push_front(item);
  return *this;
}

template <class T>
List<T> &List<T>::prepend(const List<T> &l)
{
  if(l.isEmpty())
    return *this;
  if(&l == this) {
    const StdList copy = l.d->list;
    detach();
    d->list.insert(d->list.begin(), copy.begin(), copy.end());
  }
  else {
    detach();
    d->list.insert(d->list.begin(), l.d->list.begin(), l.d->list.end());
  }
  return *this;
}

template <class T>
List<T> &List<T>::clear()
{
  if(!d)
    return *this;
  if(d->count > 1) {
    // No need to copy elements only to drop them. The owner deletes its pointees and keeps
    // owning what it gets next; the sharers keep their (now plain) pointers.
    ListPrivate *fresh = new ListPrivate();
    if(d->ownedBy(this)) {
      fresh->owning = true;
      fresh->owner = this;
      d->deletePointees();
      d->owning = false;
      d->owner = nullptr;
    }
    --d->count;
    d = fresh;
  }
  else
    d->clearElements();
  return *this;
}

template <class T>
unsigned List<T>::size() const
{
  return d ? static_cast<unsigned>(d->list.size()) : 0;
}

template <class T>
bool List<T>::isEmpty() const
{
  return !d || d->list.empty();
}

template <class T>
typename List<T>::Iterator List<T>::find(const T &value)
{
  if(d)
    detach();
  return std::find(items().begin(), items().end(), value);
}

template <class T>
typename List<T>::ConstIterator List<T>::find(const T &value) const
{
  return std::find(items().begin(), items().end(), value);
}

template <class T>
bool List<T>::contains(const T &value) const
{
  return std::find(items().begin(), items().end(), value) != items().end();
}

template <class T>
typename List<T>::Iterator List<T>::erase(Iterator it)
{
  // Nothing to erase in a list without elements (the iterator can only be its end).
  if(!d)
    return it;
  if(d->count > 1) {
    const auto position = std::distance(d->list.begin(), it);
    detach();
    it = std::next(d->list.begin(), position);
  }
  return d->list.erase(it);
}

template <class T>
const T &List<T>::front() const
{
  return items().front();
}

template <class T>
T &List<T>::front()
{
  detach();
  return d->list.front();
}

template <class T>
const T &List<T>::back() const
{
  return items().back();
}

template <class T>
T &List<T>::back()
{
  detach();
  return d->list.back();
}

template <class T>
void List<T>::setOwning(bool owning)
{
  if(!d) {
    if(!owning)
      return;
    d = new ListPrivate();
  }
  d->owning = owning;
  d->owner = owning ? this : nullptr;
}

template <class T>
bool List<T>::owning() const
{
  return d && d->owning;
}

template <class T>
T &List<T>::operator[](unsigned i)
{
  detach();
  return *std::next(d->list.begin(), i);
}

template <class T>
const T &List<T>::operator[](unsigned i) const
{
  return *std::next(items().begin(), i);
}

template <class T>
bool List<T>::operator==(const List<T> &l) const
{
  return d == l.d || items() == l.items();
}

template <class T>
bool List<T>::operator!=(const List<T> &l) const
{
  return !(*this == l);
}

template <class T>
void List<T>::swap(List<T> &l)
{
  if(d == l.d)
    return;
  std::swap(d, l.d);
  // Ownership goes with the elements to the other list object.
  if(d && d->owner == &l)
    d->owner = this;
  if(l.d && l.d->owner == this)
    l.d->owner = &l;
}

template <class T>
void List<T>::detach()
{
  // A list about to change gets a record of its own.
  if(!d) {
    d = new ListPrivate();
    return;
  }
  if(d->count > 1) {
    ListPrivate *copy = new ListPrivate(d->list);
    if(d->ownedBy(this)) {
      copy->owning = true;
      copy->owner = this;
      d->owning = false;
      d->owner = nullptr;
    }
    --d->count;
    d = copy;
  }
}

} // namespace Mireth

#endif

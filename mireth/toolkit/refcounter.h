#ifndef MIRETH_TOOLKIT_REFCOUNTER_H
#define MIRETH_TOOLKIT_REFCOUNTER_H

#include "mireth/toolkit/mirethglobal.h"

namespace Mireth {

// The use count of data shared between implicitly shared values. A shared record
// derives from RefCounter (or points to one); every value that refers to the record
// holds one use. ref() and deref() are atomic, so copies of one value may be made and
// destroyed on different threads.
class MIRETH_EXPORT RefCounter
{
public:
  // Starts with a count of 1: the use of whoever created the shared data.
  RefCounter();
  virtual ~RefCounter();

  RefCounter(const RefCounter &) = delete;
  RefCounter &operator=(const RefCounter &) = delete;

  // Adds one use.
  void ref();

  // Releases one use. Returns true when that was the last use: the caller must then
  // delete the shared data.
  bool deref();

  // The current number of uses (a plain read, only meaningful while no other thread
  // changes the count).
  int count() const;

private:
  class RefCounterPrivate;
  RefCounterPrivate *d;
};

} // namespace Mireth

#endif

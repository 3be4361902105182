/*
 * Keeps the use count in a separately allocated atomic that lives exactly as long as its
 * RefCounter.
 */
#include "mireth/toolkit/refcounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace Mireth {

class RefCounter::RefCounterPrivate
{
public:
  std::atomic<int> count { 1 };
};

RefCounter::RefCounter() :
  d(new (std::nothrow) RefCounterPrivate)
{
  // ref(), deref() and count() dereference d unchecked.
  if(!d)
    std::abort();
}

RefCounter::~RefCounter()
{
  delete d;
}

void RefCounter::ref()
{
  d->count.fetch_add(1, std::memory_order_seq_cst);
}

bool RefCounter::deref()
{
  // fetch_sub returns the count before subtracting, so 1 means none remain.
  return d->count.fetch_sub(1, std::memory_order_seq_cst) == 1;
}

int RefCounter::count() const
{
  return d->count.load(std::memory_order_relaxed);
}

} // namespace Mireth

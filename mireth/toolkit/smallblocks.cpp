#include "mireth/toolkit/smallblocks.h"

#include <new>

#include "mireth/toolkit/threadcache_p.h"

using namespace Mireth;

namespace {

constexpr std::size_t granularity = 8;

#if MIRETH_THREAD_CACHES

constexpr unsigned classCount = SmallBlocks::maxSize / granularity;
constexpr unsigned capacity = 64;

// A released block holds the link to the next one of its size.
struct FreeBlock
{
  FreeBlock *next;
};

// One thread's released blocks, by size class: class c holds blocks of
// (c + 1) * granularity bytes.
struct Pools
{
  FreeBlock *heads[classCount] = {};
  unsigned counts[classCount] = {};

  ~Pools();
};

thread_local Pools pools;
// Set when the thread's pools are gone; blocks released after that are freed at once.
thread_local bool poolsGone = false;

Pools::~Pools()
{
  poolsGone = true;
  for(FreeBlock *&head : heads) {
    while(head) {
      FreeBlock *b = head;
      head = b->next;
      ::operator delete(b);
    }
  }
}

#endif

} // namespace

void *SmallBlocks::allocate(std::size_t size)
{
  // size - 1 wraps for 0, which takes the plain path.
  if(size - 1 < maxSize) {
    const unsigned c = static_cast<unsigned>((size - 1) / granularity);
#if MIRETH_THREAD_CACHES
    if(!poolsGone) {
      Pools &p = pools;
      if(FreeBlock *b = p.heads[c]) {
        p.heads[c] = b->next;
        --p.counts[c];
        return b;
      }
    }
#endif
    // Every block of a class has the class's size, whichever size was asked for and
    // whichever thread releases it, so that it can serve any request of its class.
    return ::operator new((c + 1) * granularity);
  }
  return ::operator new(size);
}

void SmallBlocks::release(void *block, std::size_t size) noexcept
{
  if(!block)
    return;
#if MIRETH_THREAD_CACHES
  if(size - 1 < maxSize && !poolsGone) {
    const unsigned c = static_cast<unsigned>((size - 1) / granularity);
    Pools &p = pools;
    if(p.counts[c] < capacity) {
      FreeBlock *b = static_cast<FreeBlock *>(block);
      b->next = p.heads[c];
      p.heads[c] = b;
      ++p.counts[c];
      return;
    }
  }
#else
  (void)size;
#endif
  ::operator delete(block);
}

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
// (c + 1) * granularity bytes, and room[c] is the number of blocks it may still take.
// The record is trivial, so that reaching it costs one look-up of the thread's storage
// and no check of a guard. All room is 0 until the thread keeps its first block, which
// sets up the reaper that frees the blocks when the thread ends, and again from the
// reaper's run on: a release then finds no room in one test, on the path of every
// release, and the rare cases are sorted out off that path.
struct Pools
{
  FreeBlock *heads[classCount];
  unsigned room[classCount];
  // The reaper is set up.
  bool reaping;
  // The reaper has run: blocks released from then on are freed at once.
  bool gone;
};

thread_local Pools pools;

struct Reaper
{
  ~Reaper()
  {
    Pools &p = pools;
    p.gone = true;
    for(unsigned &room : p.room)
      room = 0;
    for(FreeBlock *&head : p.heads) {
      while(head) {
        FreeBlock *b = head;
        head = b->next;
        ::operator delete(b);
      }
    }
  }
};

thread_local Reaper reaper;

void keep(Pools &p, unsigned c, void *block)
{
  FreeBlock *b = static_cast<FreeBlock *>(block);
  b->next = p.heads[c];
  p.heads[c] = b;
  --p.room[c];
}

// A release that finds no room in its class: the first block a thread keeps (using the
// reaper registers its destructor for the end of the thread, and every class gets its
// room), a full class, or a thread whose reaper has run. Kept out of line, off the path
// of every release.
[[gnu::noinline, gnu::cold]] void releaseWithoutRoom(Pools &p, unsigned c, void *block)
{
  if(p.reaping || p.gone) {
    ::operator delete(block);
    return;
  }
  p.reaping = true;
  static_cast<void>(&reaper);
  for(unsigned &room : p.room)
    room = capacity;
  keep(p, c, block);
}

#endif

} // namespace

void *SmallBlocks::allocate(std::size_t size)
{
  // size - 1 wraps for 0, which takes the plain path.
  if(size - 1 < maxSize) {
    const unsigned c = static_cast<unsigned>((size - 1) / granularity);
#if MIRETH_THREAD_CACHES
    Pools &p = pools;
    if(FreeBlock *b = p.heads[c]) {
      p.heads[c] = b->next;
      ++p.room[c];
      return b;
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
  if(size - 1 < maxSize) {
    const unsigned c = static_cast<unsigned>((size - 1) / granularity);
    Pools &p = pools;
    if(p.room[c] != 0)
      keep(p, c, block);
    else
      releaseWithoutRoom(p, c, block);
    return;
  }
#else
  (void)size;
#endif
  ::operator delete(block);
}

#ifndef MIRETH_TOOLKIT_THREADCACHE_P_H
#define MIRETH_TOOLKIT_THREADCACHE_P_H

// Under AddressSanitizer nothing is kept: every object is freed when it is released, so
// that a use after the release is still reported.
#if defined(__SANITIZE_ADDRESS__)
#define MIRETH_THREAD_CACHES 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIRETH_THREAD_CACHES 0
#endif
#endif
#ifndef MIRETH_THREAD_CACHES
#define MIRETH_THREAD_CACHES 1
#endif

namespace Mireth {

// A few objects of one kind released on a thread, kept for the next ones made there
// instead of being freed. A scan makes and drops a few hundred small records per file
// (strings, byte storage), and the allocator's own caches hold too few of one size for
// such bursts; taking from and giving to this cache costs a few instructions. Each
// thread has its own, so nothing is locked: an object made on one thread and released
// on another goes to the cache of the second. What a thread's cache still holds when
// the thread ends is freed through destroy(); objects released after that (by the
// destructors of other thread-local or static objects) are freed at once.
//
// The objects are kept in a record without a constructor or destructor of its own, so
// that reaching it costs one look-up of the thread's storage and no check of a guard.
// The record has no room until the thread keeps its first object, which sets up the
// reaper that empties it when the thread ends (and leaves it without room).
template <class T, unsigned Capacity, void (*Destroy)(T *)>
class ThreadCache
{
public:
  // An object released before on this thread, or null.
  static T *take()
  {
#if MIRETH_THREAD_CACHES
    Store &s = store;
    if(s.count > 0)
      return s.objects[--s.count];
#endif
    return nullptr;
  }

  // Keeps p for take(); false when the cache is full or gone (the caller frees p).
  static bool keep(T *p)
  {
#if MIRETH_THREAD_CACHES
    Store &s = store;
    if(s.count < s.room) {
      s.objects[s.count++] = p;
      return true;
    }
    if(!s.reaping)
      return keepFirst(p);
#else
    (void)p;
#endif
    return false;
  }

private:
  ThreadCache() = delete;

  struct Store
  {
    T *objects[Capacity];
    unsigned count;
    // Capacity from the first object kept on; 0 before and once the reaper has run.
    unsigned room;
    // The reaper is set up (and may have run).
    bool reaping;
  };

  struct Reaper
  {
    ~Reaper()
    {
      Store &s = store;
      s.room = 0;
      while(s.count > 0)
        Destroy(s.objects[--s.count]);
    }
  };

  // The first object kept on the thread: using the reaper registers its destructor for
  // the end of the thread. Kept out of line, off the path of every release.
  [[gnu::noinline, gnu::cold]] static bool keepFirst(T *p)
  {
    Store &s = store;
    s.reaping = true;
    static_cast<void>(&reaper);
    s.room = Capacity;
    s.objects[s.count++] = p;
    return true;
  }

  static thread_local Store store;
  static thread_local Reaper reaper;
};

template <class T, unsigned Capacity, void (*Destroy)(T *)>
thread_local typename ThreadCache<T, Capacity, Destroy>::Store ThreadCache<T, Capacity, Destroy>::store;

template <class T, unsigned Capacity, void (*Destroy)(T *)>
thread_local typename ThreadCache<T, Capacity, Destroy>::Reaper ThreadCache<T, Capacity, Destroy>::reaper;

} // namespace Mireth

#endif

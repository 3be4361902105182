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
template <class T, unsigned Capacity, void (*Destroy)(T *)>
class ThreadCache
{
public:
  // An object released before on this thread, or null.
  static T *take()
  {
#if MIRETH_THREAD_CACHES
    if(!gone) {
      ThreadCache &c = cache;
      if(c.count > 0)
        return c.objects[--c.count];
    }
#endif
    return nullptr;
  }

  // Keeps p for take(); false when the cache is full or gone (the caller frees p).
  static bool keep(T *p)
  {
#if MIRETH_THREAD_CACHES
    if(!gone) {
      ThreadCache &c = cache;
      if(c.count < Capacity) {
        c.objects[c.count++] = p;
        return true;
      }
    }
#else
    (void)p;
#endif
    return false;
  }

private:
  ThreadCache() = default;
  ~ThreadCache()
  {
    gone = true;
    while(count > 0)
      Destroy(objects[--count]);
  }

  T *objects[Capacity];
  unsigned count = 0;

  static thread_local ThreadCache cache;
  static thread_local bool gone;
};

template <class T, unsigned Capacity, void (*Destroy)(T *)>
thread_local ThreadCache<T, Capacity, Destroy> ThreadCache<T, Capacity, Destroy>::cache;

template <class T, unsigned Capacity, void (*Destroy)(T *)>
thread_local bool ThreadCache<T, Capacity, Destroy>::gone = false;

} // namespace Mireth

#endif

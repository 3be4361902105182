#ifndef MIRETH_TOOLKIT_SMALLBLOCKS_H
#define MIRETH_TOOLKIT_SMALLBLOCKS_H

#include <cstddef>
#include <memory>

#include "mireth/toolkit/mirethglobal.h"

namespace Mireth {

// Memory for the library's small records: list and map nodes, shared records, the
// objects that parsers make by the dozen for every file (atoms, frames, page headers).
//
// Reading one file makes and drops a few hundred such blocks, most of a handful of
// sizes. Each thread keeps up to 64 released blocks of each size (in steps of 8 bytes,
// up to maxSize) for the next ones made there; taking one from there or giving it back
// costs a few instructions and no lock. A block released on another thread than the
// one that made it joins the cache of the thread that releases it. What a thread still
// keeps when it ends is freed then. Blocks come from, and go back to, the global
// operator new and delete.
//
// Nothing is kept in builds with AddressSanitizer: every block is freed when it is
// released, so that a use after the release is reported.
namespace SmallBlocks {

// Largest size served from the per-thread caches; larger blocks go straight to
// operator new and delete.
constexpr std::size_t maxSize = 128;

// A block of at least size bytes, aligned for any type. Throws std::bad_alloc when
// there is no memory.
MIRETH_EXPORT void *allocate(std::size_t size);

// Releases a block from allocate(); size is the size that was asked for. Null is
// ignored.
MIRETH_EXPORT void release(void *block, std::size_t size) noexcept;

} // namespace SmallBlocks

// A standard allocator that takes single elements (the nodes of std::list and std::map)
// from SmallBlocks and anything else from std::allocator. All instances are equal.
template <class T>
class NodeAllocator
{
public:
  typedef T value_type;

  NodeAllocator() noexcept = default;
  template <class U>
  NodeAllocator(const NodeAllocator<U> &) noexcept {}

  T *allocate(std::size_t n)
  {
    if(n == 1 && pooled)
      return static_cast<T *>(SmallBlocks::allocate(sizeof(T)));
    return std::allocator<T>().allocate(n);
  }

  void deallocate(T *p, std::size_t n) noexcept
  {
    if(n == 1 && pooled)
      SmallBlocks::release(p, sizeof(T));
    else
      std::allocator<T>().deallocate(p, n);
  }

private:
  static constexpr bool pooled =
    sizeof(T) <= SmallBlocks::maxSize && alignof(T) <= alignof(std::max_align_t);
};

template <class T, class U>
bool operator==(const NodeAllocator<T> &, const NodeAllocator<U> &) noexcept
{
  return true;
}

template <class T, class U>
bool operator!=(const NodeAllocator<T> &, const NodeAllocator<U> &) noexcept
{
  return false;
}

} // namespace Mireth

// Gives a class operator new and delete from SmallBlocks. Put it in the public part of
// the class; a class with a virtual destructor passes the size of the object's own
// class, so that derived classes are served too.
#define MIRETH_SMALL_BLOCKS                                                          \
  static void *operator new(std::size_t size) { return ::Mireth::SmallBlocks::allocate(size); } \
  static void operator delete(void *block, std::size_t size) noexcept              \
  {                                                                                  \
    ::Mireth::SmallBlocks::release(block, size);                                     \
  }

#endif

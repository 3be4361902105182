#ifndef MIRETH_TOOLKIT_SMALLBLOCKS_P_H
#define MIRETH_TOOLKIT_SMALLBLOCKS_P_H

#include <cstddef>
#include <memory>

#include "mireth/toolkit/smallblocks.h"

namespace Mireth {

// A standard allocator for the arrays of std::vector that takes those of up to
// SmallBlocks::maxSize bytes from SmallBlocks and larger ones from std::allocator: a
// vector reserved for a few elements that most uses do not outgrow (the frames of a
// chapter, the runs of a tag's frames) then costs no call of the system allocator.
// All instances are equal.
template <class T>
class SmallArrayAllocator
{
public:
  typedef T value_type;

  SmallArrayAllocator() noexcept = default;
  template <class U>
  SmallArrayAllocator(const SmallArrayAllocator<U> &) noexcept {}

  T *allocate(std::size_t n)
  {
    if(isSmall(n))
      return static_cast<T *>(SmallBlocks::allocate(n * sizeof(T)));
    return std::allocator<T>().allocate(n);
  }

  void deallocate(T *p, std::size_t n) noexcept
  {
    if(isSmall(n))
      SmallBlocks::release(p, n * sizeof(T));
    else
      std::allocator<T>().deallocate(p, n);
  }

  // The most elements that an array from SmallBlocks holds.
  static constexpr std::size_t smallCount = SmallBlocks::maxSize / sizeof(T);

private:
  static bool isSmall(std::size_t n)
  {
    return alignof(T) <= alignof(std::max_align_t) && n <= smallCount;
  }
};

template <class T, class U>
bool operator==(const SmallArrayAllocator<T> &, const SmallArrayAllocator<U> &) noexcept
{
  return true;
}

template <class T, class U>
bool operator!=(const SmallArrayAllocator<T> &, const SmallArrayAllocator<U> &) noexcept
{
  return false;
}

} // namespace Mireth

#endif

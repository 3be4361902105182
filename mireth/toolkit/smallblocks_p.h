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
// All instances are equal, as those of NodeAllocator are.
template <class T>
class SmallArrayAllocator : public NodeAllocator<T>
{
public:
  // The most elements that an array from SmallBlocks holds.
  static constexpr std::size_t smallCount = SmallBlocks::maxSize / sizeof(T);

  SmallArrayAllocator() noexcept = default;
  template <class U>
  SmallArrayAllocator(const SmallArrayAllocator<U> &) noexcept {}

  T *allocate(std::size_t n)
  {
    return fromBlocks(n) ? static_cast<T *>(SmallBlocks::allocate(n * sizeof(T)))
                         : std::allocator<T>().allocate(n);
  }

  void deallocate(T *p, std::size_t n) noexcept
  {
    fromBlocks(n) ? SmallBlocks::release(p, n * sizeof(T)) : std::allocator<T>().deallocate(p, n);
  }

private:
  static bool fromBlocks(std::size_t n)
  {
    return alignof(T) <= alignof(std::max_align_t) && n <= smallCount;
  }
};

} // namespace Mireth

#endif

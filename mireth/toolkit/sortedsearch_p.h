#ifndef MIRETH_TOOLKIT_SORTEDSEARCH_P_H
#define MIRETH_TOOLKIT_SORTEDSEARCH_P_H

#include <cstddef>
#include <vector>

namespace Mireth {

// The element of sorted that order() finds, or null: a binary search in which order(e)
// is negative when the element sought sorts before e, positive when after, and zero for
// the element sought. For the tables of known names that the formats build once.
template <class T, class Order>
const T *findSorted(const std::vector<T> &sorted, Order order)
{
  std::size_t low = 0;
  std::size_t high = sorted.size();
  while(low < high) {
    const std::size_t middle = low + (high - low) / 2;
    const int o = order(sorted[middle]);
    if(o == 0)
      return &sorted[middle];
    if(o < 0)
      high = middle;
    else
      low = middle + 1;
  }
  return nullptr;
}

} // namespace Mireth

#endif

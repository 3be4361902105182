/*
 * Joins the vectors of a list into one block and cuts a vector into a list of pieces. Joining
 * measures the total first, then fills a single allocation; splitting walks the matches from left
 * to right and takes the bytes between them. Sharing and copying of the elements is left to List.
 */
#include "mireth/toolkit/bytevectorlist.h"

#include "mireth/toolkit/bytevector_p.h"

#include <cstring>

namespace Mireth {

ByteVectorList::ByteVectorList() = default;

ByteVectorList::ByteVectorList(const ByteVectorList &l) = default;

ByteVectorList::ByteVectorList(std::initializer_list<ByteVector> init) :
  List<ByteVector>(init)
{
}

ByteVectorList::~ByteVectorList() = default;

ByteVectorList &ByteVectorList::operator=(const ByteVectorList &l)
{
  List<ByteVector>::operator=(l);
  return *this;
}

ByteVector ByteVectorList::toByteVector(const ByteVector &separator) const
{
  if(isEmpty())
    return ByteVector();

  // One allocation for the whole result.
  unsigned long long total = 0;
  for(const ByteVector &v : *this)
    total += v.size();
  // The list is not empty here, so size() - 1 cannot wrap: three 2-byte vectors and a 1-byte
  // separator give 6 + 2 = 8.
  total += static_cast<unsigned long long>(separator.size()) * (size() - 1);
  // The cast below would truncate a larger total, and the copies would then overrun the block.
  if(total == 0 || total > 0xFFFFFFFFull)
    return ByteVector();

  // Every byte of the result is written below.
  ByteVector result = ByteVectorAccess::uninitialised(static_cast<unsigned>(total));
  char *out = result.data();
  for(ConstIterator it = begin(); it != end(); ++it) {
    if(it != begin() && !separator.isEmpty()) {
      std::memcpy(out, separator.data(), separator.size());
      out += separator.size();
    }
    if(!it->isEmpty()) {
      std::memcpy(out, it->data(), it->size());
      out += it->size();
    }
  }
  return result;
}

ByteVectorList ByteVectorList::split(const ByteVector &v, const ByteVector &pattern,
                                     int byteAlign)
{
  return split(v, pattern, byteAlign, 0);
}

ByteVectorList ByteVectorList::split(const ByteVector &v, const ByteVector &pattern,
                                     int byteAlign, int max)
{
  ByteVectorList list;
  unsigned previous = 0;
  // Room must remain for this piece and the rest: with max 2, "a,b,c" gives "a", then 1 + 1 < 2
  // fails and "b,c" stays whole.
  for(int position = v.find(pattern, 0, byteAlign);
      position != -1 && (max == 0 || static_cast<int>(list.size()) + 1 < max);
      position = v.find(pattern, static_cast<unsigned>(position) + pattern.size(), byteAlign)) {
    const unsigned index = static_cast<unsigned>(position);
    list.append(index == previous ? ByteVector() : v.mid(previous, index - previous));
    previous = index + pattern.size();
  }
  if(previous < v.size())
    list.append(v.mid(previous, v.size() - previous));
  return list;
}

} // namespace Mireth

#ifndef MIRETH_TOOLKIT_BYTEVECTORLIST_H
#define MIRETH_TOOLKIT_BYTEVECTORLIST_H

#include <initializer_list>

#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/list.h"
#include "mireth/toolkit/mirethglobal.h"

namespace Mireth {

// A list of byte vectors that can be joined into one vector and made by splitting one.
class MIRETH_EXPORT ByteVectorList : public List<ByteVector>
{
public:
  ByteVectorList();
  ByteVectorList(const ByteVectorList &l);
  ByteVectorList(std::initializer_list<ByteVector> init);
  virtual ~ByteVectorList();

  ByteVectorList &operator=(const ByteVectorList &l);

  // The vectors in order with separator between each two neighbours; empty for an empty
  // list.
  ByteVector toByteVector(const ByteVector &separator = " ") const;

  // The pieces of v between the occurrences of pattern, found with
  // ByteVector::find(pattern, offset, byteAlign). A leading separator gives an empty first
  // piece and adjacent separators an empty piece between them; a trailing separator adds
  // no piece, and an empty v gives an empty list. A max of 0 splits at every occurrence;
  // otherwise the list holds at most max pieces (one for a negative max), the last one
  // holding the rest of v, separators included.
  static ByteVectorList split(const ByteVector &v, const ByteVector &pattern, int byteAlign = 1);
  static ByteVectorList split(const ByteVector &v, const ByteVector &pattern, int byteAlign,
                              int max);
};

} // namespace Mireth

#endif

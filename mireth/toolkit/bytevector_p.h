#ifndef MIRETH_TOOLKIT_BYTEVECTOR_P_H
#define MIRETH_TOOLKIT_BYTEVECTOR_P_H

#include "mireth/toolkit/bytevector.h"

namespace Mireth {

// What the library itself may do with a byte vector beyond its public interface.
struct ByteVectorAccess
{
  // A vector of `size` bytes whose values are left undefined, for a caller that
  // overwrites them all at once (a block read from a file): large reads then cost no
  // pass that first fills the block with zeros.
  static ByteVector uninitialised(unsigned size);
  // The same with room for `capacity` bytes (at least size) in the same allocation: a
  // vector that is appended to up to that size is not moved.
  static ByteVector uninitialised(unsigned size, unsigned capacity);

  // Makes v a vector of `size` bytes whose values are left undefined, in the storage
  // it holds when no other vector shares it and it has room for them, else in a new
  // one: a caller that reads block after block into the same vector then allocates
  // (and the system maps and clears) its memory once.
  static void reuse(ByteVector &v, unsigned size);

  // Makes v `size` bytes long (no shorter than it is) in the storage it holds, keeping
  // its bytes and leaving those added undefined, for a caller that then overwrites
  // them (a block read onto the end of another): false, and v unchanged, when other
  // vectors share the storage or it has no room for them.
  static bool growInPlace(ByteVector &v, unsigned size);

  // Makes v the view source.mid(offset, length), without the temporary vector that an
  // assignment of mid() makes: parsers keep views of a block for the identifiers of the
  // structures they read.
  static void assignView(ByteVector &v, const ByteVector &source, unsigned offset,
                         unsigned length);
  // The same for the reads that a file stream answers from its blocks: a call of its
  // own, so that the parsers' many calls of assignView() stay inlined where they are.
  static void assignReadView(ByteVector &v, const ByteVector &source, unsigned offset,
                             unsigned length);

  // Gives v storage of its own when it shares it with other vectors (a view of a larger
  // block, such as a read that a file stream answered from its read-ahead block): a
  // vector that parts are handed out of, and kept, then holds no more than its bytes.
  static void own(ByteVector &v) { v.detach(); }

  // The same for a view that shows less than half of the storage it shares: a view of
  // most of a block (a read that took a whole read-ahead block of a file stream) keeps
  // it, at the cost of no more than as many bytes again, where a copy would cost an
  // allocation and a pass over the bytes.
  static void ownSmallPart(ByteVector &v);

private:
  // What assignView() and assignReadView() do.
  static inline void makeView(ByteVector &v, const ByteVector &source, unsigned offset,
                              unsigned length);
};

// The length of the base64 text of `size` bytes (padded to a multiple of 4).
unsigned long long base64Length(unsigned long long size);
// Writes the base64 text of the bytes of the pieces, taken one after the other, to out,
// which has room for base64Length() of their total size: a picture is encoded from its
// header and its data without joining them first.
void encodeBase64(const ByteVector *pieces, unsigned count, char *out);

// The product of two polynomials over GF(2) (bit i of a value is the coefficient of x^i)
// modulo the generator of ByteVector::checksum(), x^32 + 0x04C11DB7. The CRC is linear:
// a change of the bytes of a message changes its CRC by the CRC of the changed bits
// alone, which a product with a power of x moves to its place (Ogg pages that get a new
// sequence number are updated this way instead of being checked again in full).
unsigned crc32MultiplyModulo(unsigned a, unsigned b);
// The same without carry-less multiplication (what crc32MultiplyModulo() does on a
// processor that lacks it).
unsigned crc32MultiplyModuloPortable(unsigned a, unsigned b);

} // namespace Mireth

#endif

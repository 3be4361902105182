#ifndef MIRETH_TOOLKIT_BYTEVECTOR_H
#define MIRETH_TOOLKIT_BYTEVECTOR_H

#include "mireth/toolkit/mirethglobal.h"

#include <iosfwd>
#include <iterator>

namespace Mireth {

struct ByteVectorAccess;

// A byte buffer with implicit sharing. Copies, assignment and views made with mid()
// share the bytes; the bytes are copied only when a shared vector is about to change
// (and then only the bytes this vector shows). Sizes, offsets and indexes are
// unsigned 32-bit; searches return a signed index with -1 for "not found".
//
// Nothing here reports an error: reads beyond the end give 0, searches give -1,
// malformed Base64 gives an empty vector. operator[] and the data pointer are not
// range-checked. Running out of memory ends the program.
class MIRETH_EXPORT ByteVector
{
public:
  typedef char *Iterator;
  typedef const char *ConstIterator;
  typedef std::reverse_iterator<Iterator> ReverseIterator;
  typedef std::reverse_iterator<ConstIterator> ConstReverseIterator;

  // An empty vector.
  ByteVector();
  // size bytes, each equal to value.
  ByteVector(unsigned size, char value = 0);
  // One byte.
  ByteVector(char c);
  // A copy of length bytes at data (empty when data is null).
  ByteVector(const char *data, unsigned length);
  // A copy of the zero-terminated string, without the terminator (empty when null).
  ByteVector(const char *data);
  // Shares v's bytes.
  ByteVector(const ByteVector &v);
  // Takes v's bytes over; v is left empty.
  ByteVector(ByteVector &&v) noexcept;
  // A view of length bytes of v from offset, sharing v's bytes. The range is clipped to
  // v, as by v.mid(offset, length).
  ByteVector(const ByteVector &v, unsigned offset, unsigned length);
  virtual ~ByteVector();

  ByteVector &operator=(const ByteVector &v);
  ByteVector &operator=(ByteVector &&v) noexcept;
  ByteVector &operator=(char c);
  ByteVector &operator=(const char *data);

  // Same as assigning ByteVector(data, length) or ByteVector(data).
  ByteVector &setData(const char *data, unsigned length);
  ByteVector &setData(const char *data);

  void swap(ByteVector &v);

  // Makes this vector empty; other vectors that shared its bytes keep them.
  void clear();

  // length bytes from s; a length of 0xFFFFFFFF means up to the terminating zero.
  static ByteVector fromCString(const char *s, unsigned length = 0xFFFFFFFF);

  // The null vector. Only this very object is null: copies of it are empty, not null.
  static ByteVector null;

  unsigned size() const;
  bool isEmpty() const;
  bool isNull() const;

  // Pointer to the first byte, or null when the vector is empty. The bytes are not
  // zero-terminated. The non-const form first makes the bytes this vector's own.
  char *data();
  const char *data() const;

  Iterator begin();
  ConstIterator begin() const;
  Iterator end();
  ConstIterator end() const;
  ReverseIterator rbegin();
  ConstReverseIterator rbegin() const;
  ReverseIterator rend();
  ConstReverseIterator rend() const;

  // No range check.
  char &operator[](int index);
  const char &operator[](int index) const;

  // The byte at index, or 0 when index >= size().
  char at(unsigned index) const;

  // A shared view of up to length bytes from index; both are clipped to the vector.
  ByteVector mid(unsigned index, unsigned length = 0xFFFFFFFF) const;

  bool operator==(const ByteVector &v) const;
  bool operator!=(const ByteVector &v) const;
  bool operator==(const char *s) const;
  bool operator!=(const char *s) const;
  // Byte-wise comparison of unsigned bytes; a prefix is less than the longer vector.
  bool operator<(const ByteVector &v) const;
  bool operator>(const ByteVector &v) const;

  ByteVector operator+(const ByteVector &v) const;

  // Appends v's bytes (appending a vector to itself doubles it). A result longer than
  // 0xFFFFFFFF bytes cannot be held: the vector is then left unchanged.
  ByteVector &append(const ByteVector &v);
  ByteVector &append(char c);

  // Cuts or extends the vector to size bytes; added bytes have the padding value.
  ByteVector &resize(unsigned size, char padding = 0);

  // Index of the first match of pattern that starts at offset, offset + byteAlign,
  // offset + 2 * byteAlign, ... (alignment counted from the offset), or -1. An empty
  // pattern or an alignment below 1 gives -1.
  int find(const ByteVector &pattern, unsigned offset = 0, int byteAlign = 1) const;
  int find(char c, unsigned offset = 0, int byteAlign = 1) const;

  // Index of the last match of pattern that starts at or before offset (anywhere when
  // offset is 0 or when the pattern would run past the end from offset), trying that
  // highest start and then every byteAlign bytes below it; -1 when none.
  int rfind(const ByteVector &pattern, unsigned offset = 0, int byteAlign = 1) const;

  // Whether the bytes of pattern from patternOffset up to (not including) patternLength
  // (clipped to the pattern's size) are found at offset. An empty range gives false.
  bool containsAt(const ByteVector &pattern, unsigned offset, unsigned patternOffset = 0,
                  unsigned patternLength = 0xFFFFFFFF) const;
  bool startsWith(const ByteVector &pattern) const;
  bool endsWith(const ByteVector &pattern) const;

  // The offset at which this vector ends with the longest proper prefix of pattern, or
  // -1 (also when the pattern is longer than the vector or shorter than 2 bytes). Used
  // to carry a pattern that straddles two read buffers.
  int endsWithPartialMatch(const ByteVector &pattern) const;

  ByteVector &replace(char oldByte, char newByte);
  // Replaces every non-overlapping occurrence of pattern, scanning from the start. A
  // result longer than 0xFFFFFFFF bytes cannot be held: the vector is then unchanged.
  ByteVector &replace(const ByteVector &pattern, const ByteVector &with);

  // Fixed-width integers: 4, 2 or 8 bytes, big-endian when mostSignificantByteFirst.
  static ByteVector fromUInt(unsigned value, bool mostSignificantByteFirst = true);
  static ByteVector fromShort(short value, bool mostSignificantByteFirst = true);
  static ByteVector fromLongLong(long long value, bool mostSignificantByteFirst = true);

  // IEEE 754 single and double precision in either byte order.
  static ByteVector fromFloat32LE(float value);
  static ByteVector fromFloat32BE(float value);
  static ByteVector fromFloat64LE(double value);
  static ByteVector fromFloat64BE(double value);

  // Integer readers. When fewer bytes than the width remain at offset, the remaining
  // bytes are read as a shorter number; nothing left gives 0.
  unsigned toUInt(bool mostSignificantByteFirst = true) const;
  unsigned toUInt(unsigned offset, bool mostSignificantByteFirst) const;
  // A number of length bytes at offset (clipped to the vector); with more than 4 bytes
  // the low-order 32 bits.
  unsigned toUInt(unsigned offset, unsigned length, bool mostSignificantByteFirst) const;
  short toShort(bool mostSignificantByteFirst = true) const;
  short toShort(unsigned offset, bool mostSignificantByteFirst) const;
  unsigned short toUShort(bool mostSignificantByteFirst = true) const;
  unsigned short toUShort(unsigned offset, bool mostSignificantByteFirst) const;
  long long toLongLong(bool mostSignificantByteFirst = true) const;
  long long toLongLong(unsigned offset, bool mostSignificantByteFirst) const;

  // Floating-point readers; 0.0 when the value does not lie wholly inside the vector.
  float toFloat32LE(unsigned offset) const;
  float toFloat32BE(unsigned offset) const;
  double toFloat64LE(unsigned offset) const;
  double toFloat64BE(unsigned offset) const;
  // 80-bit extended precision (AIFF sample rates) as a double; infinities and NaNs
  // give 0.0.
  double toFloat80LE(unsigned offset) const;
  double toFloat80BE(unsigned offset) const;

  // CRC-32 as Ogg pages use it: polynomial 0x04C11DB7, most significant bit first,
  // initial value 0, no final XOR. An empty vector gives 0.
  unsigned checksum() const;

  // Two lower-case hexadecimal digits per byte, high nibble first.
  ByteVector toHex() const;

  // Base64 with the standard alphabet and "=" padding, no line breaks.
  ByteVector toBase64() const;
  // The decoded bytes, or an empty vector when the input is not valid Base64.
  static ByteVector fromBase64(const ByteVector &input);

private:
  // Internal services of the library (mireth/toolkit/bytevector_p.h).
  friend struct ByteVectorAccess;

  void detach();
  const char *start() const;
  char *start();

  // The storage shared with copies and views (bytes and use count), or null when the
  // vector is empty, and the range of it that this vector shows. Copies and views
  // therefore cost no allocation.
  class ByteVectorPrivate;
  ByteVectorPrivate *d;
  unsigned m_offset;
  unsigned m_length;
};

// Writes the bytes of v, in order, as characters.
MIRETH_EXPORT std::ostream &operator<<(std::ostream &s, const ByteVector &v);

} // namespace Mireth

#endif

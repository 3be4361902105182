/*
 * Holds the whole content in one ByteVector next to a position, so reading is slicing and writing
 * is resizing followed by a copy. insert() and removeBlock() shift the tail inside that buffer,
 * and insert() stores its new bytes through seek() and writeBlock(). A refused operation sets a
 * flag that stays set until clearError().
 */
#include "mireth/framework/bytevectorstream.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace Mireth {

namespace {

// Largest size of a ByteVector (its sizes are 32-bit).
constexpr unsigned long maxSize = 0xFFFFFFFFUL;

} // namespace

class ByteVectorStream::ByteVectorStreamPrivate
{
public:
  explicit ByteVectorStreamPrivate(const ByteVector &bytes) : data(bytes) {}

  ByteVector data;
  long position = 0;
  bool error = false;
};

ByteVectorStream::ByteVectorStream(const ByteVector &data) :
  d(new ByteVectorStreamPrivate(data))
{
}

ByteVectorStream::~ByteVectorStream()
{
  delete d;
}

const char *ByteVectorStream::name() const
{
  return "";
}

ByteVector ByteVectorStream::readBlock(unsigned long length)
{
  const unsigned long size = d->data.size();
  if(length == 0 || static_cast<unsigned long>(d->position) >= size)
    return ByteVector();
  // Limiting the length first keeps the narrowing cast from wrapping: a 64-bit length of
  // 0x100000000 would otherwise become 0.
  const ByteVector block = d->data.mid(static_cast<unsigned>(d->position),
                                       static_cast<unsigned>(std::min(length, maxSize)));
  d->position += block.size();
  return block;
}

void ByteVectorStream::writeBlock(const ByteVector &data)
{
  if(data.isEmpty())
    return;
  // A shared copy keeps the bytes even when they are the stream's own.
  const ByteVector source = data;
  const unsigned long size = source.size();
  // Compared by subtraction so that no sum can overflow. At position 0xFFFFFFFE, two more bytes
  // exceed the limit 0xFFFFFFFD and are refused.
  if(static_cast<unsigned long>(d->position) > maxSize - size) {
    d->error = true;
    return;
  }
  const long end = d->position + static_cast<long>(size);
  // Only ever grows here. With 3 bytes held and the position at 5, writing 2 bytes pads to 7,
  // leaving bytes 3 and 4 zero.
  if(length() < end)
    truncate(end);
  if(static_cast<long>(d->data.size()) < end) {
    d->error = true;
    return;
  }
  std::memcpy(d->data.data() + d->position, source.data(), size);
  d->position = end;
}

void ByteVectorStream::insert(const ByteVector &data, unsigned long start, unsigned long replace)
{
  const unsigned long oldSize = d->data.size();
  if(start > oldSize) {
    d->error = true;
    return;
  }
  // Cannot wrap, because start was checked against the size above.
  replace = std::min(replace, oldSize - start);
  const ByteVector source = data;
  const unsigned long size = source.size();
  if(oldSize - replace > maxSize - size) {
    d->error = true;
    return;
  }

  // Surplus old bytes go first: replacing 3 bytes at 1 of "ABCDEF" by "x" removes 2 bytes at 2,
  // giving "ABEF", then "AxEF".
  if(size < replace) {
    removeBlock(start + size, replace - size);
  }
  else if(size > replace) {
    const unsigned long growth = size - replace;
    truncate(length() + static_cast<long>(growth));
    if(d->data.size() != oldSize + growth) {
      d->error = true;
      return;
    }
    // Bytes behind the replaced range. Replacing 1 byte at 1 of "ABCD" by "xyz" grows the data to
    // 6 and moves "CD" from 2 to 4; the ranges may overlap, hence memmove().
    const unsigned long tail = oldSize - start - replace;
    if(tail > 0) {
      char *bytes = d->data.data();
      std::memmove(bytes + start + size, bytes + start + replace, tail);
    }
  }
  // Needed in every case, since removeBlock() leaves the position at the end of the data.
  seek(static_cast<long>(start), Beginning);
  writeBlock(source);
}

void ByteVectorStream::removeBlock(unsigned long start, unsigned long length)
{
  const unsigned long size = d->data.size();
  if(start >= size)
    return;
  unsigned long newSize = start;
  // Comparing with the remaining size avoids the sum start + length, which could wrap for huge
  // lengths.
  if(length < size - start) {
    newSize = size - length;
    if(length > 0) {
      char *bytes = d->data.data();
      std::memmove(bytes + start, bytes + start + length, size - start - length);
    }
  }
  d->position = static_cast<long>(newSize);
  d->data.resize(static_cast<unsigned>(newSize), 0);
}

bool ByteVectorStream::readOnly() const
{
  return false;
}

bool ByteVectorStream::isOpen() const
{
  return true;
}

void ByteVectorStream::seek(long offset, Position p)
{
  long base;
  switch(p) {
  case Beginning:
    base = 0;
    break;
  case Current:
    base = d->position;
    break;
  case End:
    base = length();
    break;
  default:
    d->error = true;
    return;
  }
  // Like fseek(), a target before the start (or one that cannot be represented)
  // leaves the position where it was.
  if((offset > 0 && base > LONG_MAX - offset) || (offset < 0 && base < LONG_MIN - offset) ||
     base + offset < 0) {
    d->error = true;
    return;
  }
  d->position = base + offset;
}

void ByteVectorStream::clear()
{
}

long ByteVectorStream::tell() const
{
  return d->position;
}

long ByteVectorStream::length()
{
  return static_cast<long>(d->data.size());
}

void ByteVectorStream::truncate(long length)
{
  if(length < 0 || static_cast<unsigned long>(length) > maxSize) {
    d->error = true;
    return;
  }
  // The position is not adjusted, so after a cut it may lie beyond the end.
  d->data.resize(static_cast<unsigned>(length), 0);
}

bool ByteVectorStream::hasError() const
{
  return d->error;
}

void ByteVectorStream::clearError()
{
  d->error = false;
}

ByteVector *ByteVectorStream::data()
{
  return &d->data;
}

} // namespace Mireth

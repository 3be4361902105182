#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/bytevector_p.h"
#include "mireth/toolkit/threadcache_p.h"


#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <new>
#include <ostream>
#include <type_traits>
#include <utility>

namespace Mireth {

namespace {

// Running out of memory ends the program; no exception leaves the library.
[[noreturn]] void outOfMemory()
{
  std::abort();
}

// The largest length the 32-bit size fields can hold.
constexpr std::uint64_t maxSize = 0xFFFFFFFFu;

void freeBlock(void *block)
{
  std::free(block);
}

} // namespace

// The bytes shared by a vector and its copies and views, with their use count. The
// bytes a storage is made with live in the same allocation, right behind the record,
// so that a vector of a block read from a file costs two allocations (its own record
// and this one); a storage that grows past them moves to a buffer of its own. The
// count is atomic: copies of a vector may be destroyed on different threads.
class ByteVector::ByteVectorPrivate
{
public:
  // A storage of `size` bytes, uninitialised.
  static ByteVectorPrivate *make(std::size_t size)
  {
    // Small storages all have room for smallCapacity bytes, so that one released on
    // the thread can be taken again for any of them.
    const bool small = size <= smallCapacity;
    const std::size_t inlineCapacity = small ? smallCapacity : size;
    void *memory = small ? SmallBlocks::take() : nullptr;
    if(!memory)
      memory = std::malloc(sizeof(ByteVectorPrivate) + inlineCapacity);
    if(!memory)
      outOfMemory();
    return new (memory) ByteVectorPrivate(size, inlineCapacity);
  }

  static ByteVectorPrivate *make(const char *data, std::size_t size)
  {
    ByteVectorPrivate *s = make(size);
    if(size)
      std::memcpy(s->m_data, data, size);
    return s;
  }

  static ByteVectorPrivate *make(std::size_t size, char value)
  {
    ByteVectorPrivate *s = make(size);
    if(size)
      std::memset(s->m_data, value, size);
    return s;
  }

  // Relaxed order is enough here: the caller already holds a use, so the storage cannot vanish
  // meanwhile. Only dropping a use has to be ordered.
  void ref() { m_uses.fetch_add(1, std::memory_order_relaxed); }

  // Drops one use and frees the storage with the last one (or keeps a small one for
  // the next storage made on the thread).
  void deref()
  {
    if(m_uses.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      if(m_data != inlineBytes())
        std::free(m_data);
      const bool small = m_inlineCapacity == smallCapacity;
      this->~ByteVectorPrivate();
      if(!small || !SmallBlocks::keep(this))
        std::free(this);
    }
  }

  int count() const { return m_uses.load(std::memory_order_acquire); }

  char *data() { return m_data; }
  std::size_t size() const { return m_size; }
  std::size_t capacity() const { return m_capacity; }

  // The bytes up to `size` (at most the capacity) keep what they hold.
  void setSize(std::size_t size) { m_size = size; }

  // Moves the bytes to a larger buffer, never a smaller one. Pointers into the old bytes become
  // invalid; an inline area that has been left stays unused until the record itself is freed.
  void reserve(std::size_t capacity)
  {
    if(capacity <= m_capacity)
      return;
    char *bytes = static_cast<char *>(std::malloc(capacity));
    if(!bytes)
      outOfMemory();
    if(m_size)
      std::memcpy(bytes, m_data, m_size);
    if(m_data != inlineBytes())
      std::free(m_data);
    m_data = bytes;
    m_capacity = capacity;
  }

  // Bytes added are `value`.
  void resize(std::size_t size, char value = 0)
  {
    // Grows by at least half, so that repeated small steps do not copy every time: with a capacity
    // of 100, a resize to 101 reserves 150. Shrinking only lowers m_size and keeps the buffer.
    if(size > m_capacity)
      reserve(std::max(size, m_capacity + m_capacity / 2));
    if(size > m_size)
      std::memset(m_data + m_size, value, size - m_size);
    m_size = size;
  }

  // The source range must lie outside this storage, because reserve() may free the old buffer
  // before the bytes are copied.
  void append(const char *first, const char *last)
  {
    const std::size_t n = static_cast<std::size_t>(last - first);
    if(n == 0)
      return;
    // Doubling keeps a series of appends cheap: 8 bytes used of 10 plus 5 new ones reserve max(13,
    // 20) = 20.
    if(m_size + n > m_capacity)
      reserve(std::max(m_size + n, m_capacity * 2));
    std::memcpy(m_data + m_size, first, n);
    m_size += n;
  }

private:
  // Storages of a few bytes (names, identifiers, numbers, short fields) are the most
  // common by far; a thread keeps a few of their blocks for the next ones.
  static constexpr std::size_t smallCapacity = 48;
  using SmallBlocks = ThreadCache<void, 64, &freeBlock>;

  ByteVectorPrivate(std::size_t size, std::size_t inlineCapacity) :
    m_inlineCapacity(static_cast<std::uint32_t>(std::min<std::size_t>(inlineCapacity, UINT32_MAX))),
    m_data(inlineBytes()), m_size(size), m_capacity(inlineCapacity) {}
  ~ByteVectorPrivate() = default;

  // The first byte behind the record, where make() placed the initial bytes.
  char *inlineBytes() { return reinterpret_cast<char *>(this + 1); }

  std::atomic<int> m_uses { 1 };
  // The room for bytes that the allocation itself has behind the record.
  std::uint32_t m_inlineCapacity;
  char *m_data;
  std::size_t m_size;
  std::size_t m_capacity;
};

ByteVector ByteVector::null;

////////////////////////////////////////////////////////////////////////////////
// Construction and assignment
////////////////////////////////////////////////////////////////////////////////

// An empty vector holds no storage: making, copying and destroying one allocates
// nothing. A vector with bytes holds one reference to its storage and the range of it
// that it shows, so that copies and views cost no allocation either.

ByteVector::ByteVector() :
  d(nullptr), m_offset(0), m_length(0)
{
}

ByteVector::ByteVector(unsigned size, char value) :
  d(size ? ByteVectorPrivate::make(size, value) : nullptr), m_offset(0), m_length(size)
{
}

ByteVector::ByteVector(char c) :
  d(ByteVectorPrivate::make(&c, 1u)), m_offset(0), m_length(1)
{
}

ByteVector::ByteVector(const char *data, unsigned length) :
  d(nullptr), m_offset(0), m_length(0)
{
  if(data && length) {
    d = ByteVectorPrivate::make(data, length);
    m_length = length;
  }
}

ByteVector::ByteVector(const char *data) :
  ByteVector(data, data ? static_cast<unsigned>(std::min<std::size_t>(std::strlen(data), maxSize)) : 0u)
{
}

ByteVector::ByteVector(const ByteVector &v) :
  d(v.d), m_offset(v.m_offset), m_length(v.m_length)
{
  if(d)
    d->ref();
}

ByteVector::ByteVector(ByteVector &&v) noexcept :
  d(v.d), m_offset(v.m_offset), m_length(v.m_length)
{
  v.d = nullptr;
  v.m_offset = 0;
  v.m_length = 0;
}

ByteVector::ByteVector(const ByteVector &v, unsigned offset, unsigned length) :
  d(nullptr), m_offset(0), m_length(0)
{
  // Clipped like mid(): a view never reaches outside the bytes it shares.
  const unsigned viewOffset = std::min(offset, v.m_length);
  const unsigned viewLength = std::min(length, v.m_length - viewOffset);
  if(viewLength > 0) {
    d = v.d;
    d->ref();
    m_offset = v.m_offset + viewOffset;
    m_length = viewLength;
  }
}

ByteVector::~ByteVector()
{
  if(d)
    d->deref();
}

ByteVector &ByteVector::operator=(const ByteVector &v)
{
  // The new storage is referenced before the old one is let go: v may be this vector,
  // or a view of the storage this vector holds the last reference to.
  if(v.d)
    v.d->ref();
  ByteVectorPrivate *const old = d;
  d = v.d;
  m_offset = v.m_offset;
  m_length = v.m_length;
  if(old)
    old->deref();
  return *this;
}

ByteVector &ByteVector::operator=(ByteVector &&v) noexcept
{
  // v is left empty, as by the move constructor; moving a vector to itself keeps it.
  if(&v != this) {
    ByteVectorPrivate *const old = d;
    d = v.d;
    m_offset = v.m_offset;
    m_length = v.m_length;
    v.d = nullptr;
    v.m_offset = 0;
    v.m_length = 0;
    if(old)
      old->deref();
  }
  return *this;
}

inline void ByteVectorAccess::makeView(ByteVector &v, const ByteVector &source, unsigned offset,
                                       unsigned length)
{
  // Clipped like mid(); the new storage is referenced before the old one is let go, as
  // in an assignment.
  const unsigned viewOffset = std::min(offset, source.m_length);
  const unsigned viewLength = std::min(length, source.m_length - viewOffset);
  ByteVector::ByteVectorPrivate *const old = v.d;
  if(viewLength > 0) {
    v.d = source.d;
    v.d->ref();
    v.m_offset = source.m_offset + viewOffset;
    v.m_length = viewLength;
  }
  else {
    v.d = nullptr;
    v.m_offset = 0;
    v.m_length = 0;
  }
  if(old)
    old->deref();
}

void ByteVectorAccess::assignView(ByteVector &v, const ByteVector &source, unsigned offset,
                                  unsigned length)
{
  makeView(v, source, offset, length);
}

void ByteVectorAccess::assignReadView(ByteVector &v, const ByteVector &source, unsigned offset,
                                      unsigned length)
{
  makeView(v, source, offset, length);
}

ByteVector &ByteVector::operator=(char c)
{
  ByteVector(c).swap(*this);
  return *this;
}

ByteVector &ByteVector::operator=(const char *data)
{
  ByteVector(data).swap(*this);
  return *this;
}

ByteVector &ByteVector::setData(const char *data, unsigned length)
{
  // The bytes are copied before the old record is released, so data may point into this very
  // vector.
  ByteVector(data, length).swap(*this);
  return *this;
}

ByteVector &ByteVector::setData(const char *data)
{
  ByteVector(data).swap(*this);
  return *this;
}

void ByteVector::swap(ByteVector &v)
{
  std::swap(d, v.d);
  std::swap(m_offset, v.m_offset);
  std::swap(m_length, v.m_length);
}

void ByteVector::clear()
{
  ByteVector().swap(*this);
}

ByteVector ByteVector::fromCString(const char *s, unsigned length)
{
  // This length means "up to the terminating zero"; any other is taken literally, zero bytes
  // included.
  if(length == 0xFFFFFFFF)
    return ByteVector(s);
  return ByteVector(s, length);
}

////////////////////////////////////////////////////////////////////////////////
// Access
////////////////////////////////////////////////////////////////////////////////

const char *ByteVector::start() const
{
  return d ? d->data() + m_offset : nullptr;
}

char *ByteVector::start()
{
  return d ? d->data() + m_offset : nullptr;
}

unsigned ByteVector::size() const
{
  return m_length;
}

bool ByteVector::isEmpty() const
{
  return m_length == 0;
}

bool ByteVector::isNull() const
{
  return this == &null;
}

char *ByteVector::data()
{
  detach();
  return m_length ? start() : nullptr;
}

const char *ByteVector::data() const
{
  return m_length ? start() : nullptr;
}

ByteVector::Iterator ByteVector::begin()
{
  detach();
  return start();
}

ByteVector::ConstIterator ByteVector::begin() const
{
  return start();
}

ByteVector::Iterator ByteVector::end()
{
  detach();
  return start() + m_length;
}

ByteVector::ConstIterator ByteVector::end() const
{
  return start() + m_length;
}

ByteVector::ReverseIterator ByteVector::rbegin()
{
  return ReverseIterator(end());
}

ByteVector::ConstReverseIterator ByteVector::rbegin() const
{
  return ConstReverseIterator(end());
}

ByteVector::ReverseIterator ByteVector::rend()
{
  return ReverseIterator(begin());
}

ByteVector::ConstReverseIterator ByteVector::rend() const
{
  return ConstReverseIterator(begin());
}

char &ByteVector::operator[](int index)
{
  detach();
  return start()[index];
}

const char &ByteVector::operator[](int index) const
{
  return start()[index];
}

char ByteVector::at(unsigned index) const
{
  return index < m_length ? start()[index] : 0;
}

ByteVector ByteVector::mid(unsigned index, unsigned length) const
{
  // Shares the bytes; the constructor clips the range.
  return ByteVector(*this, index, length);
}

////////////////////////////////////////////////////////////////////////////////
// Comparison and concatenation
////////////////////////////////////////////////////////////////////////////////

bool ByteVector::operator==(const ByteVector &v) const
{
  return m_length == v.m_length &&
         (m_length == 0 || std::memcmp(start(), v.start(), m_length) == 0);
}

bool ByteVector::operator!=(const ByteVector &v) const
{
  return !(*this == v);
}

bool ByteVector::operator==(const char *s) const
{
  // Parsers compare short names (chunk, atom and frame IDs) against many literals: one
  // pass that stops at the first byte that differs, without measuring the string first.
  const unsigned length = m_length;
  if(!s)
    return length == 0;
  const char *bytes = length ? start() : nullptr;
  for(unsigned i = 0; i < length; ++i) {
    if(s[i] == '\0' || s[i] != bytes[i])
      return false;
  }
  return s[length] == '\0';
}

bool ByteVector::operator!=(const char *s) const
{
  return !(*this == s);
}

bool ByteVector::operator<(const ByteVector &v) const
{
  const unsigned common = std::min(m_length, v.m_length);
  const int result = common ? std::memcmp(start(), v.start(), common) : 0;
  if(result != 0)
    return result < 0;
  return m_length < v.m_length;
}

bool ByteVector::operator>(const ByteVector &v) const
{
  return v < *this;
}

ByteVector ByteVector::operator+(const ByteVector &v) const
{
  // The copy shares its bytes until append() detaches it, so this vector stays unchanged.
  ByteVector result(*this);
  result.append(v);
  return result;
}

ByteVector &ByteVector::append(const ByteVector &v)
{
  if(v.m_length == 0)
    return *this;
  if(static_cast<std::uint64_t>(m_length) + v.m_length > maxSize)
    return *this;
  if(&v == this) {
    // The copy keeps the old bytes while this vector detaches and grows.
    const ByteVector copy(v);
    return append(copy);
  }
  detach();
  if(!d) {
    d = ByteVectorPrivate::make(v.start(), v.m_length);
    m_offset = 0;
    m_length = v.m_length;
    return *this;
  }
  d->resize(static_cast<std::size_t>(m_offset) + m_length);
  d->append(v.start(), v.start() + v.m_length);
  m_length += v.m_length;
  return *this;
}

ByteVector &ByteVector::append(char c)
{
  if(m_length == maxSize)
    return *this;
  return resize(m_length + 1, c);
}

ByteVector &ByteVector::resize(unsigned size, char padding)
{
  if(size == m_length)
    return *this;
  detach();
  if(!d) {
    d = ByteVectorPrivate::make(size, padding);
    m_offset = 0;
    m_length = size;
    return *this;
  }
  // Bytes behind the view in an unshared storage are dropped, so that every byte added
  // here has the padding value.
  d->resize(static_cast<std::size_t>(m_offset) + m_length);
  d->resize(static_cast<std::size_t>(m_offset) + size, padding);
  m_length = size;
  return *this;
}

ByteVector ByteVectorAccess::uninitialised(unsigned size)
{
  ByteVector v;
  if(size) {
    v.d = ByteVector::ByteVectorPrivate::make(static_cast<std::size_t>(size));
    v.m_length = size;
  }
  return v;
}

ByteVector ByteVectorAccess::uninitialised(unsigned size, unsigned capacity)
{
  ByteVector v;
  if(capacity < size)
    capacity = size;
  if(capacity) {
    v.d = ByteVector::ByteVectorPrivate::make(static_cast<std::size_t>(capacity));
    v.d->setSize(size);
    v.m_length = size;
  }
  return v;
}

bool ByteVectorAccess::growInPlace(ByteVector &v, unsigned size)
{
  ByteVector::ByteVectorPrivate *storage = v.d;
  if(size < v.m_length || !storage || storage->count() > 1)
    return false;
  // Bytes behind the vector's view that the storage still holds would be overwritten:
  // the view must reach the storage's end.
  const std::size_t end = static_cast<std::size_t>(v.m_offset) + v.m_length;
  if(end != storage->size() || static_cast<std::size_t>(v.m_offset) + size > storage->capacity())
    return false;
  storage->setSize(static_cast<std::size_t>(v.m_offset) + size);
  v.m_length = size;
  return true;
}

void ByteVectorAccess::reuse(ByteVector &v, unsigned size)
{
  ByteVector::ByteVectorPrivate *storage = v.d;
  if(size == 0 || !storage || storage->count() > 1 || storage->capacity() < size) {
    uninitialised(size).swap(v);
    return;
  }
  storage->setSize(size);
  v.m_offset = 0;
  v.m_length = size;
}

void ByteVectorAccess::ownSmallPart(ByteVector &v)
{
  if(v.d && v.m_length < v.d->size() - v.d->size() / 2)
    v.detach();
}

void ByteVector::detach()
{
  if(d && d->count() > 1) {
    ByteVectorPrivate *own = m_length ? ByteVectorPrivate::make(start(), m_length) : nullptr;
    d->deref();
    d = own;
    m_offset = 0;
  }
}

////////////////////////////////////////////////////////////////////////////////
// Search
////////////////////////////////////////////////////////////////////////////////

namespace {

// Up to this alignment the forward and backward scans let memchr find the candidates'
// first byte and skip the positions in between; larger steps test each candidate.
constexpr std::size_t maxScanAlignment = 16;

// Results are ints, so matches are only looked for where their index fits.
constexpr std::size_t maxIndex = INT_MAX;

// Searches from the end through memrchr, a glibc extension, or through a plain loop elsewhere.
const void *findLastByte(const char *data, char c, std::size_t length)
{
#if defined(__GLIBC__)
  return memrchr(data, c, length);
#else
  for(std::size_t i = length; i > 0; --i) {
    if(data[i - 1] == c)
      return data + i - 1;
  }
  return nullptr;
#endif
}

// The first of the candidates offset, offset + align, ... (at most size - patternSize)
// at which the pattern matches. Requires patternSize >= 1, offset + patternSize <= size
// and align >= 1.
int searchForward(const char *data, std::size_t size, const char *pattern,
                  std::size_t patternSize, std::size_t offset, std::size_t align)
{
  const std::size_t last = std::min(size - patternSize, maxIndex);
  const char first = pattern[0];
  std::size_t i = offset;
  while(i <= last) {
    if(align <= maxScanAlignment) {
      // The range ends at the last candidate, so a hit always leaves room for the whole pattern.
      const void *found = std::memchr(data + i, first, last - i + 1);
      if(!found)
        return -1;
      const std::size_t position = static_cast<const char *>(found) - data;
      const std::size_t misalignment = (position - offset) % align;
      if(misalignment != 0) {
        // Moves a hit that lies between two candidates up to the next one. With offset 1 and align
        // 4 the candidates are 1, 5, 9; a hit at 7 has misalignment 2, and the search resumes at 7
        // + 2 = 9.
        i = position + (align - misalignment);
        continue;
      }
      i = position;
    }
    else if(data[i] != first) {
      i += align;
      continue;
    }
    // The first byte is known to match here, so only the rest is compared; for a one-byte pattern
    // that is zero bytes.
    if(std::memcmp(data + i + 1, pattern + 1, patternSize - 1) == 0)
      return static_cast<int>(i);
    i += align;
  }
  return -1;
}

// The first of the candidates highest, highest - align, ... (down to 0) at which the
// pattern matches. Requires patternSize >= 1, highest + patternSize <= size and
// align >= 1.
int searchBackward(const char *data, const char *pattern, std::size_t patternSize,
                   std::size_t highest, std::size_t align)
{
  // Steps down by a multiple of align, so the same candidates remain: 2147483650 with align 4
  // becomes 2147483646.
  if(highest > maxIndex)
    highest -= (highest - maxIndex + align - 1) / align * align;
  const char first = pattern[0];
  std::size_t i = highest;
  for(;;) {
    if(align <= maxScanAlignment) {
      const void *found = findLastByte(data, first, i + 1);
      if(!found)
        return -1;
      const std::size_t position = static_cast<const char *>(found) - data;
      const std::size_t misalignment = (highest - position) % align;
      if(misalignment != 0) {
        // Moves a hit down to the next candidate. With highest 9 and align 4 the candidates are 9,
        // 5, 1: a hit at 7 has misalignment 2 and resumes at 5, while a hit at 0 has none below it
        // and ends the search.
        if(position < align - misalignment)
          return -1;
        i = position - (align - misalignment);
        continue;
      }
      i = position;
    }
    // The first byte is tested again because steps above maxScanAlignment arrive here without a
    // scan.
    if(data[i] == first && std::memcmp(data + i + 1, pattern + 1, patternSize - 1) == 0)
      return static_cast<int>(i);
    // The index is unsigned and would wrap if a step went below 0.
    if(i < align)
      return -1;
    i -= align;
  }
}

} // namespace

int ByteVector::find(const ByteVector &pattern, unsigned offset, int byteAlign) const
{
  const unsigned patternSize = pattern.m_length;
  if(patternSize == 0 || byteAlign < 1 ||
     static_cast<std::uint64_t>(offset) + patternSize > m_length)
    return -1;
  return searchForward(start(), m_length, pattern.start(), patternSize, offset,
                       static_cast<std::size_t>(byteAlign));
}

int ByteVector::find(char c, unsigned offset, int byteAlign) const
{
  if(offset >= m_length || byteAlign < 1)
    return -1;
  return searchForward(start(), m_length, &c, 1, offset,
                       static_cast<std::size_t>(byteAlign));
}

int ByteVector::rfind(const ByteVector &pattern, unsigned offset, int byteAlign) const
{
  const unsigned patternSize = pattern.m_length;
  if(patternSize == 0 || patternSize > m_length || byteAlign < 1)
    return -1;
  const bool fromOffset =
    offset != 0 && static_cast<std::uint64_t>(offset) + patternSize <= m_length;
  const unsigned highest = fromOffset ? offset : m_length - patternSize;
  return searchBackward(start(), pattern.start(), patternSize, highest,
                        static_cast<std::size_t>(byteAlign));
}

bool ByteVector::containsAt(const ByteVector &pattern, unsigned offset,
                            unsigned patternOffset, unsigned patternLength) const
{
  const unsigned length = std::min(patternLength, pattern.m_length);
  if(length == 0 || patternOffset >= pattern.m_length || patternOffset >= length)
    return false;
  const unsigned compared = length - patternOffset;
  if(static_cast<std::uint64_t>(offset) + compared > m_length)
    return false;
  return std::memcmp(start() + offset, pattern.start() + patternOffset, compared) == 0;
}

bool ByteVector::startsWith(const ByteVector &pattern) const
{
  // An empty pattern gives false, because containsAt() rejects it; the same holds for endsWith().
  return containsAt(pattern, 0);
}

bool ByteVector::endsWith(const ByteVector &pattern) const
{
  if(pattern.m_length > m_length)
    return false;
  return containsAt(pattern, m_length - pattern.m_length);
}

int ByteVector::endsWithPartialMatch(const ByteVector &pattern) const
{
  const unsigned patternSize = pattern.m_length;
  if(patternSize > m_length || patternSize < 2)
    return -1;
  for(unsigned n = patternSize - 1; n > 0; --n) {
    if(containsAt(pattern, m_length - n, 0, n))
      return static_cast<int>(std::min<std::size_t>(m_length - n, maxIndex));
  }
  return -1;
}

ByteVector &ByteVector::replace(char oldByte, char newByte)
{
  if(oldByte == newByte || m_length == 0)
    return *this;
  const void *found = std::memchr(start(), oldByte, m_length);
  if(!found)
    return *this;
  const std::size_t first = static_cast<const char *>(found) - start();
  detach();
  char *bytes = start();
  for(std::size_t i = first; i < m_length; ++i) {
    if(bytes[i] == oldByte)
      bytes[i] = newByte;
  }
  return *this;
}

ByteVector &ByteVector::replace(const ByteVector &pattern, const ByteVector &with)
{
  if(pattern.m_length == 1 && with.m_length == 1)
    return replace(pattern.start()[0], with.start()[0]);
  if(&pattern == this || &with == this) {
    // Copies keep the arguments' bytes while this vector changes.
    const ByteVector patternCopy(pattern);
    const ByteVector withCopy(with);
    return replace(patternCopy, withCopy);
  }

  int found = find(pattern, 0, 1);
  if(found < 0)
    return *this;

  const unsigned patternSize = pattern.m_length;
  const unsigned withSize = with.m_length;

  if(withSize == patternSize) {
    detach();
    while(found >= 0) {
      std::memcpy(start() + found, with.start(), withSize);
      found = find(pattern, static_cast<unsigned>(found) + patternSize, 1);
    }
    return *this;
  }

  // First pass: the size of the result.
  std::uint64_t newSize = m_length;
  for(int i = found; i >= 0; i = find(pattern, static_cast<unsigned>(i) + patternSize, 1))
    newSize = newSize - patternSize + withSize;
  if(newSize > maxSize)
    return *this;

  // Second pass: copy the stretches between the occurrences and the replacements.
  ByteVector result;
  result.d = ByteVectorPrivate::make(0);
  ByteVectorPrivate &bytes = *result.d;
  bytes.reserve(static_cast<std::size_t>(newSize));
  const char *source = start();
  unsigned copied = 0;
  for(int i = found; i >= 0; i = find(pattern, copied, 1)) {
    bytes.append(source + copied, source + i);
    bytes.append(with.start(), with.start() + withSize);
    copied = static_cast<unsigned>(i) + patternSize;
  }
  bytes.append(source + copied, source + m_length);
  result.m_length = static_cast<unsigned>(newSize);
  swap(result);
  return *this;
}

////////////////////////////////////////////////////////////////////////////////
// Numbers
////////////////////////////////////////////////////////////////////////////////

namespace {

// A number of up to length bytes at offset. Byte i of the n bytes read is worth
// 2^(8 * (n - 1 - i)) when the most significant byte comes first, 2^(8 * i) otherwise;
// bytes worth more than the type can hold contribute nothing.
template <class T>
T readNumber(const ByteVector &v, unsigned offset, unsigned length, bool mostSignificantByteFirst)
{
  // Shifting is done in the unsigned type, so no bit is shifted into a sign.
  typedef typename std::make_unsigned<T>::type U;
  constexpr unsigned width = sizeof(T);
  if(offset >= v.size())
    return 0;
  // A vector that ends early gives a number from the bytes there are: 01 02 03 read with length 4
  // give 0x010203 with the most significant byte first and 0x030201 otherwise.
  const unsigned n = std::min(length, v.size() - offset);
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(v.data()) + offset;
  U value = 0;
  if(mostSignificantByteFirst) {
    // When more bytes are read than the type holds, the leading ones are skipped here; the other
    // order below ignores the trailing ones.
    for(unsigned i = n > width ? n - width : 0; i < n; ++i)
      value = static_cast<U>(value | static_cast<U>(static_cast<U>(bytes[i]) << (8 * (n - 1 - i))));
  }
  else {
    for(unsigned i = 0; i < std::min(n, width); ++i)
      value = static_cast<U>(value | static_cast<U>(static_cast<U>(bytes[i]) << (8 * i)));
  }
  return static_cast<T>(value);
}

template <class T>
ByteVector writeNumber(T number, bool mostSignificantByteFirst)
{
  typedef typename std::make_unsigned<T>::type U;
  constexpr unsigned width = sizeof(T);
  const U value = static_cast<U>(number);
  char bytes[width];
  for(unsigned i = 0; i < width; ++i) {
    // 0x1234 as a 16-bit number becomes 12 34 with the most significant byte first and 34 12
    // otherwise.
    const unsigned shift = 8 * (mostSignificantByteFirst ? width - 1 - i : i);
    bytes[i] = static_cast<char>((value >> shift) & 0xFF);
  }
  return ByteVector(bytes, width);
}

template <class Float, class Bits>
Float readFloat(const ByteVector &v, unsigned offset, bool bigEndian)
{
  static_assert(sizeof(Float) == sizeof(Bits), "IEEE 754 layout");
  // Unlike an integer, a float needs its full width; a cut one reads as 0.
  if(static_cast<std::uint64_t>(offset) + sizeof(Bits) > v.size())
    return 0;
  const Bits bits = readNumber<Bits>(v, offset, sizeof(Bits), bigEndian);
  Float value;
  // Copying the bits keeps the pattern exactly and avoids reading one type through a pointer to
  // another.
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

template <class Float, class Bits>
ByteVector writeFloat(Float value, bool bigEndian)
{
  static_assert(sizeof(Float) == sizeof(Bits), "IEEE 754 layout");
  Bits bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return writeNumber<Bits>(bits, bigEndian);
}

// 80-bit extended precision: a sign bit and a 15-bit exponent (bias 16383), then a
// 64-bit mantissa with an explicit integer bit.
double readFloat80(const ByteVector &v, unsigned offset, bool bigEndian)
{
  if(static_cast<std::uint64_t>(offset) + 10 > v.size())
    return 0.0;
  unsigned short signAndExponent;
  unsigned long long mantissa;
  // The byte order reverses the whole ten-byte field, so the mantissa comes first in the
  // little-endian form.
  if(bigEndian) {
    signAndExponent = readNumber<unsigned short>(v, offset, 2, true);
    mantissa = readNumber<unsigned long long>(v, offset + 2, 8, true);
  }
  else {
    mantissa = readNumber<unsigned long long>(v, offset, 8, false);
    signAndExponent = readNumber<unsigned short>(v, offset + 8, 2, false);
  }
  const bool negative = (signAndExponent & 0x8000) != 0;
  // ldexp() below subtracts 16446, the bias 16383 plus 63 for the mantissa's scale. Exponent
  // 0x400E with mantissa 0xAC44000000000000 gives 44100 * 2^48 * 2^(16398 - 16446) = 44100.
  const int exponent = signAndExponent & 0x7FFF;
  if(exponent == 0 && mantissa == 0)
    return negative ? -0.0 : 0.0;
  // This exponent marks infinities and NaNs, which are reported as 0.
  if(exponent == 0x7FFF)
    return 0.0;
  // The mantissa as an integer is the value times 2^63.
  const double value = std::ldexp(static_cast<double>(mantissa), exponent - 16446);
  return negative ? -value : value;
}

} // namespace

ByteVector ByteVector::fromUInt(unsigned value, bool mostSignificantByteFirst)
{
  // The result is 4 bytes long, whatever the value.
  return writeNumber<std::uint32_t>(value, mostSignificantByteFirst);
}

ByteVector ByteVector::fromShort(short value, bool mostSignificantByteFirst)
{
  return writeNumber<std::int16_t>(value, mostSignificantByteFirst);
}

ByteVector ByteVector::fromLongLong(long long value, bool mostSignificantByteFirst)
{
  return writeNumber<std::int64_t>(value, mostSignificantByteFirst);
}

ByteVector ByteVector::fromFloat32LE(float value)
{
  return writeFloat<float, std::uint32_t>(value, false);
}

ByteVector ByteVector::fromFloat32BE(float value)
{
  return writeFloat<float, std::uint32_t>(value, true);
}

ByteVector ByteVector::fromFloat64LE(double value)
{
  return writeFloat<double, std::uint64_t>(value, false);
}

ByteVector ByteVector::fromFloat64BE(double value)
{
  return writeFloat<double, std::uint64_t>(value, true);
}

unsigned ByteVector::toUInt(bool mostSignificantByteFirst) const
{
  return readNumber<unsigned>(*this, 0, 4, mostSignificantByteFirst);
}

unsigned ByteVector::toUInt(unsigned offset, bool mostSignificantByteFirst) const
{
  return readNumber<unsigned>(*this, offset, 4, mostSignificantByteFirst);
}

unsigned ByteVector::toUInt(unsigned offset, unsigned length, bool mostSignificantByteFirst) const
{
  // Other lengths serve fields of odd width, such as 3-byte sizes; beyond 4 bytes, only the least
  // significant 4 count.
  return readNumber<unsigned>(*this, offset, length, mostSignificantByteFirst);
}

short ByteVector::toShort(bool mostSignificantByteFirst) const
{
  // The top bit is the sign: FF FE with the most significant byte first gives -2, where toUShort()
  // gives 65534.
  return readNumber<short>(*this, 0, 2, mostSignificantByteFirst);
}

short ByteVector::toShort(unsigned offset, bool mostSignificantByteFirst) const
{
  return readNumber<short>(*this, offset, 2, mostSignificantByteFirst);
}

unsigned short ByteVector::toUShort(bool mostSignificantByteFirst) const
{
  return readNumber<unsigned short>(*this, 0, 2, mostSignificantByteFirst);
}

unsigned short ByteVector::toUShort(unsigned offset, bool mostSignificantByteFirst) const
{
  return readNumber<unsigned short>(*this, offset, 2, mostSignificantByteFirst);
}

long long ByteVector::toLongLong(bool mostSignificantByteFirst) const
{
  return readNumber<long long>(*this, 0, 8, mostSignificantByteFirst);
}

long long ByteVector::toLongLong(unsigned offset, bool mostSignificantByteFirst) const
{
  return readNumber<long long>(*this, offset, 8, mostSignificantByteFirst);
}

float ByteVector::toFloat32LE(unsigned offset) const
{
  return readFloat<float, std::uint32_t>(*this, offset, false);
}

float ByteVector::toFloat32BE(unsigned offset) const
{
  return readFloat<float, std::uint32_t>(*this, offset, true);
}

double ByteVector::toFloat64LE(unsigned offset) const
{
  return readFloat<double, std::uint64_t>(*this, offset, false);
}

double ByteVector::toFloat64BE(unsigned offset) const
{
  return readFloat<double, std::uint64_t>(*this, offset, true);
}

double ByteVector::toFloat80LE(unsigned offset) const
{
  return readFloat80(*this, offset, false);
}

double ByteVector::toFloat80BE(unsigned offset) const
{
  return readFloat80(*this, offset, true);
}

////////////////////////////////////////////////////////////////////////////////
// Checksum
////////////////////////////////////////////////////////////////////////////////

namespace {

// The generator of the CRC, x^32 + 0x04C11DB7, most significant bit first.
constexpr std::uint32_t crcGenerator = 0x04C11DB7u;

// v * x modulo the generator; bit i of a value is the coefficient of x^i.
constexpr std::uint32_t crcTimesX(std::uint32_t v)
{
  return (v << 1) ^ ((v >> 31) ? crcGenerator : 0);
}

// CRC-32 tables for processing sixteen bytes per step. table[0][b] is the CRC of the
// byte b; table[k][b] is the CRC of b followed by k zero bytes, so the bytes of a step
// are looked up independently and their contributions XORed.
constexpr int crcSlices = 16;

struct CrcTables
{
  std::uint32_t table[crcSlices][256];
};

constexpr CrcTables makeCrcTables()
{
  CrcTables t {};
  for(std::uint32_t b = 0; b < 256; ++b) {
    std::uint32_t crc = b << 24;
    for(int bit = 0; bit < 8; ++bit)
      crc = crcTimesX(crc);
    t.table[0][b] = crc;
  }
  for(int k = 1; k < crcSlices; ++k) {
    for(std::uint32_t b = 0; b < 256; ++b) {
      const std::uint32_t previous = t.table[k - 1][b];
      t.table[k][b] = (previous << 8) ^ t.table[0][previous >> 24];
    }
  }
  return t;
}

// Built at compile time, so checksums work even during static initialisation.
constexpr CrcTables crcTables = makeCrcTables();

std::uint32_t tableCrc(std::uint32_t crc, const unsigned char *p, std::size_t n)
{
  const auto &t = crcTables.table;
  for(; n >= crcSlices; p += crcSlices, n -= crcSlices) {
    // The running CRC is folded into the first four bytes of the step.
    const std::uint32_t head = crc ^ (static_cast<std::uint32_t>(p[0]) << 24 |
                                      static_cast<std::uint32_t>(p[1]) << 16 |
                                      static_cast<std::uint32_t>(p[2]) << 8 |
                                      static_cast<std::uint32_t>(p[3]));
    // Byte p[0] has fifteen bytes of the step behind it and uses table 15; p[15] has none and uses
    // table 0.
    crc = t[15][head >> 24] ^ t[14][(head >> 16) & 0xFF] ^ t[13][(head >> 8) & 0xFF] ^
          t[12][head & 0xFF] ^ t[11][p[4]] ^ t[10][p[5]] ^ t[9][p[6]] ^ t[8][p[7]] ^
          t[7][p[8]] ^ t[6][p[9]] ^ t[5][p[10]] ^ t[4][p[11]] ^ t[3][p[12]] ^
          t[2][p[13]] ^ t[1][p[14]] ^ t[0][p[15]];
  }
  // The last 0 to 15 bytes go one at a time.
  for(; n > 0; ++p, --n)
    crc = t[0][(crc >> 24) ^ *p] ^ (crc << 8);
  return crc;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define MIRETH_CRC_FOLDING 1

// x^n modulo the generator polynomial; bit i is the coefficient of x^i.
constexpr std::uint32_t xPowerMod(unsigned n)
{
  std::uint32_t r = 1;
  for(unsigned i = 0; i < n; ++i)
    r = crcTimesX(r);
  return r;
}

// With an initial value of 0 the CRC of a message depends only on the message taken as
// a polynomial modulo the generator P. Carry-less multiplication folds the message
// forwards: a 128-bit block V that lies D bits before the block it is added to is
// replaced by V_high * (x^(D+64) mod P) + V_low * (x^D mod P), a product of at most 95
// bits with the same remainder. The last folded 16 bytes and the bytes behind them then
// go through the tables.
constexpr std::uint32_t x576 = xPowerMod(512 + 64);
// The pairs serve two distances: 512 bits between blocks of the same lane and 128 bits between
// neighbouring blocks.
constexpr std::uint32_t x512 = xPowerMod(512);
constexpr std::uint32_t x192 = xPowerMod(128 + 64);
constexpr std::uint32_t x128 = xPowerMod(128);

// Only functions marked with this may use the special instructions, so the library still runs on
// processors that lack them; calls need the check in foldingAvailable.
#define MIRETH_FOLDING_TARGET __attribute__((target("pclmul,ssse3")))

// Byte 0 of a block is its most significant byte: the bytes are reversed on load.
MIRETH_FOLDING_TARGET inline __m128i byteReversal()
{
  return _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

MIRETH_FOLDING_TARGET inline __m128i loadBlock(const unsigned char *p, __m128i reverse)
{
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), reverse);
}

MIRETH_FOLDING_TARGET inline __m128i fold(__m128i v, __m128i k)
{
  // 0x11 multiplies the two high halves and 0x00 the two low ones, so k must hold the constant for
  // D + 64 in its high half and that for D in its low half.
  return _mm_xor_si128(_mm_clmulepi64_si128(v, k, 0x11), _mm_clmulepi64_si128(v, k, 0x00));
}

// Needs at least 64 bytes, since the four lanes are loaded without a check.
MIRETH_FOLDING_TARGET
std::uint32_t foldingCrc(const unsigned char *p, std::size_t n)
{
  const __m128i reverse = byteReversal();
  const __m128i by512 = _mm_set_epi64x(x576, x512);
  const __m128i by128 = _mm_set_epi64x(x192, x128);

  // Four independent lanes of 16 bytes, 64 bytes apart.
  __m128i x0 = loadBlock(p, reverse);
  __m128i x1 = loadBlock(p + 16, reverse);
  __m128i x2 = loadBlock(p + 32, reverse);
  __m128i x3 = loadBlock(p + 48, reverse);
  // With 100 bytes the lanes take 64, the loop does not run, two single blocks take 32 more, and 4
  // bytes are left to the tables.
  for(p += 64, n -= 64; n >= 64; p += 64, n -= 64) {
    x0 = _mm_xor_si128(fold(x0, by512), loadBlock(p, reverse));
    x1 = _mm_xor_si128(fold(x1, by512), loadBlock(p + 16, reverse));
    x2 = _mm_xor_si128(fold(x2, by512), loadBlock(p + 32, reverse));
    x3 = _mm_xor_si128(fold(x3, by512), loadBlock(p + 48, reverse));
  }
  // Merges the lanes in file order; each lies 128 bits before the next.
  x1 = _mm_xor_si128(fold(x0, by128), x1);
  x2 = _mm_xor_si128(fold(x1, by128), x2);
  x3 = _mm_xor_si128(fold(x2, by128), x3);
  for(; n >= 16; p += 16, n -= 16)
    x3 = _mm_xor_si128(fold(x3, by128), loadBlock(p, reverse));

  unsigned char folded[16];
  // Reversing again restores memory order, which tableCrc() expects.
  _mm_storeu_si128(reinterpret_cast<__m128i *>(folded), _mm_shuffle_epi8(x3, reverse));
  return tableCrc(tableCrc(0, folded, 16), p, n);
}

// The quotient of x^64 by the generator (x^32 included), for the Barrett reduction.
constexpr std::uint64_t barrettQuotient()
{
  unsigned __int128 rest = static_cast<unsigned __int128>(1) << 64;
  const unsigned __int128 generator = 0x104C11DB7ull;
  std::uint64_t quotient = 0;
  for(int bit = 32; bit >= 0; --bit) {
    if((rest >> (32 + bit)) & 1) {
      quotient |= std::uint64_t(1) << bit;
      rest ^= generator << bit;
    }
  }
  return quotient;
}

constexpr std::uint64_t crcBarrettQuotient = barrettQuotient();

// a * b (a product of up to 63 bits) reduced to 32: the part above x^32, H, leaves
// H * x^32 mod P = low 32 bits of q * P, with q = (H * (x^64 / P)) / x^32.
MIRETH_FOLDING_TARGET
std::uint32_t carrylessMultiplyModulo(std::uint32_t a, std::uint32_t b)
{
  const __m128i product = _mm_clmulepi64_si128(_mm_cvtsi32_si128(static_cast<int>(a)),
                                               _mm_cvtsi32_si128(static_cast<int>(b)), 0x00);
  const __m128i high = _mm_srli_epi64(product, 32);
  const __m128i quotient =
    _mm_srli_epi64(_mm_clmulepi64_si128(high, _mm_cvtsi64_si128(static_cast<long long>(crcBarrettQuotient)), 0x00), 32);
  const __m128i reduction = _mm_clmulepi64_si128(quotient, _mm_cvtsi32_si128(static_cast<int>(crcGenerator)), 0x00);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_xor_si128(product, reduction)));
}

bool detectFolding()
{
  // Required before the queries below, because this runs during static initialisation.
  __builtin_cpu_init();
  return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
}

// Until this is initialised it reads as false, and a checksum taken that early uses the tables
// with the same result.
const bool foldingAvailable = detectFolding();
#endif

// h * x^32 modulo the generator for every four-bit h.
struct CrcOverflow
{
  constexpr CrcOverflow() : values()
  {
    std::uint32_t power = crcGenerator;  // x^32
    for(unsigned bit = 1; bit < 16; bit <<= 1) {
      for(unsigned k = 0; k < bit; ++k)
        values[bit + k] = power ^ values[k];
      power = crcTimesX(power);
    }
  }
  std::uint32_t values[16];
};

constexpr CrcOverflow crcOverflow;

// The product four bits of b at a time, where carry-less multiplication is missing.
std::uint32_t portableMultiplyModulo(std::uint32_t a, std::uint32_t b)
{
  std::uint32_t multiples[16];  // a * k modulo the generator
  multiples[0] = 0;
  for(unsigned bit = 1; bit < 16; bit <<= 1) {
    multiples[bit] = bit == 1 ? a : crcTimesX(multiples[bit >> 1]);
    for(unsigned k = 1; k < bit; ++k)
      multiples[bit + k] = multiples[bit] ^ multiples[k];
  }
  // From the highest nibble of b that is not zero.
  int shift = 28;
  while(shift > 0 && (b >> shift) == 0)
    shift -= 4;
  std::uint32_t product = 0;
  for(; shift >= 0; shift -= 4)
    product = (product << 4) ^ crcOverflow.values[product >> 28] ^ multiples[(b >> shift) & 0xF];
  return product;
}

} // namespace

unsigned crc32MultiplyModulo(unsigned a, unsigned b)
{
#if defined(MIRETH_CRC_FOLDING)
  if(foldingAvailable)
    return carrylessMultiplyModulo(a, b);
#endif
  return portableMultiplyModulo(a, b);
}

unsigned crc32MultiplyModuloPortable(unsigned a, unsigned b)
{
  return portableMultiplyModulo(a, b);
}

unsigned ByteVector::checksum() const
{
  const unsigned char *p = reinterpret_cast<const unsigned char *>(start());
#if defined(MIRETH_CRC_FOLDING)
  if(foldingAvailable && m_length >= 64)
    return foldingCrc(p, m_length);
#endif
  return tableCrc(0, p, m_length);
}

////////////////////////////////////////////////////////////////////////////////
// Text forms
////////////////////////////////////////////////////////////////////////////////

namespace {

const char hexDigits[] = "0123456789abcdef";
constexpr char base64Alphabet[] =
  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two characters of every 12 bits, in the order they are written: three bytes are
// two look-ups.
struct Base64Pairs
{
  char pair[4096][2];
};

constexpr Base64Pairs makeBase64Pairs()
{
  Base64Pairs t {};
  for(unsigned i = 0; i < 4096; ++i) {
    t.pair[i][0] = base64Alphabet[i >> 6];
    t.pair[i][1] = base64Alphabet[i & 0x3F];
  }
  return t;
}

constexpr Base64Pairs base64Pairs = makeBase64Pairs();

struct Base64Values
{
  // Signed, so that -1 can mark characters outside the alphabet, '=' among them.
  signed char value[256];
};

constexpr Base64Values makeBase64Values()
{
  Base64Values v {};
  for(int i = 0; i < 256; ++i)
    v.value[i] = -1;
  for(int i = 0; i < 64; ++i) {
    const char c = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[i];
    v.value[static_cast<unsigned char>(c)] = static_cast<signed char>(i);
  }
  return v;
}

constexpr Base64Values base64Values = makeBase64Values();

} // namespace

ByteVector ByteVector::toHex() const
{
  if(static_cast<std::uint64_t>(m_length) * 2 > maxSize)
    return ByteVector();
  ByteVector hex(m_length * 2, '\0');
  char *out = hex.start();
  const unsigned char *in = reinterpret_cast<const unsigned char *>(start());
  for(unsigned i = 0; i < m_length; ++i) {
    out[2 * i] = hexDigits[in[i] >> 4];
    out[2 * i + 1] = hexDigits[in[i] & 0x0F];
  }
  return hex;
}

unsigned long long base64Length(unsigned long long size)
{
  return (size + 2) / 3 * 4;
}

void encodeBase64(const ByteVector *pieces, unsigned count, char *out)
{
  // Up to two bytes of a group wait for the next piece.
  unsigned char group[3];
  unsigned held = 0;
  for(unsigned k = 0; k < count; ++k) {
    const unsigned char *in = reinterpret_cast<const unsigned char *>(pieces[k].data());
    unsigned remaining = pieces[k].size();
    while(held > 0 && held < 3 && remaining > 0) {
      group[held++] = *in++;
      --remaining;
    }
    if(held == 3) {
      const std::uint32_t bits = static_cast<std::uint32_t>(group[0]) << 16 |
                                 static_cast<std::uint32_t>(group[1]) << 8 | group[2];
      std::memcpy(out, base64Pairs.pair[bits >> 12], 2);
      std::memcpy(out + 2, base64Pairs.pair[bits & 0xFFF], 2);
      out += 4;
      held = 0;
    }
    // Three bytes are taken into a word before their four characters are stored, so
    // that the stores (which may alias the input as far as the compiler knows) do not
    // make it read them again.
    for(; remaining >= 3; in += 3, remaining -= 3, out += 4) {
      const std::uint32_t bits = static_cast<std::uint32_t>(in[0]) << 16 |
                                 static_cast<std::uint32_t>(in[1]) << 8 | in[2];
      std::memcpy(out, base64Pairs.pair[bits >> 12], 2);
      std::memcpy(out + 2, base64Pairs.pair[bits & 0xFFF], 2);
    }
    while(remaining > 0) {
      group[held++] = *in++;
      --remaining;
    }
  }
  if(held > 0) {
    const unsigned second = held > 1 ? group[1] : 0;
    out[0] = base64Alphabet[group[0] >> 2];
    out[1] = base64Alphabet[((group[0] & 0x03) << 4) | (second >> 4)];
    out[2] = held > 1 ? base64Alphabet[(second & 0x0F) << 2] : '=';
    out[3] = '=';
  }
}

ByteVector ByteVector::toBase64() const
{
  if(m_length == 0)
    return ByteVector();
  const std::uint64_t outputSize = base64Length(m_length);
  if(outputSize > maxSize)
    return ByteVector();
  // Every byte of the output is written.
  ByteVector output = ByteVectorAccess::uninitialised(static_cast<unsigned>(outputSize));
  encodeBase64(this, 1, output.start());
  return output;
}

ByteVector ByteVector::fromBase64(const ByteVector &input)
{
  const unsigned char *in = reinterpret_cast<const unsigned char *>(input.start());
  unsigned remaining = input.m_length;
  if(remaining == 0)
    return ByteVector();

  ByteVector output(remaining, '\0');
  unsigned char *out = reinterpret_cast<unsigned char *>(output.start());
  unsigned produced = 0;
  const signed char *value = base64Values.value;

  while(remaining > 3) {
    const int a = value[in[0]];
    const int b = value[in[1]];
    if(a < 0 || b < 0)
      return ByteVector();
    out[produced++] = static_cast<unsigned char>((a << 2) | (b >> 4));
    if(in[2] == '=') {
      // One byte; the fourth character is not looked at.
      in += 4;
      remaining -= 4;
      break;
    }
    const int c = value[in[2]];
    if(c < 0)
      return ByteVector();
    out[produced++] = static_cast<unsigned char>(((b & 0x0F) << 4) | (c >> 2));
    if(in[3] == '=') {
      in += 4;
      remaining -= 4;
      break;
    }
    const int e = value[in[3]];
    if(e < 0)
      return ByteVector();
    out[produced++] = static_cast<unsigned char>(((c & 0x03) << 6) | e);
    in += 4;
    remaining -= 4;
  }

  // Characters left over (a length that is no multiple of 4, or anything behind a
  // padded group) make the input invalid.
  if(remaining != 0)
    return ByteVector();
  output.resize(produced);
  return output;
}

std::ostream &operator<<(std::ostream &s, const ByteVector &v)
{
  // data() is null for an empty vector, so write() is skipped. The bytes go out raw, zero bytes
  // included.
  if(!v.isEmpty())
    s.write(v.data(), static_cast<std::streamsize>(v.size()));
  return s;
}

} // namespace Mireth

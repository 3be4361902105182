#include "mireth/mp4/mp4item.h"
#include "mireth/toolkit/smallblocks.h"

#include <atomic>
#include <cstring>
#include <optional>
#include <utility>

using namespace Mireth;

// The numbers share 8 bytes, laid out as in memory, so that each accessor reads what
// any constructor wrote (the scalar accessors do not know which one made the item).
// Items made from a list, and the invalid item, hold 8 zero bytes. Only the list an
// item was made from is kept; the others read as empty.
class MP4::Item::ItemPrivate
{
public:
  MIRETH_SMALL_BLOCKS

  ItemPrivate() { std::memset(scalar, 0, sizeof(scalar)); }
  ItemPrivate(const ItemPrivate &) = delete;
  ItemPrivate &operator=(const ItemPrivate &) = delete;

  // Copies of an item may be made and destroyed on different threads.
  void ref() { uses.fetch_add(1, std::memory_order_relaxed); }
  // True when that was the last use.
  bool deref() { return uses.fetch_sub(1, std::memory_order_acq_rel) == 1; }

  template <typename T> void setScalar(const T &value)
  {
    static_assert(sizeof(T) <= sizeof(scalar), "scalar too wide");
    std::memcpy(scalar, &value, sizeof(T));
  }
  template <typename T> T scalarAs() const
  {
    // Copying the bytes avoids reading the char array through a pointer to another type, which
    // would break aliasing and alignment rules.
    T value;
    std::memcpy(&value, scalar, sizeof(T));
    return value;
  }

  std::atomic<int> uses{1};
  bool valid = true;
  AtomDataType atomDataType = TypeUndefined;
  unsigned char scalar[8];
  std::optional<StringList> stringList;
  std::optional<ByteVectorList> byteVectorList;
  std::optional<CoverArtList> coverArtList;
};

MP4::Item::Item() : d(new ItemPrivate())
{
  // Validity is cleared only here, so an item made from an empty list still counts as valid.
  d->valid = false;
}

MP4::Item::Item(bool value) : d(new ItemPrivate())
{
  // Stored as one byte, the one toBool() tests.
  d->setScalar<unsigned char>(value ? 1 : 0);
}

MP4::Item::Item(int value) : d(new ItemPrivate())
{
  d->setScalar(value);
}

MP4::Item::Item(unsigned char value) : d(new ItemPrivate())
{
  d->setScalar(value);
}

MP4::Item::Item(unsigned int value) : d(new ItemPrivate())
{
  d->setScalar(value);
}

MP4::Item::Item(long long value) : d(new ItemPrivate())
{
  d->setScalar(value);
}

MP4::Item::Item(int first, int second) : d(new ItemPrivate())
{
  // The first number lies in the leading bytes, so Item(3, 12).toInt() gives 3.
  d->setScalar(IntPair{first, second});
}

MP4::Item::Item(const StringList &value) : d(new ItemPrivate())
{
  d->stringList.emplace(value);
}

MP4::Item::Item(const ByteVectorList &value) : d(new ItemPrivate())
{
  d->byteVectorList.emplace(value);
}

MP4::Item::Item(const CoverArtList &value) : d(new ItemPrivate())
{
  d->coverArtList.emplace(value);
}

MP4::Item::Item(const Item &other) : d(other.d)
{
  d->ref();
}

MP4::Item &MP4::Item::operator=(const Item &other)
{
  // The copy holds a reference before the old record is let go, which also covers assigning an
  // item to itself.
  Item(other).swap(*this);
  return *this;
}

MP4::Item::~Item()
{
  if(d->deref())
    delete d;
}

void MP4::Item::swap(Item &other)
{
  std::swap(d, other.d);
}

void MP4::Item::setAtomDataType(AtomDataType type)
{
  // There is no detach before the write; code that needs a different type for one copy must
  // construct a new item.
  d->atomDataType = type;
}

MP4::AtomDataType MP4::Item::atomDataType() const
{
  return d->atomDataType;
}

bool MP4::Item::toBool() const
{
  return d->scalar[0] != 0;
}

int MP4::Item::toInt() const
{
  return d->scalarAs<int>();
}

unsigned char MP4::Item::toByte() const
{
  return d->scalarAs<unsigned char>();
}

unsigned int MP4::Item::toUInt() const
{
  return d->scalarAs<unsigned int>();
}

long long MP4::Item::toLongLong() const
{
  return d->scalarAs<long long>();
}

MP4::Item::IntPair MP4::Item::toIntPair() const
{
  return d->scalarAs<IntPair>();
}

StringList MP4::Item::toStringList() const
{
  return d->stringList ? *d->stringList : StringList();
}

ByteVectorList MP4::Item::toByteVectorList() const
{
  return d->byteVectorList ? *d->byteVectorList : ByteVectorList();
}

MP4::CoverArtList MP4::Item::toCoverArtList() const
{
  return d->coverArtList ? *d->coverArtList : CoverArtList();
}

bool MP4::Item::isValid() const
{
  return d->valid;
}

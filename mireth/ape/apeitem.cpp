/*
 * Holds one APE item in memory and converts it from and to its bytes. The type decides where the
 * value lives: text in a list of strings, other types as raw bytes, which may still be waiting in
 * the file. parse() checks the bounds and passes on to read(), which fills the fields; render()
 * goes the other way. Const calls that need the raw bytes may fetch them from the file first, and
 * calls that set a new value drop the waiting one.
 */
#include "mireth/ape/apeitem.h"

#include "mireth/ape/apeitemlayout_p.h"
#include "mireth/framework/file.h"
#include "mireth/framework/fileaccess_p.h"
#include "mireth/toolkit/bytevectorlist.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Mireth {
namespace APE {

namespace {

// The 4 length bytes, the 4 flag bytes and the zero after the key: 9 bytes, the key itself not
// counted.
constexpr unsigned fixedSize = ItemLayout::fixedSize;

using ItemLayout::readOnlyFlag;
using ItemLayout::typeMask;
using ItemLayout::typeShift;

// The UTF-8 values separated by single zero bytes.
ByteVector joinValues(const StringList &values)
{
  ByteVector joined;
  for(auto it = values.begin(); it != values.end(); ++it) {
    if(it != values.begin())
      joined.append('\0');
    joined.append(it->data(String::UTF8));
  }
  return joined;
}

} // namespace

class Item::ItemPrivate
{
public:
  String key;
  ItemTypes type = Text;
  // Rendering a text item stores its joined values here as well.
  mutable ByteVector binaryData;
  StringList values;
  bool readOnly = false;

  // A value left in the file, which the tag that read the item keeps open.
  mutable DeferredBytes deferred;

  // Const, because fetching a waiting value fills only mutable members and leaves the item's
  // meaning as it was.
  bool readValue() const { return deferred.readInto(binaryData); }

  // The binary data is set anew: a value left in the file is dropped.
  void dropDeferred() { deferred.drop(); }
};

Item::Item() :
  d(std::make_unique<ItemPrivate>())
{
}

Item::Item(const String &key, const String &value) :
  Item()
{
  d->key = key;
  d->values.append(value);
}

Item::Item(const String &key, const StringList &values) :
  Item()
{
  d->key = key;
  d->values = values;
}

Item::Item(const String &key, const ByteVector &value, bool binary) :
  Item()
{
  d->key = key;
  if(binary) {
    d->type = Binary;
    d->binaryData = value;
  }
  else {
    d->values.append(String(value, String::Latin1));
  }
}

// A copy holds its value itself: it may outlive the file the value is in. A value that
// cannot be read is copied as empty.
Item::Item(const Item &item) :
  d((item.d->readValue(), std::make_unique<ItemPrivate>(*item.d)))
{
  // The copied private data still names the source's file, so that link is cut here.
  d->dropDeferred();
}

Item &Item::operator=(const Item &item)
{
  // Without this test, assigning an item to itself would drop a waiting value whose read had
  // failed.
  if(&item != this) {
    item.d->readValue();
    *d = *item.d;
    d->dropDeferred();
  }
  return *this;
}

Item::~Item() = default;

void Item::swap(Item &item)
{
  // Only the pointers change hands, so a waiting value moves along without being read.
  std::swap(d, item.d);
}

String Item::key() const
{
  return d->key;
}

void Item::setKey(const String &key)
{
  d->key = key;
}

Item::ItemTypes Item::type() const
{
  return d->type;
}

void Item::setType(ItemTypes type)
{
  d->type = type;
}

bool Item::isReadOnly() const
{
  return d->readOnly;
}

void Item::setReadOnly(bool readOnly)
{
  d->readOnly = readOnly;
}

ByteVector Item::binaryData() const
{
  d->readValue();
  return d->binaryData;
}

ByteVector Item::value() const
{
  d->readValue();
  // Text set through setValue() and its like leaves this empty until render() stores the joined
  // bytes.
  return d->binaryData;
}

void Item::setBinaryData(const ByteVector &data)
{
  // A value still waiting in the file could otherwise be read over the new bytes later.
  d->dropDeferred();
  d->type = Binary;
  d->binaryData = data;
  d->values.clear();
}

StringList Item::values() const
{
  return d->values;
}

StringList Item::toStringList() const
{
  return d->values;
}

String Item::toString() const
{
  if(d->type != Text || d->values.isEmpty())
    return String();
  return d->values.front();
}

void Item::setValue(const String &value)
{
  d->dropDeferred();
  d->type = Text;
  d->values = StringList(value);
  d->binaryData.clear();
}

void Item::setValues(const StringList &values)
{
  d->dropDeferred();
  d->type = Text;
  d->values = values;
  d->binaryData.clear();
}

void Item::appendValue(const String &value)
{
  d->dropDeferred();
  d->type = Text;
  // After setBinaryData() the list is empty, so the appended value becomes the first one.
  d->values.append(value);
  d->binaryData.clear();
}

void Item::appendValues(const StringList &values)
{
  d->dropDeferred();
  d->type = Text;
  d->values.append(values);
  d->binaryData.clear();
}

bool Item::isEmpty() const
{
  switch(d->type) {
  case Text:
    if(d->values.isEmpty())
      return true;
    // Two empty values do not count as empty: joined, they still make one separator byte.
    return d->values.size() == 1 && d->values.front().isEmpty();
  case Binary:
  case Locator:
    // A waiting value counts as content, which is known without reading the file.
    return d->binaryData.isEmpty() && !d->deferred.pending();
  default:
    return false;
  }
}

int Item::size() const
{
  // For the key "Title" and the text "Abc" this is 5 + 9, and the value adds 3: 17 bytes, as
  // render() gives.
  int result = static_cast<int>(d->key.data(String::Latin1).size() + fixedSize);
  switch(d->type) {
  case Text:
    result += static_cast<int>(joinValues(d->values).size());
    break;
  case Binary:
  case Locator:
    result += static_cast<int>(d->deferred.pending() ? d->deferred.length : d->binaryData.size());
    break;
  default:
    break;
  }
  return result;
}

void Item::parse(const ByteVector &data)
{
  // At least 11 bytes are needed, so the length, the flags and the start of the key can be read
  // below without further checks.
  if(data.size() <= fixedSize + 1)
    return;

  const char *bytes = data.data();
  const char *end = bytes + data.size();
  // The search starts at the key, since the length and flags before it usually contain zero bytes
  // themselves.
  const char *zero = std::find(bytes + 8, end, '\0');
  if(zero == end)
    return;

  const unsigned keyEnd = static_cast<unsigned>(zero - bytes);
  const unsigned valueLength = data.toUInt(0, false);
  // Subtracting from the data size, rather than adding to the value length, keeps a huge length
  // from wrapping. The zero lies inside the data, so keyEnd + 1 is at most its size. With 17 bytes
  // and the key "Title", keyEnd is 13 and 3 bytes remain for the value.
  if(valueLength > data.size() - (keyEnd + 1))
    return;

  read(data, 0, String(data.mid(8, keyEnd - 8), String::Latin1), keyEnd - 8, valueLength);
}

void Item::read(const ByteVector &data, unsigned offset, const String &key, unsigned keyLength,
                unsigned valueLength)
{
  const unsigned flags = ItemLayout::word(data.data() + offset + ItemLayout::flagsOffset);
  d->dropDeferred();
  d->key = key;
  d->readOnly = (flags & readOnlyFlag) != 0;
  // The type sits above the read-only bit: flags of 3 give a read-only Binary item.
  d->type = static_cast<ItemTypes>((flags >> typeShift) & typeMask);

  const unsigned valueOffset = offset + fixedSize + keyLength;
  // Type 3 takes this path too, so its bytes are kept raw.
  if(d->type != Text) {
    d->binaryData = data.mid(valueOffset, valueLength);
    d->values.clear();
    return;
  }

  d->binaryData.clear();
  d->values = ItemLayout::textValues(data, valueOffset, valueLength);
}

// The five bytes A, 0, 0, B, 0 give "A", an empty value and "B"; a length of 0 gives an empty
// list.
StringList ItemLayout::textValues(const ByteVector &data, unsigned valueOffset, unsigned valueLength)
{
  // A zero at the very end adds no value, two zeros in a row give an empty one.
  StringList values;
  const char *value = data.data() + valueOffset;
  unsigned previous = 0;
  while(previous < valueLength) {
    // The search is limited to what is left of the value, so it cannot run into the next item.
    const void *separator = std::memchr(value + previous, 0, valueLength - previous);
    if(!separator) {
      values.append(String(data.mid(valueOffset + previous, valueLength - previous), String::UTF8));
      break;
    }
    const unsigned index = static_cast<unsigned>(static_cast<const char *>(separator) - value);
    values.append(index == previous
                    ? String()
                    : String(data.mid(valueOffset + previous, index - previous), String::UTF8));
    previous = index + 1;
  }
  return values;
}

void Item::deferValue(Mireth::File *file, long offset, unsigned length)
{
  d->binaryData.clear();
  // A zero-length value gets no file, as there is nothing to fetch later. The type is not set
  // here, and isEmpty() and size() look at a waiting value only for Binary and Locator items.
  d->deferred = DeferredBytes{ length != 0 ? file : nullptr, offset, length };
}

bool Item::readDeferredValue() const
{
  return d->readValue();
}

ByteVector Item::render() const
{
  // A value that cannot be read renders as an empty item: nothing.
  if(isEmpty() || !d->readValue())
    return ByteVector();

  ByteVector value;
  if(d->type == Text) {
    value = joinValues(d->values);
    d->dropDeferred();
    d->binaryData = value;
  }
  else {
    value = d->binaryData;
  }

  // Built from the type and the read-only mark alone; other flag bits seen by read() are not kept.
  const unsigned flags = (d->readOnly ? readOnlyFlag : 0) |
                         (static_cast<unsigned>(d->type) << typeShift);

  // The length counts the value only, without the key or its zero: "Abc" under "Title" gives 3 in
  // an item of 17 bytes.
  ByteVector data = ByteVector::fromUInt(value.size(), false);
  data.append(ByteVector::fromUInt(flags, false));
  data.append(d->key.data(String::Latin1));
  data.append('\0');
  data.append(value);
  return data;
}

} // namespace APE
} // namespace Mireth

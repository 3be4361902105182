#ifndef MIRETH_APE_APEITEM_H
#define MIRETH_APE_APEITEM_H

#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/string.h"
#include "mireth/toolkit/stringlist.h"

#include <memory>

namespace Mireth {

class File;

namespace APE {

// One item of an APE tag. Integers are little-endian:
//
//   offset  size  field
//        0     4  value length in bytes
//        4     4  flags: bit 0 read-only, bits 1-2 item type
//        8     n  key: 2 to 255 bytes, each 0x20-0x7E
//      8+n     1  0x00
//      9+n     -  value: for text items the UTF-8 values separated by single 0x00
//                 bytes, for the other types the raw bytes
//
// The value of a large binary item (a cover) of a tag read from a file can stay in the
// file until it is first used: binaryData(), value(), render() or a copy of the item
// read it then, so that a copy never depends on the file.
class MIRETH_EXPORT Item
{
public:
  // The item types of the flags field. The code 3 is kept as read but is neither text
  // nor binary.
  enum ItemTypes {
    Text = 0,
    Binary = 1,
    Locator = 2
  };

  // An empty text item without a key.
  Item();
  // A text item with one value.
  Item(const String &key, const String &value);
  // A text item with these values.
  Item(const String &key, const StringList &values);
  // With binary true a Binary item holding value; otherwise a text item whose single
  // value is value read as Latin-1.
  Item(const String &key, const ByteVector &value, bool binary);
  Item(const Item &item);
  Item &operator=(const Item &item);
  virtual ~Item();

  void swap(Item &item);

  String key() const;
  void setKey(const String &key);

  ItemTypes type() const;
  // Changes the type only; the values and binary data stay.
  void setType(ItemTypes type);

  bool isReadOnly() const;
  void setReadOnly(bool readOnly);

  // The value bytes of a non-text item.
  ByteVector binaryData() const;
  ByteVector value() const;
  // Makes the item Binary with these bytes; the text values are dropped.
  void setBinaryData(const ByteVector &data);

  // The text values.
  StringList values() const;
  StringList toStringList() const;
  // The first text value; empty for a non-text item or an item without values.
  String toString() const;

  // Each of these makes the item a text item and drops its binary data.
  void setValue(const String &value);
  void setValues(const StringList &values);
  void appendValue(const String &value);
  void appendValues(const StringList &values);

  // A non-text item without bytes, or a text item without values or with one empty
  // value. An item of type 3 is never empty.
  bool isEmpty() const;

  // The number of bytes render() gives for a non-empty item.
  int size() const;

  // Reads the item from the start of data. Data too short for the fixed fields, a key
  // without its terminating zero, or a value that runs past the end of data leave the
  // item unchanged.
  void parse(const ByteVector &data);

  // The item's bytes; empty for an empty item. For a text item the joined values also
  // become its binary data.
  ByteVector render() const;

private:
  friend class Tag;

  // Reads the item that begins at offset in data, whose key of keyLength bytes (key as
  // text) and value of valueLength bytes the caller has found inside data.
  void read(const ByteVector &data, unsigned offset, const String &key, unsigned keyLength,
            unsigned valueLength);

  // Leaves the value, the length bytes at offset of file, in the file until it is used.
  void deferValue(Mireth::File *file, long offset, unsigned length);
  // Reads a value left in the file; false when the file gave fewer bytes than the value
  // has (it then stays in the file).
  bool readDeferredValue() const;

  class ItemPrivate;
  std::unique_ptr<ItemPrivate> d;
};

} // namespace APE
} // namespace Mireth

#endif

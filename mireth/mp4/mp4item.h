#ifndef MIRETH_MP4_MP4ITEM_H
#define MIRETH_MP4_MP4ITEM_H

#include "mireth/mp4/mp4coverart.h"
#include "mireth/toolkit/bytevectorlist.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/stringlist.h"

namespace Mireth {
namespace MP4 {

// The type indicator of a "data" atom (the 32-bit word after its name). Values without
// a name here are kept as read.
enum AtomDataType : unsigned int {
  TypeImplicit = 0,     // binary, its layout given by the item's name
  TypeUTF8 = 1,
  TypeGIF = 12,
  TypeJPEG = 13,
  TypePNG = 14,
  TypeInteger = 21,     // big-endian signed integer of 1, 2, 4 or 8 bytes
  TypeBMP = 27,
  TypeUndefined = 255   // made through the programming interface; never written as such
};

// The value of one item of the MP4 tag: a number, a pair of numbers, a string list, a
// byte-vector list or a cover list, and the data type it was read or is written with.
// The tag decides by the item's name which variant it reads and writes; the item does
// not record it, and the scalar accessors read the same 8 bytes whichever number was
// stored (an Item(int) read with toUInt() gives the same 32 bits unsigned).
//
// Copies share one record, and setAtomDataType() changes that shared record, so it is
// seen by every copy.
class MIRETH_EXPORT Item
{
public:
  // Two numbers, such as a track number and the number of tracks ("trkn", "disk").
  struct IntPair {
    int first;
    int second;
  };

  // An invalid item (isValid() false).
  Item();
  Item(bool value);
  Item(int value);
  Item(unsigned char value);
  Item(unsigned int value);
  Item(long long value);
  Item(int first, int second);
  Item(const StringList &value);
  Item(const ByteVectorList &value);
  Item(const CoverArtList &value);

  Item(const Item &other);
  Item &operator=(const Item &other);
  ~Item();

  void swap(Item &other);

  void setAtomDataType(AtomDataType type);
  AtomDataType atomDataType() const;

  bool toBool() const;
  int toInt() const;
  unsigned char toByte() const;
  unsigned int toUInt() const;
  long long toLongLong() const;
  IntPair toIntPair() const;
  StringList toStringList() const;
  ByteVectorList toByteVectorList() const;
  CoverArtList toCoverArtList() const;

  bool isValid() const;

private:
  class ItemPrivate;
  ItemPrivate *d;
};

} // namespace MP4
} // namespace Mireth

#endif

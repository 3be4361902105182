#ifndef MIRETH_ASF_ASFATTRIBUTERECORD_P_H
#define MIRETH_ASF_ASFATTRIBUTERECORD_P_H

// Where the fields of one attribute record lie in the payload of its object, read
// without making an Attribute: the property map of a file just read is built from the
// records themselves.

#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/string.h"

namespace Mireth {
namespace ASF {

struct AttributeRecord
{
  // Offset of the record in the payload.
  unsigned start = 0;
  int type = 0;
  int stream = 0;
  int language = 0;
  unsigned nameStart = 0;
  unsigned nameLength = 0;
  unsigned valueStart = 0;
  unsigned valueLength = 0;

  // Reads the fixed fields of the record of form kind (Attribute::RecordKind) at offset
  // and moves offset to the end of the record as its lengths declare it. False when
  // the record does not lie completely inside data; offset then moves to the end.
  bool read(const ByteVector &data, unsigned &offset, int kind);

  // Whether the data type is one of the numbers (Bool, DWord, QWord, Word).
  static bool isNumberType(int type);
  // The number of a record of a number type: the bytes that are there when the value
  // is shorter than the type's width, bytes beyond the width ignored; a Bool is 0 or 1.
  unsigned long long number(const ByteVector &data, int kind) const;

  // The decimal text of a number value, as the property map shows it.
  static String numberText(unsigned long long value);

  // The name; key (when given) is set to its property key, or to null when it has none.
  String name(const ByteVector &data, const String **key = nullptr) const;
  String text(const ByteVector &data) const;
};

// Calls f with each record of an attribute object's payload (a 16-bit record count,
// then records of form kind), up to the first record that does not fit.
template <class F>
void forEachAttributeRecord(const ByteVector &payload, int kind, F f)
{
  if(payload.size() < 2)
    return;
  const unsigned count = payload.toUShort(0, false);
  unsigned offset = 2;
  // A record takes at least 6 bytes, so the loop ends with the payload whatever the
  // count claims.
  for(unsigned i = 0; i < count && offset < payload.size(); ++i) {
    AttributeRecord record;
    if(!record.read(payload, offset, kind))
      break;
    f(record);
  }
}

} // namespace ASF
} // namespace Mireth

#endif

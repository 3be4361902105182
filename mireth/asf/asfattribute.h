#ifndef MIRETH_ASF_ASFATTRIBUTE_H
#define MIRETH_ASF_ASFATTRIBUTE_H

#include "mireth/asf/asfpicture.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/list.h"
#include "mireth/toolkit/mirethglobal.h"
#include "mireth/toolkit/string.h"

namespace Mireth {
namespace ASF {

class File;

// One typed attribute value with the stream number and language index that the
// Metadata and Metadata Library objects attach to it. Copies share one record, and
// setStream() and setLanguage() change that record in place for every copy.
class MIRETH_EXPORT Attribute
{
public:
  // The data type codes of attribute records.
  enum AttributeTypes {
    UnicodeType = 0,
    BytesType = 1,
    BoolType = 2,
    DWordType = 3,
    QWordType = 4,
    WordType = 5,
    GuidType = 6
  };

  // The three record forms: those of the Extended Content Description, the Metadata
  // and the Metadata Library objects.
  enum RecordKind {
    ExtendedContentDescription = 0,
    Metadata = 1,
    MetadataLibrary = 2
  };

  // An empty string.
  Attribute();
  Attribute(const String &value);
  Attribute(const ByteVector &value);
  Attribute(const Picture &value);
  Attribute(unsigned int value);
  Attribute(unsigned long long value);
  Attribute(unsigned short value);
  Attribute(bool value);

  Attribute(const Attribute &other);
  Attribute &operator=(const Attribute &other);
  virtual ~Attribute();

  void swap(Attribute &other);

  // The data type code (AttributeTypes; other codes are kept as read).
  int type() const;

  // The string value; empty for the other types.
  String toString() const;
  // The picture rendering when a valid picture is held, else the byte value (also
  // the raw value of a record with an unknown type code).
  ByteVector toByteVector() const;
  bool toBool() const;
  unsigned short toUShort() const;
  unsigned int toUInt() const;
  unsigned long long toULongLong() const;
  // The picture; an invalid picture unless one is held.
  Picture toPicture() const;

  // Language list index (Metadata Library records only); 0 means none.
  int language() const;
  void setLanguage(int value);

  // Stream number (Metadata and Metadata Library records); 0 means none.
  int stream() const;
  void setStream(int value);

  // Byte count of the value as written.
  unsigned long long dataSize() const;

  // Reads one record of form kind (RecordKind) from data at offset and moves offset
  // to the end of the record as its lengths declare it. Returns the attribute name.
  // When the record does not fit in the bytes left, nothing is kept, offset moves to
  // the end of data and ok (when given) is set to false.
  String parse(const ByteVector &data, unsigned &offset, int kind, bool *ok = nullptr);

  // Reads one record of form kind at the file's position, which then stands after the
  // bytes read. Returns the attribute name; as above, a record cut short by the end of
  // the file is not kept and gives an empty name.
  String parse(ASF::File &file, int kind);

  // The record of form kind for this value under name. Empty when the record cannot
  // be written in that form: a name or value longer than its length field allows.
  ByteVector render(const String &name, int kind) const;

private:
  class AttributePrivate;
  AttributePrivate *d;
};

using AttributeList = List<Attribute>;

} // namespace ASF
} // namespace Mireth

#endif

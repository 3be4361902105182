#ifndef MIRETH_ASF_ASFOBJECT_P_H
#define MIRETH_ASF_ASFOBJECT_P_H

// The objects of an ASF Header Object. Each is stored as a 16-byte GUID, a 64-bit
// little-endian size that counts the 24 bytes of GUID and size, and a payload. The
// objects are parsed from their payload only (a bounded view cut out by the caller),
// so no object can read into the next one.

#include "mireth/asf/asfattribute.h"
#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/string.h"

#include <memory>
#include <vector>

namespace Mireth {
namespace ASF {

class Properties;
class Tag;

// The payloads of the three attribute objects, kept apart by object while the header
// is read. The tag takes their records afterwards in the order in which save() hands
// the values of a name out: Extended Content Description, then Metadata, then Metadata
// Library, wherever these objects lie in the file. Read in file order instead, the
// values of a name would come back in another order after each save whenever the
// Header Extension precedes the Extended Content Description.
struct ReadAttributes
{
  std::vector<ByteVector> byKind[3];  // by Attribute::RecordKind

  // Hands the payloads to the tag, which parses their records when they are first
  // needed.
  void addTo(Tag *tag);
};

// What the objects read into and render from.
struct ObjectContext
{
  Tag *tag;
  Properties *properties;
  // Where attribute objects put what they read; null: straight into the tag.
  ReadAttributes *attributes = nullptr;
};

class BaseObject
{
public:
  virtual ~BaseObject();

  virtual ByteVector guid() const = 0;

  // Reads the object from its payload. Returns false only when the payload is so
  // malformed that the file must be treated as invalid.
  virtual bool parse(const ByteVector &payload, const ObjectContext &context);

  // The whole object: GUID, size and payload.
  virtual ByteVector render(const ObjectContext &context);

protected:
  // The payload as read, or as built by a subclass before it calls render().
  ByteVector data;
};

// Where an object lies: directly in the Header Object, or in the Header Extension.
enum class ObjectLevel { Header, HeaderExtension };

// Creates the object for a GUID that is interpreted at that level, or an object that
// keeps its payload unchanged for any other GUID.
std::unique_ptr<BaseObject> createObject(const ByteVector &guid, ObjectLevel level);

// An object the header does not interpret: written back byte for byte.
class UnknownObject : public BaseObject
{
public:
  explicit UnknownObject(const ByteVector &guid);
  ByteVector guid() const override;

private:
  ByteVector objectGuid;
};

} // namespace ASF
} // namespace Mireth

#endif

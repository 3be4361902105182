/*
 * Splits the extension data into child objects and rebuilds the payload from them. parse() cuts
 * each child's bytes out, lets createObject() choose its class and hands it to append(), which
 * keeps the children in order and remembers the two metadata objects. render() goes the other way
 * and puts the fixed fields in front. Children that are not interpreted take the same path, so
 * they are written back too.
 */
#include "mireth/asf/asfheaderextensionobject_p.h"

#include "mireth/asf/asfattributeobjects_p.h"
#include "mireth/asf/asfutils_p.h"

using namespace Mireth;

namespace {

// Reserved GUID (16), reserved field (2), extension data size (4).
constexpr unsigned extensionHeaderSize = 22;

} // namespace

ASF::HeaderExtensionObject::HeaderExtensionObject() = default;

ASF::HeaderExtensionObject::~HeaderExtensionObject() = default;

ByteVector ASF::HeaderExtensionObject::guid() const
{
  return Guid::headerExtensionObject;
}

void ASF::HeaderExtensionObject::append(std::unique_ptr<BaseObject> object)
{
  // The pointers do not own anything, and they must be taken before the move below empties the
  // parameter.
  if(auto metadata = dynamic_cast<MetadataObject *>(object.get()))
    metadataObject = metadata;
  else if(auto library = dynamic_cast<MetadataLibraryObject *>(object.get()))
    metadataLibraryObject = library;
  objects.push_back(std::move(object));
}

bool ASF::HeaderExtensionObject::parse(const ByteVector &payload, const ObjectContext &context)
{
  if(payload.size() < extensionHeaderSize)
    return true;
  const unsigned long long dataSize = payload.toUInt(18, false);
  // The subtraction cannot wrap, since the payload holds at least 22 bytes here.
  if(dataSize > payload.size() - extensionHeaderSize)
    return false;

  // Each object continues at the start of the previous one plus its declared size,
  // whatever the previous object's parser used of it.
  const unsigned long long end = extensionHeaderSize + dataSize;
  unsigned long long position = extensionHeaderSize;
  while(position < end) {
    if(end - position < 24)
      return false;
    const unsigned at = static_cast<unsigned>(position);
    const ByteVector objectGuid = payload.mid(at, 16);
    const auto size = static_cast<unsigned long long>(payload.toLongLong(at + 16, false));
    // A size of 0 would keep the loop at the same position for ever. With 46 bytes of extension
    // data, end is 68, so an object at 22 may declare at most 46.
    if(size < 24 || size > end - position)
      return false;
    std::unique_ptr<BaseObject> object = createObject(objectGuid, ObjectLevel::HeaderExtension);
    if(!object->parse(payload.mid(at + 24, static_cast<unsigned>(size - 24)), context))
      return false;
    append(std::move(object));
    position += size;
  }
  return true;
}

ByteVector ASF::HeaderExtensionObject::render(const ObjectContext &context)
{
  ByteVector extensionData;
  for(const auto &object : objects)
    extensionData.append(object->render(context));
  // parse() leaves data empty in this class, so the payload is built afresh here before the base
  // class adds GUID and size.
  data = Guid::headerExtensionReserved;
  data.append(ByteVector::fromShort(6, false));
  data.append(ByteVector::fromUInt(extensionData.size(), false));
  data.append(extensionData);
  return BaseObject::render(context);
}

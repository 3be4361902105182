/*
 * Supplies the default behaviour of header objects and picks the class for each GUID. An object
 * without special handling keeps its payload from parse() and gives it back in render(), so saving
 * preserves it.
 */
#include "mireth/asf/asfobject_p.h"

#include "mireth/asf/asfattributeobjects_p.h"
#include "mireth/asf/asfheaderextensionobject_p.h"
#include "mireth/asf/asfpropertyobjects_p.h"
#include "mireth/asf/asfutils_p.h"

using namespace Mireth;

ASF::BaseObject::~BaseObject() = default;

bool ASF::BaseObject::parse(const ByteVector &payload, const ObjectContext &)
{
  data = payload;
  return true;
}

ByteVector ASF::BaseObject::render(const ObjectContext &)
{
  ByteVector object = guid();
  // The stored size includes the 16-byte GUID and the 8-byte size itself: a 10-byte payload is
  // written with size 34.
  object.append(ByteVector::fromLongLong(static_cast<long long>(data.size()) + 24, false));
  object.append(data);
  return object;
}

ASF::UnknownObject::UnknownObject(const ByteVector &guid) : objectGuid(guid)
{
}

ByteVector ASF::UnknownObject::guid() const
{
  return objectGuid;
}

std::unique_ptr<ASF::BaseObject> ASF::createObject(const ByteVector &guid, ObjectLevel level)
{
  // The level matters as much as the GUID: a Metadata object directly in the header becomes an
  // UnknownObject. FilePrivate::append() casts by GUID alone, so the classes chosen here for the
  // header level must match its casts.
  if(level == ObjectLevel::Header) {
    if(isGuid(guid, Guid::filePropertiesObject))
      return std::make_unique<FilePropertiesObject>();
    if(isGuid(guid, Guid::streamPropertiesObject))
      return std::make_unique<StreamPropertiesObject>();
    if(isGuid(guid, Guid::codecListObject))
      return std::make_unique<CodecListObject>();
    if(isGuid(guid, Guid::contentDescriptionObject))
      return std::make_unique<ContentDescriptionObject>();
    if(isGuid(guid, Guid::extendedContentDescriptionObject))
      return std::make_unique<ExtendedContentDescriptionObject>();
    if(isGuid(guid, Guid::headerExtensionObject))
      return std::make_unique<HeaderExtensionObject>();
  }
  else {
    if(isGuid(guid, Guid::metadataObject))
      return std::make_unique<MetadataObject>();
    if(isGuid(guid, Guid::metadataLibraryObject))
      return std::make_unique<MetadataLibraryObject>();
  }
  return std::make_unique<UnknownObject>(guid);
}

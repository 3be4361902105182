#include "mireth/asf/asffile.h"

#include "mireth/asf/asfattributeobjects_p.h"
#include "mireth/asf/asfheaderextensionobject_p.h"
#include "mireth/asf/asfobject_p.h"
#include "mireth/asf/asfpropertyobjects_p.h"
#include "mireth/asf/asfutils_p.h"
#include "mireth/framework/blockreader_p.h"
#include "mireth/framework/iostream.h"
#include "mireth/framework/tagutils.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace Mireth;

namespace {

// Header Object: GUID (16), size (64-bit, the whole Header Object), number of objects
// (32-bit), two reserved bytes (1 and 2); then the objects.
constexpr long headerFieldsSize = 30;
constexpr long objectHeaderSize = 24;

// What the first read takes of the objects: whole headers of tagged files mostly.
constexpr long firstBlockSize = 64 * 1024;

// Attribute values of this size and more cannot be stored in the Extended Content
// Description and Metadata objects.
constexpr unsigned long long smallValueLimit = 65536;

} // namespace

class ASF::File::FilePrivate
{
public:
  // Size of the Header Object as last read or written.
  long headerSize = 0;
  // False when the objects do not fill the header exactly: replacing the header could
  // then lose objects or media data, so save() refuses.
  bool headerReplaceable = true;

  std::unique_ptr<ASF::Tag> tag;
  std::unique_ptr<ASF::Properties> properties;

  std::vector<std::unique_ptr<BaseObject>> objects;
  ContentDescriptionObject *contentDescriptionObject = nullptr;
  ExtendedContentDescriptionObject *extendedContentDescriptionObject = nullptr;
  HeaderExtensionObject *headerExtensionObject = nullptr;

  ObjectContext context() const { return { tag.get(), properties.get() }; }

  // Adds an object of the Header Object. At this level createObject() gives the
  // classes of these GUIDs, so the GUID tells the class.
  void append(std::unique_ptr<BaseObject> object)
  {
    BaseObject *p = object.get();
    const ByteVector guid = p->guid();
    if(isGuid(guid, Guid::contentDescriptionObject))
      contentDescriptionObject = static_cast<ContentDescriptionObject *>(p);
    else if(isGuid(guid, Guid::extendedContentDescriptionObject))
      extendedContentDescriptionObject = static_cast<ExtendedContentDescriptionObject *>(p);
    else if(isGuid(guid, Guid::headerExtensionObject))
      headerExtensionObject = static_cast<HeaderExtensionObject *>(p);
    objects.push_back(std::move(object));
  }
};

ASF::File::File(const char *fileName, bool, AudioProperties::ReadStyle) :
  Mireth::File(fileName),
  d(new FilePrivate())
{
  if(isOpen())
    read();
}

ASF::File::File(IOStream *stream, bool, AudioProperties::ReadStyle) :
  Mireth::File(stream),
  d(new FilePrivate())
{
  if(isOpen())
    read();
}

ASF::File::~File()
{
  delete d;
}

ASF::Tag *ASF::File::tag() const
{
  return d->tag.get();
}

ASF::Properties *ASF::File::audioProperties() const
{
  return d->properties.get();
}

PropertyMap ASF::File::properties() const
{
  return d->tag ? d->tag->properties() : PropertyMap();
}

PropertyMap ASF::File::setProperties(const PropertyMap &properties)
{
  return d->tag ? d->tag->setProperties(properties) : properties;
}

void ASF::File::removeUnsupportedProperties(const StringList &properties)
{
  if(d->tag)
    d->tag->removeUnsupportedProperties(properties);
}

bool ASF::File::isSupported(IOStream *stream)
{
  return Utils::readHeader(stream, 16, false, nullptr) == Guid::header;
}

void ASF::File::read()
{
  if(!isValid())
    return;

  // The header's GUID, size and object count, and then as much of its objects as the
  // first block holds; an object that reaches past the block is read on its own.
  seek(0);
  const ByteVector fields = readBlock(headerFieldsSize);
  if(fields.size() < 16 || std::memcmp(fields.data(), Guid::header.data(), 16) != 0) {
    setValid(false);
    return;
  }

  d->tag = std::make_unique<ASF::Tag>();
  d->properties = std::make_unique<ASF::Properties>();

  if(fields.size() < 28) {
    setValid(false);
    return;
  }

  // The header must lie inside the file; its objects must follow one another inside
  // it, each at least as large as its own 24-byte GUID and size.
  const auto declaredSize = static_cast<unsigned long long>(fields.toLongLong(16, false));
  const long fileLength = length();
  if(declaredSize < static_cast<unsigned long long>(headerFieldsSize) ||
     declaredSize > static_cast<unsigned long long>(fileLength)) {
    setValid(false);
    return;
  }
  d->headerSize = static_cast<long>(declaredSize);

  const unsigned count = fields.toUInt(24, false);
  if(count == 0) {
    setValid(false);
    return;
  }

  const long blockStart = headerFieldsSize;
  const ByteVector block = readBlock(static_cast<unsigned long>(
    std::min(d->headerSize - blockStart, firstBlockSize)));
  // Reads outside the block read just the bytes asked.
  BlockReader reader(*this, block, blockStart, 0, 0);

  bool sawFileProperties = false;
  bool sawStreamProperties = false;
  // The attributes go into the tag on every way out, also when the header turns out
  // to be damaged further on.
  struct AttributesToTag
  {
    ASF::Tag *tag;
    ReadAttributes attributes;
    ~AttributesToTag() { attributes.addTo(tag); }
  } pending{d->tag.get(), {}};
  ObjectContext context = d->context();
  context.attributes = &pending.attributes;

  // Headers mostly hold a handful of objects.
  d->objects.reserve(std::min(count, 16u));

  long position = headerFieldsSize;
  for(unsigned i = 0; i < count; ++i) {
    if(d->headerSize - position < objectHeaderSize) {
      setValid(false);
      return;
    }
    const ByteVector objectHeader = reader.bytesAt(position, objectHeaderSize);
    if(objectHeader.size() < objectHeaderSize) {
      setValid(false);
      return;
    }
    const auto size = static_cast<unsigned long long>(objectHeader.toLongLong(16, false));
    if(size < static_cast<unsigned long long>(objectHeaderSize) ||
       size > static_cast<unsigned long long>(d->headerSize - position)) {
      setValid(false);
      return;
    }
    const unsigned long payloadSize = static_cast<unsigned long>(size) - objectHeaderSize;
    const ByteVector payload = reader.bytesAt(position + objectHeaderSize, payloadSize);
    if(payload.size() != payloadSize) {
      setValid(false);
      return;
    }

    const ByteVector guid = objectHeader.mid(0, 16);
    std::unique_ptr<BaseObject> object = createObject(guid, ObjectLevel::Header);
    if(isGuid(guid, Guid::filePropertiesObject))
      sawFileProperties = true;
    else if(isGuid(guid, Guid::streamPropertiesObject))
      sawStreamProperties = true;
    else if(isGuid(guid, Guid::contentEncryptionObject) ||
            isGuid(guid, Guid::extendedContentEncryptionObject) ||
            isGuid(guid, Guid::advancedContentEncryptionObject))
      d->properties->setEncrypted(true);

    const bool parsed = object->parse(payload, context);
    d->append(std::move(object));
    if(!parsed) {
      setValid(false);
      return;
    }
    // The next object starts at this one's start plus its declared size.
    position += static_cast<long>(size);
  }

  if(position != d->headerSize)
    d->headerReplaceable = false;
  if(!sawFileProperties || !sawStreamProperties)
    setValid(false);
}

bool ASF::File::save()
{
  if(readOnly() || !isValid() || !d->headerReplaceable)
    return false;

  if(!d->contentDescriptionObject)
    d->append(std::make_unique<ContentDescriptionObject>());
  if(!d->extendedContentDescriptionObject)
    d->append(std::make_unique<ExtendedContentDescriptionObject>());
  if(!d->headerExtensionObject)
    d->append(std::make_unique<HeaderExtensionObject>());
  HeaderExtensionObject *extension = d->headerExtensionObject;
  if(!extension->metadataObject)
    extension->append(std::make_unique<MetadataObject>());
  if(!extension->metadataLibraryObject)
    extension->append(std::make_unique<MetadataLibraryObject>());

  ExtendedContentDescriptionObject *extended = d->extendedContentDescriptionObject;
  MetadataObject *metadata = extension->metadataObject;
  MetadataLibraryObject *library = extension->metadataLibraryObject;
  extended->attributeData.clear();
  metadata->attributeData.clear();
  library->attributeData.clear();

  // A name's first small value without stream and language goes to the Extended
  // Content Description, its first small value bound to a stream to the Metadata
  // object, every other value to the Metadata Library. A record that cannot be
  // written (a name or value too long for its length field) is left out.
  for(const auto &entry : d->tag->attributeListMap()) {
    bool inExtended = false;
    bool inMetadata = false;
    for(const auto &attribute : entry.second) {
      const bool small = attribute.dataSize() < smallValueLimit &&
                         attribute.type() != Attribute::GuidType;
      if(small && !inExtended && attribute.language() == 0 && attribute.stream() == 0) {
        extended->addAttribute(entry.first, attribute);
        inExtended = true;
      }
      else if(small && !inMetadata && attribute.language() == 0 && attribute.stream() != 0) {
        metadata->addAttribute(entry.first, attribute);
        inMetadata = true;
      }
      else {
        library->addAttribute(entry.first, attribute);
      }
    }
  }

  const ObjectContext context = d->context();
  ByteVector objectData;
  for(const auto &object : d->objects)
    objectData.append(object->render(context));

  ByteVector header = Guid::header;
  header.append(ByteVector::fromLongLong(static_cast<long long>(objectData.size()) +
                                         headerFieldsSize, false));
  header.append(ByteVector::fromUInt(static_cast<unsigned>(d->objects.size()), false));
  header.append('\x01');
  header.append('\x02');
  header.append(objectData);

  clearError();
  insert(header, 0, static_cast<unsigned long>(d->headerSize));
  d->headerSize = static_cast<long>(header.size());
  if(hasError()) {
    // Where the header ends is no longer known for certain: save no more.
    d->headerReplaceable = false;
    return false;
  }
  return true;
}

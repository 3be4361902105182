#ifndef MIRETH_ASF_ASFATTRIBUTEOBJECTS_P_H
#define MIRETH_ASF_ASFATTRIBUTEOBJECTS_P_H

// The header objects that carry the tag: the Content Description object with its five
// fixed texts, and the three objects that hold attribute records.

#include "mireth/asf/asfobject_p.h"
#include "mireth/toolkit/bytevectorlist.h"
#include "mireth/toolkit/string.h"

namespace Mireth {
namespace ASF {

class Attribute;

// Title, author, copyright, description and rating: five 16-bit byte lengths, then the
// five UTF-16LE texts.
class ContentDescriptionObject : public BaseObject
{
public:
  ByteVector guid() const override;
  bool parse(const ByteVector &payload, const ObjectContext &context) override;
  ByteVector render(const ObjectContext &context) override;
};

// A 16-bit record count followed by attribute records of one form. Reading adds the
// records to the tag; writing writes the records in attributeData, which the file
// fills before it renders the header.
class AttributeObject : public BaseObject
{
public:
  // Records beyond this count cannot be counted by the 16-bit count field.
  static constexpr unsigned maxRecords = 0xFFFF;

  explicit AttributeObject(int kind);

  bool parse(const ByteVector &payload, const ObjectContext &context) override;
  ByteVector render(const ObjectContext &context) override;

  // Renders the attribute in this object's form and adds the record. Returns false
  // (and adds nothing) when the record cannot be written in this form or the object
  // already holds maxRecords records.
  bool addAttribute(const String &name, const Attribute &attribute);

  ByteVectorList attributeData;

private:
  int kind;
};

class ExtendedContentDescriptionObject : public AttributeObject
{
public:
  ExtendedContentDescriptionObject();
  ByteVector guid() const override;
};

class MetadataObject : public AttributeObject
{
public:
  MetadataObject();
  ByteVector guid() const override;
};

class MetadataLibraryObject : public AttributeObject
{
public:
  MetadataLibraryObject();
  ByteVector guid() const override;
};

} // namespace ASF
} // namespace Mireth

#endif

#ifndef MIRETH_ASF_ASFHEADEREXTENSIONOBJECT_P_H
#define MIRETH_ASF_ASFHEADEREXTENSIONOBJECT_P_H

#include "mireth/asf/asfobject_p.h"

#include <memory>
#include <vector>

namespace Mireth {
namespace ASF {

class MetadataLibraryObject;
class MetadataObject;

// The Header Extension object: a reserved GUID (16), a reserved 16-bit field (6), the
// 32-bit size of the extension data, then the extension data, a list of objects laid
// out like the header's own. It holds the Metadata and Metadata Library objects.
class HeaderExtensionObject : public BaseObject
{
public:
  HeaderExtensionObject();
  ~HeaderExtensionObject() override;

  ByteVector guid() const override;
  // False when the extension data does not fit in the payload or is not a complete
  // sequence of objects of at least 24 bytes each.
  bool parse(const ByteVector &payload, const ObjectContext &context) override;
  ByteVector render(const ObjectContext &context) override;

  // Appends the object and takes it over.
  void append(std::unique_ptr<BaseObject> object);

  // The objects in file order, new ones appended.
  std::vector<std::unique_ptr<BaseObject>> objects;
  // The last Metadata and Metadata Library objects among them; null when absent.
  MetadataObject *metadataObject = nullptr;
  MetadataLibraryObject *metadataLibraryObject = nullptr;
};

} // namespace ASF
} // namespace Mireth

#endif

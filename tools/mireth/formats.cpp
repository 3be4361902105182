#include "formats.h"

#include "mireth/mireth.h"

using namespace Mireth;

std::string formatName(File *file)
{
  (void)file;
  return "unknown";
}

bool stripTags(File *file)
{
  // Formats without a strip operation of their own: remove every property the file
  // can store, then save.
  const PropertyMap properties = file->properties();
  file->removeUnsupportedProperties(properties.unsupportedData());
  file->setProperties(PropertyMap());
  return file->save();
}

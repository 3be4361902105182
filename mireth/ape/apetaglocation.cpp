/*
 * Finds the APE tag at a file's end. findTag() has the tag read from its footer, then lets
 * tagLocation() turn the footer's size into a start offset, and drops the tag when that fails. The
 * caller owns the tag it gets.
 */
#include "mireth/ape/apetaglocation_p.h"

#include "mireth/ape/apefooter.h"
#include "mireth/ape/apetag_p.h"
#include "mireth/framework/tagutils.h"

namespace Mireth {
namespace APE {

long tagLocation(long footerLocation, const Footer &footer, long dataStart)
{
  const long footerSize = Footer::size();
  if(footerLocation < 0 || footer.tagSize() < Footer::size())
    return -1;
  // A footer at 1000 with a complete size of 232 gives 1000 + 32 - 232 = 800.
  const long location = footerLocation + footerSize - footer.completeTagSize();
  if(location < 0 || location < dataStart)
    return -1;
  return location;
}

Tag *findTag(File *file, long id3v1Location, long dataStart, long &location, long &size,
             bool deferValues)
{
  location = -1;
  size = 0;

  const long footerLocation = Utils::findAPE(file, id3v1Location);
  if(footerLocation < 0)
    return nullptr;

  Tag *tag = deferValues ? TagAccess::readDeferringValues(file, footerLocation)
                         : new Tag(file, footerLocation);
  const long start = tagLocation(footerLocation, *tag->footer(), dataStart);
  if(start < 0) {
    delete tag;
    return nullptr;
  }
  location = start;
  size = tag->footer()->completeTagSize();
  return tag;
}

} // namespace APE
} // namespace Mireth

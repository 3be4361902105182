#ifndef MIRETH_ID3_V2_FRAMES_TEXTIDENTIFICATIONFRAME_P_H
#define MIRETH_ID3_V2_FRAMES_TEXTIDENTIFICATIONFRAME_P_H

// The property forms of the text frames, added straight into a tag's property map so
// that reading a tag's properties builds no map per frame.

#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/propertymap.h"
#include "mireth/toolkit/stringlist.h"

namespace Mireth {
namespace ID3v2 {
class TextIdentificationFrame;

// What the library itself may do with a text frame beyond its public interface.
struct TextIdentificationFrameAccess
{
  // The frame's values, without the copy that fieldList() returns: the properties of a
  // tag are read from those of every text frame.
  static const StringList &fieldList(const TextIdentificationFrame &frame);
};

namespace TextFrameProperties {

// Adds what TextIdentificationFrame::asProperties() gives for a text frame with that ID
// and those values to target, as PropertyMap::merge() would.
void add(const ByteVector &frameID, const StringList &fields, PropertyMap &target);

// Adds what UserTextIdentificationFrame::asProperties() gives for a TXXX frame with
// those fields (the description, then the values) to target, as PropertyMap::merge()
// would.
void addUserText(const StringList &fields, PropertyMap &target);

} // namespace TextFrameProperties
} // namespace ID3v2
} // namespace Mireth

#endif

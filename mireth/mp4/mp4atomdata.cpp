#include "mireth/mp4/mp4atomdata_p.h"

using namespace Mireth;

ByteVector MP4::renderAtom(const ByteVector &name, const ByteVector &payload)
{
  return ByteVector::fromUInt(payload.size() + 8, true) + name + payload;
}

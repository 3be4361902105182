#ifndef MIRETH_ASF_ASFPROPERTYOBJECTS_P_H
#define MIRETH_ASF_ASFPROPERTYOBJECTS_P_H

// The header objects that fill the audio properties. They keep their payload and
// write it back unchanged.

#include "mireth/asf/asfobject_p.h"

namespace Mireth {
namespace ASF {

// Play duration and preroll: the length.
class FilePropertiesObject : public BaseObject
{
public:
  ByteVector guid() const override;
  bool parse(const ByteVector &payload, const ObjectContext &context) override;
};

// The stream's format tag, channels, sample rate, byte rate and sample width.
class StreamPropertiesObject : public BaseObject
{
public:
  ByteVector guid() const override;
  bool parse(const ByteVector &payload, const ObjectContext &context) override;
};

// Names and descriptions of the codecs; the first audio entry names the codec.
class CodecListObject : public BaseObject
{
public:
  ByteVector guid() const override;
  bool parse(const ByteVector &payload, const ObjectContext &context) override;
};

} // namespace ASF
} // namespace Mireth

#endif

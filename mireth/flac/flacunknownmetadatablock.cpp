/*
 * Carries a metadata block without interpreting its body: the type code and bytes are held as
 * given, and render() hands the same bytes back, so the block can be written again unchanged
 * unless a setter replaced them.
 */
#include "mireth/flac/flacunknownmetadatablock.h"

namespace Mireth {
namespace FLAC {

class UnknownMetadataBlock::UnknownMetadataBlockPrivate
{
public:
  int code = 0;
  ByteVector data;
};

UnknownMetadataBlock::UnknownMetadataBlock(int code, const ByteVector &data) :
  d(new UnknownMetadataBlockPrivate)
{
  d->code = code;
  d->data = data;
}

UnknownMetadataBlock::~UnknownMetadataBlock()
{
  delete d;
}

int UnknownMetadataBlock::code() const
{
  return d->code;
}

void UnknownMetadataBlock::setCode(int code)
{
  d->code = code;
}

ByteVector UnknownMetadataBlock::data() const
{
  return d->data;
}

void UnknownMetadataBlock::setData(const ByteVector &data)
{
  d->data = data;
}

ByteVector UnknownMetadataBlock::render() const
{
  return d->data;
}

} // namespace FLAC
} // namespace Mireth

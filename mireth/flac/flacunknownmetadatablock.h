#ifndef MIRETH_FLAC_FLACUNKNOWNMETADATABLOCK_H
#define MIRETH_FLAC_FLACUNKNOWNMETADATABLOCK_H

// A metadata block kept as raw bytes with its type code, so that blocks the library
// does not interpret survive a save byte for byte.

#include "mireth/flac/flacmetadatablock.h"

namespace Mireth {
namespace FLAC {

class MIRETH_EXPORT UnknownMetadataBlock : public MetadataBlock
{
public:
  UnknownMetadataBlock(int code, const ByteVector &data);
  ~UnknownMetadataBlock() override;

  int code() const override;
  void setCode(int code);

  ByteVector data() const;
  void setData(const ByteVector &data);

  // The data, unchanged.
  ByteVector render() const override;

private:
  class UnknownMetadataBlockPrivate;
  UnknownMetadataBlockPrivate *d;
};

} // namespace FLAC
} // namespace Mireth

#endif

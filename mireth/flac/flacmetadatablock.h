#ifndef MIRETH_FLAC_FLACMETADATABLOCK_H
#define MIRETH_FLAC_FLACMETADATABLOCK_H

// A FLAC metadata block: the body that follows the 4-byte block header (last-block flag,
// type, 24-bit length) in the metadata chain of a FLAC stream. Type codes: 0 STREAMINFO,
// 1 PADDING, 2 APPLICATION, 3 SEEKTABLE, 4 VORBIS_COMMENT, 5 CUESHEET, 6 PICTURE.

#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/mirethglobal.h"

namespace Mireth {
namespace FLAC {

class MIRETH_EXPORT MetadataBlock
{
public:
  virtual ~MetadataBlock();

  // The block type code.
  virtual int code() const = 0;

  // The block body, without the 4-byte block header.
  virtual ByteVector render() const = 0;

  MetadataBlock(const MetadataBlock &) = delete;
  MetadataBlock &operator=(const MetadataBlock &) = delete;

protected:
  MetadataBlock();
};

} // namespace FLAC
} // namespace Mireth

#endif

#include "mireth/flac/flacmetadatablock.h"

namespace Mireth {
namespace FLAC {

MetadataBlock::MetadataBlock() = default;

MetadataBlock::~MetadataBlock() = default;

} // namespace FLAC
} // namespace Mireth

#ifndef MIRETH_FLAC_FLACPICTURE_P_H
#define MIRETH_FLAC_FLACPICTURE_P_H

#include "mireth/flac/flacpicture.h"

namespace Mireth {
namespace FLAC {

// What the library itself may do with a picture beyond its public interface.
struct PictureAccess
{
  // The block body as render() gives it up to the picture data, which follows it: a
  // Xiph comment encodes a picture of some megabytes from the two without joining them.
  static ByteVector header(const Picture &picture) { return picture.renderHeader(); }
};

} // namespace FLAC
} // namespace Mireth

#endif

#ifndef MIRETH_MP4_MP4COVERART_H
#define MIRETH_MP4_MP4COVERART_H

#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/list.h"
#include "mireth/toolkit/mirethglobal.h"

namespace Mireth {
namespace MP4 {

// One embedded picture of the "covr" item: the image bytes and the type indicator of the
// "data" atom that carries them. Copies share one record; nothing changes it after
// construction.
class MIRETH_EXPORT CoverArt
{
public:
  // The type indicators of the image "data" atoms. Other 32-bit codes are kept as read
  // (the tag also accepts code 0, "implicit", for a picture).
  enum Format : unsigned int {
    GIF = 12,
    JPEG = 13,
    PNG = 14,
    BMP = 27,
    Unknown = 255
  };

  CoverArt(Format format, const ByteVector &data);
  CoverArt(const CoverArt &other);
  CoverArt &operator=(const CoverArt &other);
  ~CoverArt();

  void swap(CoverArt &other);

  Format format() const;
  ByteVector data() const;

private:
  class CoverArtPrivate;
  CoverArtPrivate *d;
};

typedef List<CoverArt> CoverArtList;

} // namespace MP4
} // namespace Mireth

#endif

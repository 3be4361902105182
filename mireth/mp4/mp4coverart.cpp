/*
 * Keeps a picture's format and bytes in a reference-counted record, so that copying a cover copies
 * a pointer and the last handle deletes the record.
 */
#include "mireth/mp4/mp4coverart.h"

#include "mireth/toolkit/refcounter.h"

#include <utility>

using namespace Mireth;

class MP4::CoverArt::CoverArtPrivate : public RefCounter
{
public:
  CoverArtPrivate(Format f, const ByteVector &bytes) : format(f), data(bytes) {}

  Format format;
  ByteVector data;
};

MP4::CoverArt::CoverArt(Format format, const ByteVector &data) :
  d(new CoverArtPrivate(format, data))
{
}

MP4::CoverArt::CoverArt(const CoverArt &other) : d(other.d)
{
  d->ref();
}

MP4::CoverArt &MP4::CoverArt::operator=(const CoverArt &other)
{
  // The temporary takes its reference before the old record is released, so self-assignment cannot
  // delete the record.
  CoverArt(other).swap(*this);
  return *this;
}

MP4::CoverArt::~CoverArt()
{
  if(d->deref())
    delete d;
}

void MP4::CoverArt::swap(CoverArt &other)
{
  std::swap(d, other.d);
}

MP4::CoverArt::Format MP4::CoverArt::format() const
{
  return d->format;
}

ByteVector MP4::CoverArt::data() const
{
  return d->data;
}

/*
 * Decodes the size of an extended header and keeps it in a private object, which copying
 * duplicates so that no two headers share one.
 */
#include "mireth/id3/v2/id3v2extendedheader.h"

#include "mireth/id3/v2/id3v2synchdata.h"
#include "mireth/toolkit/smallblocks.h"

namespace Mireth {
namespace ID3v2 {

class ExtendedHeader::ExtendedHeaderPrivate
{
public:
  MIRETH_SMALL_BLOCKS

  unsigned size = 0;
};

ExtendedHeader::ExtendedHeader() :
  d(std::make_unique<ExtendedHeaderPrivate>())
{
}

ExtendedHeader::ExtendedHeader(const ExtendedHeader &other) :
  d(std::make_unique<ExtendedHeaderPrivate>(*other.d))
{
}

ExtendedHeader &ExtendedHeader::operator=(const ExtendedHeader &other)
{
  if(this != &other)
    *d = *other.d;
  return *this;
}

ExtendedHeader::~ExtendedHeader() = default;

unsigned ExtendedHeader::size() const
{
  return d->size;
}

void ExtendedHeader::setData(const ByteVector &data)
{
  parse(data);
}

void ExtendedHeader::parse(const ByteVector &data)
{
  // Each byte carries seven bits, high byte first: 00 00 02 01 gives 2 * 128 + 1 = 257.
  d->size = SynchData::toUInt(data.mid(0, 4));
}

} // namespace ID3v2
} // namespace Mireth

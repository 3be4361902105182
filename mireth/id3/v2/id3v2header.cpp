/*
 * Parses and renders the 10-byte header of an ID3v2 tag. The data constructor and setData() share
 * parse(), which either takes over all fields or, on short data or a bad size field, leaves
 * version and flags alone. Although render() is const, it clears three flags in the shared private
 * data, which also changes what completeTagSize() returns afterwards.
 */
#include "mireth/id3/v2/id3v2header.h"

#include "mireth/id3/v2/id3v2synchdata.h"
#include "mireth/toolkit/smallblocks.h"

#include <climits>

namespace Mireth {
namespace ID3v2 {

class Header::HeaderPrivate
{
public:
  MIRETH_SMALL_BLOCKS

  unsigned majorVersion = 4;
  unsigned revisionNumber = 0;
  bool unsynchronisation = false;
  bool extendedHeader = false;
  bool experimentalIndicator = false;
  bool footerPresent = false;
  unsigned tagSize = 0;
};

Header::Header() :
  d(std::make_unique<HeaderPrivate>())
{
}

Header::Header(const ByteVector &data) :
  d(std::make_unique<HeaderPrivate>())
{
  parse(data);
}

Header::Header(const Header &other) :
  d(std::make_unique<HeaderPrivate>(*other.d))
{
}

Header &Header::operator=(const Header &other)
{
  if(this != &other)
    *d = *other.d;
  return *this;
}

Header::~Header() = default;

unsigned Header::size()
{
  return 10;
}

ByteVector Header::fileIdentifier()
{
  // Made once: every tag search compares with it, and copies share its bytes.
  static const ByteVector identifier("ID3");
  return identifier;
}

unsigned Header::majorVersion() const
{
  return d->majorVersion;
}

void Header::setMajorVersion(unsigned version)
{
  d->majorVersion = version;
}

unsigned Header::revisionNumber() const
{
  return d->revisionNumber;
}

bool Header::unsynchronisation() const
{
  return d->unsynchronisation;
}

bool Header::extendedHeader() const
{
  return d->extendedHeader;
}

bool Header::experimentalIndicator() const
{
  return d->experimentalIndicator;
}

bool Header::footerPresent() const
{
  return d->footerPresent;
}

unsigned Header::tagSize() const
{
  return d->tagSize;
}

void Header::setTagSize(unsigned size)
{
  d->tagSize = size;
}

unsigned Header::completeTagSize() const
{
  // The header's 10 bytes, plus 10 for a footer. A tag size of 1000 with a footer gives 1020, and
  // 1010 once render() has cleared the footer flag.
  const unsigned extra = d->footerPresent ? 20 : 10;
  // A size set by a caller can be anything; saturate rather than wrap around.
  if(d->tagSize > UINT_MAX - extra)
    return UINT_MAX;
  return d->tagSize + extra;
}

void Header::setData(const ByteVector &data)
{
  parse(data);
}

ByteVector Header::render() const
{
  d->unsynchronisation = false;
  d->extendedHeader = false;
  d->footerPresent = false;

  ByteVector data = fileIdentifier();
  data.append(static_cast<char>(d->majorVersion));
  // The revision is written as 0, whatever revisionNumber() returns.
  data.append(char(0));
  data.append(static_cast<char>(d->experimentalIndicator ? 0x20 : 0));
  // Seven bits go into each byte: 1000 = 7 * 128 + 104 is written as 00 00 07 68. The field holds
  // 28 bits, so larger tag sizes do not fit.
  data.append(SynchData::fromUInt(d->tagSize));
  return data;
}

void Header::parse(const ByteVector &data)
{
  if(data.size() < size())
    return;

  const ByteVector sizeData = data.mid(6, 4);
  // This check runs before any version or flag is assigned, so a rejected header cannot leave a
  // mix of old and new values.
  for(char byte : sizeData) {
    // The cast matters where char is signed: a byte of 0x80 would be negative there and pass as
    // valid.
    if(static_cast<unsigned char>(byte) >= 0x80) {
      d->tagSize = 0;
      return;
    }
  }

  // Going through unsigned char keeps a byte such as 0xFF at 255 instead of sign-extending it to a
  // huge version.
  d->majorVersion = static_cast<unsigned char>(data[3]);
  d->revisionNumber = static_cast<unsigned char>(data[4]);

  const unsigned char flags = static_cast<unsigned char>(data[5]);
  d->unsynchronisation = flags & 0x80;
  d->extendedHeader = flags & 0x40;
  d->experimentalIndicator = flags & 0x20;
  d->footerPresent = flags & 0x10;

  // Size bytes 00 00 02 01 give 2 * 128 + 1 = 257.
  d->tagSize = SynchData::toUInt(sizeData);
}

} // namespace ID3v2
} // namespace Mireth

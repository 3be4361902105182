/*
 * Converts between the 32-byte block at either end of an APE tag and the fields it carries.
 * setData() loads the fields from bytes, the setters change them, and render() builds the block
 * for either end. Item count and tag size are written out as they stand, so the caller must set
 * both before rendering.
 */
#include "mireth/ape/apefooter.h"

namespace Mireth {
namespace APE {

namespace {

constexpr unsigned blockSize = 32;
constexpr unsigned renderedVersion = 2000;

constexpr unsigned headerPresentFlag = 1u << 31;
constexpr unsigned footerAbsentFlag = 1u << 30;
constexpr unsigned isHeaderFlag = 1u << 29;

} // namespace

class Footer::FooterPrivate
{
public:
  unsigned version = 0;
  bool footerPresent = true;
  bool headerPresent = false;
  bool isHeader = false;
  unsigned itemCount = 0;
  unsigned tagSize = 0;
};

Footer::Footer() :
  d(std::make_unique<FooterPrivate>())
{
}

Footer::Footer(const ByteVector &data) :
  Footer()
{
  setData(data);
}

Footer::~Footer() = default;

unsigned Footer::size()
{
  return blockSize;
}

ByteVector Footer::fileIdentifier()
{
  return ByteVector("APETAGEX");
}

unsigned Footer::version() const
{
  return d->version;
}

bool Footer::headerPresent() const
{
  return d->headerPresent;
}

bool Footer::footerPresent() const
{
  return d->footerPresent;
}

bool Footer::isHeader() const
{
  return d->isHeader;
}

void Footer::setHeaderPresent(bool present)
{
  d->headerPresent = present;
}

unsigned Footer::itemCount() const
{
  return d->itemCount;
}

void Footer::setItemCount(unsigned count)
{
  d->itemCount = count;
}

unsigned Footer::tagSize() const
{
  return d->tagSize;
}

void Footer::setTagSize(unsigned size)
{
  d->tagSize = size;
}

long Footer::completeTagSize() const
{
  // The stored size leaves the header out: a tag size of 100 with a header present gives 132.
  return static_cast<long>(d->tagSize) + (d->headerPresent ? blockSize : 0);
}

void Footer::setData(const ByteVector &data)
{
  if(data.size() < blockSize)
    return;

  d->version = data.toUInt(8, false);
  d->tagSize = data.toUInt(12, false);
  d->itemCount = data.toUInt(16, false);

  const unsigned flags = data.toUInt(20, false);
  d->headerPresent = (flags & headerPresentFlag) != 0;
  // This bit has the opposite sense to the other two: flags of 0 mean a footer and no header.
  d->footerPresent = (flags & footerAbsentFlag) == 0;
  d->isHeader = (flags & isHeaderFlag) != 0;
}

ByteVector Footer::renderFooter() const
{
  return render(false);
}

ByteVector Footer::renderHeader() const
{
  return d->headerPresent ? render(true) : ByteVector();
}

ByteVector Footer::render(bool isHeader) const
{
  // The flags are built afresh, so a footer-absent or is-header bit read by setData() is not
  // carried over. With a header present, the footer gets 0x80000000 and the header 0xA0000000.
  unsigned flags = 0;
  if(d->headerPresent)
    flags |= headerPresentFlag;
  if(isHeader)
    flags |= isHeaderFlag;

  ByteVector v = fileIdentifier();
  v.append(ByteVector::fromUInt(renderedVersion, false));
  v.append(ByteVector::fromUInt(d->tagSize, false));
  v.append(ByteVector::fromUInt(d->itemCount, false));
  v.append(ByteVector::fromUInt(flags, false));
  v.append(ByteVector(8, 0));
  return v;
}

} // namespace APE
} // namespace Mireth

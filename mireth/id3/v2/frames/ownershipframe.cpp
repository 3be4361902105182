/*
 * Holds the fields of an OWNE frame and converts them from and to bytes. The price ends at a zero
 * byte, the date has a fixed width and the seller takes whatever is left, so parseFields() has to
 * read them in this order. The encoding byte applies to the seller alone, and price and date are
 * Latin-1 in both directions.
 */
#include "mireth/id3/v2/frames/ownershipframe.h"

#include "mireth/id3/v2/frames/frametext_p.h"
#include "mireth/toolkit/stringlist.h"
#include "mireth/toolkit/smallblocks.h"

namespace Mireth {
namespace ID3v2 {

namespace {

// The date of purchase: YYYYMMDD.
constexpr unsigned dateSize = 8;

} // namespace

// The field values of one frame, created by each constructor before any parsing writes into them.
class OwnershipFrame::OwnershipFramePrivate
{
public:
  MIRETH_SMALL_BLOCKS

  String pricePaid;
  String datePurchased;
  String seller;
  String::Type textEncoding = String::Latin1;
};

OwnershipFrame::OwnershipFrame(String::Type encoding) :
  Frame(ByteVector("OWNE")),
  d(std::make_unique<OwnershipFramePrivate>())
{
  d->textEncoding = encoding;
}

OwnershipFrame::OwnershipFrame(const ByteVector &data) :
  Frame(data),
  d(std::make_unique<OwnershipFramePrivate>())
{
  // This call belongs in the body, after d is made, since parsing stores its results through d.
  setData(data);
}

OwnershipFrame::OwnershipFrame(const ByteVector &data, Header *h) :
  Frame(h),
  d(std::make_unique<OwnershipFramePrivate>())
{
  parseFields(fieldData(data));
}

OwnershipFrame::~OwnershipFrame() = default;

String OwnershipFrame::toString() const
{
  return "pricePaid=" + d->pricePaid + " datePurchased=" + d->datePurchased +
         " seller=" + d->seller;
}

String OwnershipFrame::pricePaid() const
{
  return d->pricePaid;
}

void OwnershipFrame::setPricePaid(const String &pricePaid)
{
  d->pricePaid = pricePaid;
}

String OwnershipFrame::datePurchased() const
{
  return d->datePurchased;
}

void OwnershipFrame::setDatePurchased(const String &datePurchased)
{
  d->datePurchased = datePurchased;
}

String OwnershipFrame::seller() const
{
  return d->seller;
}

void OwnershipFrame::setSeller(const String &seller)
{
  d->seller = seller;
}

String::Type OwnershipFrame::textEncoding() const
{
  return d->textEncoding;
}

void OwnershipFrame::setTextEncoding(String::Type encoding)
{
  d->textEncoding = encoding;
}

void OwnershipFrame::parseFields(const ByteVector &data)
{
  if(data.isEmpty())
    return;

  // The encoding is taken before the length check on the date, so it changes even when date and
  // seller are not read.
  d->textEncoding = static_cast<String::Type>(static_cast<unsigned char>(data[0]));
  int position = 1;
  d->pricePaid = readStringField(data, String::Latin1, &position);

  const unsigned dateOffset = static_cast<unsigned>(position);
  // The date has no terminator, so only its width separates it from the seller. With 00 "USD9.99"
  // 00 the date starts at 9 and the seller at 17. If fewer than eight bytes are left, date and
  // seller keep their earlier values.
  if(data.size() - dateOffset < dateSize)
    return;

  d->datePurchased = String(data.mid(dateOffset, dateSize), String::Latin1);
  d->seller = FrameText::decode(data.mid(dateOffset + dateSize), d->textEncoding);
}

ByteVector OwnershipFrame::renderFields() const
{
  // Only the seller decides the encoding, as the other two texts are written as Latin-1
  // regardless.
  const String::Type encoding = checkTextEncoding(StringList(d->seller), d->textEncoding);

  ByteVector data(1, static_cast<char>(encoding));
  data.append(FrameText::latin1Field(d->pricePaid));
  data.append(d->datePurchased.data(String::Latin1));
  data.append(d->seller.data(encoding));
  return data;
}

} // namespace ID3v2
} // namespace Mireth

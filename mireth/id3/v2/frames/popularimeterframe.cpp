/*
 * Holds the e-mail, rating and play counter of a POPM frame and converts them from and to bytes.
 * parseFields() accepts data that stops after any field, whereas renderFields() writes all three,
 * with the counter in four bytes.
 */
#include "mireth/id3/v2/frames/popularimeterframe.h"

#include "mireth/id3/v2/frames/frametext_p.h"
#include "mireth/toolkit/smallblocks.h"

#include <string>

namespace Mireth {
namespace ID3v2 {

class PopularimeterFrame::PopularimeterFramePrivate
{
public:
  MIRETH_SMALL_BLOCKS

  String email;
  int rating = 0;
  unsigned int counter = 0;
};

PopularimeterFrame::PopularimeterFrame() :
  Frame(ByteVector("POPM")),
  d(std::make_unique<PopularimeterFramePrivate>())
{
}

PopularimeterFrame::PopularimeterFrame(const ByteVector &data) :
  Frame(data),
  d(std::make_unique<PopularimeterFramePrivate>())
{
  setData(data);
}

PopularimeterFrame::PopularimeterFrame(const ByteVector &data, Header *h) :
  Frame(h),
  d(std::make_unique<PopularimeterFramePrivate>())
{
  parseFields(fieldData(data));
}

PopularimeterFrame::~PopularimeterFrame() = default;

String PopularimeterFrame::toString() const
{
  // The counter goes through std::to_string() because it is unsigned and may exceed the range of
  // an int.
  return d->email + " rating=" + String::number(d->rating) +
         " counter=" + String(std::to_string(d->counter));
}

String PopularimeterFrame::email() const
{
  return d->email;
}

void PopularimeterFrame::setEmail(const String &email)
{
  d->email = email;
}

int PopularimeterFrame::rating() const
{
  return d->rating;
}

void PopularimeterFrame::setRating(int rating)
{
  d->rating = rating;
}

unsigned int PopularimeterFrame::counter() const
{
  return d->counter;
}

void PopularimeterFrame::setCounter(unsigned int counter)
{
  d->counter = counter;
}

void PopularimeterFrame::parseFields(const ByteVector &data)
{
  int position = 0;
  d->email = readStringField(data, String::Latin1, &position);
  // Both numbers are reset before the early return, so that parsing shorter data into a used frame
  // leaves no old values behind.
  d->rating = 0;
  d->counter = 0;

  const unsigned offset = static_cast<unsigned>(position);
  if(offset >= data.size())
    return;
  // The cast to unsigned char keeps ratings above 127 from turning negative where char is signed:
  // the byte C4 is read as 196.
  d->rating = static_cast<unsigned char>(data[offset]);
  d->counter = data.toUInt(offset + 1, true);
}

ByteVector PopularimeterFrame::renderFields() const
{
  ByteVector data = FrameText::latin1Field(d->email);
  // setRating() stores any int, and the cut to one byte happens here: 255 is written as FF, but
  // 256 as 00.
  data.append(static_cast<char>(d->rating & 0xFF));
  data.append(ByteVector::fromUInt(d->counter));
  return data;
}

} // namespace ID3v2
} // namespace Mireth

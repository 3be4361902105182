/*
 * Holds a picture's fields in a shared, reference-counted record and converts them to and from the
 * attribute's bytes. Copying only adds a reference, and the setters write to the shared record
 * without detaching it. parse() and render() follow the same layout, with the valid flag between
 * them: parse() sets it only after its last check, and render() gives no bytes without it.
 */
#include "mireth/asf/asfpicture.h"

#include "mireth/asf/asfutils_p.h"
#include "mireth/toolkit/refcounter.h"

#include <utility>

using namespace Mireth;

class ASF::Picture::PicturePrivate : public RefCounter
{
public:
  bool valid = true;
  int type = ASF::Picture::Other;
  String mimeType;
  String description;
  ByteVector picture;
};

ASF::Picture::Picture() : d(new PicturePrivate())
{
}

ASF::Picture::Picture(const Picture &other) : d(other.d)
{
  d->ref();
}

ASF::Picture &ASF::Picture::operator=(const Picture &other)
{
  // The temporary takes its reference before the old record is released, so assigning a picture to
  // itself does not destroy the record.
  Picture(other).swap(*this);
  return *this;
}

ASF::Picture::~Picture()
{
  if(d->deref())
    delete d;
}

ASF::Picture ASF::Picture::fromInvalid()
{
  Picture picture;
  picture.d->valid = false;
  return picture;
}

void ASF::Picture::swap(Picture &other)
{
  std::swap(d, other.d);
}

bool ASF::Picture::isValid() const
{
  return d->valid;
}

ASF::Picture::Type ASF::Picture::type() const
{
  return static_cast<Type>(d->type);
}

void ASF::Picture::setType(const Type &type)
{
  d->type = type;
}

String ASF::Picture::mimeType() const
{
  return d->mimeType;
}

void ASF::Picture::setMimeType(const String &value)
{
  d->mimeType = value;
}

String ASF::Picture::description() const
{
  return d->description;
}

void ASF::Picture::setDescription(const String &value)
{
  d->description = value;
}

ByteVector ASF::Picture::picture() const
{
  return d->picture;
}

void ASF::Picture::setPicture(const ByteVector &picture)
{
  d->picture = picture;
}

unsigned long long ASF::Picture::dataSize() const
{
  // The 9 bytes are the type (1), the data size (4) and two terminators (2 each). A MIME type of 9
  // characters, no description and 100 bytes of data give 9 + 18 + 100 = 127.
  return 9ULL + 2ULL * (static_cast<unsigned long long>(d->mimeType.size()) +
                        d->description.size()) + d->picture.size();
}

ByteVector ASF::Picture::render() const
{
  if(!d->valid)
    return ByteVector();
  ByteVector data(static_cast<char>(d->type & 0xFF));
  data.append(ByteVector::fromUInt(d->picture.size(), false));
  data.append(renderString(d->mimeType));
  data.append(renderString(d->description));
  data.append(d->picture);
  return data;
}

void ASF::Picture::parse(const ByteVector &bytes)
{
  // Cleared first, so that every early return below leaves the picture invalid.
  d->valid = false;
  if(bytes.size() < 9)
    return;
  d->type = static_cast<unsigned char>(bytes[0]);
  const unsigned long long dataLength = bytes.toUInt(1, false);

  // Both texts end in a zero code unit: two zero bytes at an even distance from the
  // start of the text.
  const ByteVector terminator(2, '\0');
  // The step of 2 matters: "A" followed by U+0100 is stored as 41 00 00 01, whose two middle zeros
  // belong to different characters and must not end the text.
  const int mimeEnd = bytes.find(terminator, 5, 2);
  if(mimeEnd < 0)
    return;
  d->mimeType = String(bytes.mid(5, mimeEnd - 5), String::UTF16LE);

  const unsigned descriptionStart = static_cast<unsigned>(mimeEnd) + 2;
  const int descriptionEnd = bytes.find(terminator, descriptionStart, 2);
  if(descriptionEnd < 0)
    return;
  d->description = String(bytes.mid(descriptionStart, descriptionEnd - descriptionStart),
                          String::UTF16LE);

  const unsigned long long pictureStart = static_cast<unsigned long long>(descriptionEnd) + 2;
  // The sum is 64-bit, so a huge declared size cannot wrap round to a match. In the 127-byte
  // example of dataSize(), the MIME type ends at 23, the empty description at 25, and the picture
  // starts at 27: 27 + 100 = 127.
  if(pictureStart + dataLength != bytes.size())
    return;
  d->picture = bytes.mid(static_cast<unsigned>(pictureStart));
  d->valid = true;
}

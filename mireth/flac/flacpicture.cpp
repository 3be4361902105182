/*
 * Converts between the body of a PICTURE block and separate fields that callers can read and
 * change. parse() walks the bytes front to back, checking each length against the body size before
 * using it, and fills the private object that the getters and setters share. render() goes the
 * other way, building the bytes from the current fields on every call, so lengths are derived from
 * the contents and never stored.
 */
#include "mireth/flac/flacpicture.h"

namespace Mireth {
namespace FLAC {

class Picture::PicturePrivate
{
public:
  Type type = Other;
  String mimeType;
  String description;
  int width = 0;
  int height = 0;
  int colorDepth = 0;
  int numColors = 0;
  ByteVector data;
};

Picture::Picture() :
  d(new PicturePrivate)
{
}

Picture::Picture(const ByteVector &data) :
  d(new PicturePrivate)
{
  // The result is dropped here: a truncated body still gives an object, with defaults in the
  // fields that were not reached.
  parse(data);
}

Picture::~Picture()
{
  delete d;
}

bool Picture::parse(const ByteVector &data)
{
  // The fixed fields take 32 bytes; the two strings and the data are counted on top.
  // Sizes are added in 64 bits so that no length from the file can wrap the sum.
  const unsigned long long size = data.size();
  if(size < 32)
    return false;

  d->type = static_cast<Type>(data.toUInt(0, true));

  const unsigned mimeLength = data.toUInt(4, true);
  // Passing this also guarantees that the description length at 8 + mimeLength lies inside the
  // body.
  if(size < 32ULL + mimeLength)
    return false;
  d->mimeType = String(data.mid(8, mimeLength), String::UTF8);

  unsigned pos = 8 + mimeLength;
  const unsigned descriptionLength = data.toUInt(pos, true);
  if(size < 32ULL + mimeLength + descriptionLength)
    return false;
  pos += 4;
  d->description = String(data.mid(pos, descriptionLength), String::UTF8);
  pos += descriptionLength;

  // Five numbers of 4 bytes follow the description, and the check above has already counted them.
  // With a 10-byte MIME type and no description, pos is 22 here, the data length is at 38 and the
  // data starts at 42, which is 32 + 10.
  d->width = static_cast<int>(data.toUInt(pos, true));
  d->height = static_cast<int>(data.toUInt(pos + 4, true));
  d->colorDepth = static_cast<int>(data.toUInt(pos + 8, true));
  d->numColors = static_cast<int>(data.toUInt(pos + 12, true));

  const unsigned dataLength = data.toUInt(pos + 16, true);
  if(size < 32ULL + mimeLength + descriptionLength + dataLength)
    return false;
  d->data = data.mid(pos + 20, dataLength);
  return true;
}

Picture::Type Picture::type() const
{
  return d->type;
}

void Picture::setType(Type type)
{
  d->type = type;
}

String Picture::mimeType() const
{
  return d->mimeType;
}

void Picture::setMimeType(const String &mimeType)
{
  d->mimeType = mimeType;
}

String Picture::description() const
{
  return d->description;
}

void Picture::setDescription(const String &description)
{
  d->description = description;
}

int Picture::width() const
{
  return d->width;
}

void Picture::setWidth(int width)
{
  d->width = width;
}

int Picture::height() const
{
  return d->height;
}

void Picture::setHeight(int height)
{
  d->height = height;
}

int Picture::colorDepth() const
{
  return d->colorDepth;
}

void Picture::setColorDepth(int colorDepth)
{
  d->colorDepth = colorDepth;
}

int Picture::numColors() const
{
  return d->numColors;
}

void Picture::setNumColors(int numColors)
{
  d->numColors = numColors;
}

ByteVector Picture::data() const
{
  return d->data;
}

void Picture::setData(const ByteVector &data)
{
  d->data = data;
}

int Picture::code() const
{
  return 6;
}

ByteVector Picture::renderHeader() const
{
  // Encoded first because the length fields count UTF-8 bytes, not characters: "é" counts as 2.
  const ByteVector mimeType = d->mimeType.data(String::UTF8);
  const ByteVector description = d->description.data(String::UTF8);

  ByteVector header;
  header.append(ByteVector::fromUInt(static_cast<unsigned>(d->type), true));
  header.append(ByteVector::fromUInt(mimeType.size(), true));
  header.append(mimeType);
  header.append(ByteVector::fromUInt(description.size(), true));
  header.append(description);
  header.append(ByteVector::fromUInt(static_cast<unsigned>(d->width), true));
  header.append(ByteVector::fromUInt(static_cast<unsigned>(d->height), true));
  header.append(ByteVector::fromUInt(static_cast<unsigned>(d->colorDepth), true));
  header.append(ByteVector::fromUInt(static_cast<unsigned>(d->numColors), true));
  // The length goes last so that the picture data can follow directly.
  header.append(ByteVector::fromUInt(d->data.size(), true));
  return header;
}

ByteVector Picture::render() const
{
  return renderHeader() + d->data;
}

} // namespace FLAC
} // namespace Mireth

#include "mireth/ogg/opus/opusfile.h"

#include "mireth/ogg/oggcodec_p.h"

#include <memory>

namespace Mireth {
namespace Ogg {
namespace Opus {

namespace {

const ByteVector &identificationHeaderPrefix()
{
  static const ByteVector prefix("OpusHead");
  return prefix;
}

const ByteVector &commentHeaderPrefix()
{
  static const ByteVector prefix("OpusTags");
  return prefix;
}

} // namespace

class File::FilePrivate
{
public:
  std::unique_ptr<Ogg::XiphComment> comment;
  std::unique_ptr<Properties> properties;
  // The data that follows the comment block in the comment packet, when its first byte
  // has the lowest bit set: the format asks editors to keep such data. Otherwise what
  // follows is padding, and is dropped.
  ByteVector extraData;
};

File::File(const char *file, bool readProperties, Properties::ReadStyle) :
  Ogg::File(file),
  d(new FilePrivate)
{
  if(isOpen())
    read(readProperties);
}

File::File(IOStream *stream, bool readProperties, Properties::ReadStyle) :
  Ogg::File(stream),
  d(new FilePrivate)
{
  if(isOpen())
    read(readProperties);
}

File::~File()
{
  delete d;
}

Ogg::XiphComment *File::tag() const
{
  return d->comment.get();
}

Properties *File::audioProperties() const
{
  return d->properties.get();
}

PropertyMap File::properties() const
{
  return Ogg::Codec::commentProperties(d->comment.get());
}

PropertyMap File::setProperties(const PropertyMap &properties)
{
  return Ogg::Codec::setCommentProperties(d->comment.get(), properties);
}

bool File::save()
{
  return Ogg::Codec::saveComment(this, 1, commentHeaderPrefix(), d->comment, false, d->extraData);
}

bool File::isSupported(IOStream *stream)
{
  return Ogg::Codec::isSupported(stream, identificationHeaderPrefix());
}

void File::read(bool readProperties)
{
  if(packet(0).startsWith(identificationHeaderPrefix())) {
    ByteVector rest;
    d->comment.reset(Ogg::Codec::readComment(this, 1, commentHeaderPrefix(), &rest));
    const ByteVector &behind = rest;
    if(!behind.isEmpty() && (static_cast<unsigned char>(behind[0]) & 1))
      d->extraData = ByteVector(behind.data(), behind.size());
  }
  if(!d->comment) {
    setValid(false);
    return;
  }
  if(readProperties)
    d->properties.reset(new Properties(this, Properties::Average));
}

} // namespace Opus
} // namespace Ogg
} // namespace Mireth

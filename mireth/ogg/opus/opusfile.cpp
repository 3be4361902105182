/*
 * Opens an Ogg stream whose packet 0 starts with "OpusHead" and gives access to the comment in
 * packet 1. Both constructors go through read(), which loads the comment first and builds the
 * audio properties only once a comment is there. The pointers that tag() and audioProperties()
 * return stay owned by FilePrivate and end with the File.
 */
#include "mireth/ogg/opus/opusfile.h"

#include "mireth/framework/tagutils.h"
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
  return d->comment ? d->comment->properties() : PropertyMap();
}

PropertyMap File::setProperties(const PropertyMap &properties)
{
  return d->comment ? d->comment->setProperties(properties) : properties;
}

bool File::save()
{
  // Without a comment an invalid file returns false here, because the && below stops before the
  // null pointer is dereferenced.
  if(isValid() && !d->comment)
    d->comment.reset(new Ogg::XiphComment());
  return d->comment && Ogg::Codec::saveComment(this, 1, commentHeaderPrefix(), *d->comment, false);
}

bool File::isSupported(IOStream *stream)
{
  const ByteVector header = Utils::readHeader(stream, bufferSize(), false);
  // Both searches accept a match anywhere in the block; read() is stricter and wants the prefix at
  // the start of packet 0.
  return header.find("OggS") >= 0 && header.find(identificationHeaderPrefix()) >= 0;
}

void File::read(bool readProperties)
{
  if(packet(0).startsWith(identificationHeaderPrefix()))
    d->comment.reset(Ogg::Codec::readComment(this, 1, commentHeaderPrefix()));
  // Covers both a wrong packet 0 and a comment that readComment() did not deliver.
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

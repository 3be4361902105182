/*
 * Ties an Ogg stream with a Speex header to its comment and audio properties, leaving the packet
 * work to the Codec helpers. read() runs from the constructors only if the stream is open, and
 * checks packet 0 before it touches packet 1. FilePrivate owns both results, so pointers from
 * tag() and audioProperties() must not outlive the File.
 */
#include "mireth/ogg/speex/speexfile.h"

#include "mireth/ogg/oggcodec_p.h"

#include <memory>

namespace Mireth {
namespace Ogg {
namespace Speex {

namespace {

const ByteVector &headerMagic()
{
  static const ByteVector magic("Speex   ", 8);
  return magic;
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
  return Codec::commentProperties(d->comment.get());
}

PropertyMap File::setProperties(const PropertyMap &properties)
{
  return Codec::setCommentProperties(d->comment.get(), properties);
}

bool File::save()
{
  // Hands over the owning pointer itself, which is still null if read() stopped at the header
  // check.
  return Codec::saveComment(this, 1, ByteVector(), d->comment, true);
}

bool File::isSupported(IOStream *stream)
{
  return Codec::isSupported(stream, headerMagic());
}

void File::read(bool readProperties)
{
  // Returning here leaves both the comment and the properties null.
  if(!packet(0).startsWith(headerMagic())) {
    setValid(false);
    return;
  }
  d->comment.reset(Codec::readComment(this, 1, ByteVector()));
  if(readProperties)
    d->properties.reset(new Properties(this, Properties::Average));
}

} // namespace Speex
} // namespace Ogg
} // namespace Mireth

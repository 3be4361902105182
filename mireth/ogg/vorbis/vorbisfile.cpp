/*
 * Connects the tag interface to packet 1 of an Ogg Vorbis stream and leaves the packet work to the
 * Ogg::Codec helpers. Both constructors call read(), which must obtain the comment before it
 * creates the audio properties. The tag and property calls then work on that one comment object in
 * memory until save() passes it on for writing.
 */
#include "mireth/ogg/vorbis/vorbisfile.h"

#include "mireth/ogg/oggcodec_p.h"

#include <memory>

namespace Mireth {
namespace Vorbis {

namespace {

// Shared by read() and save(), so both go by the same prefix. The length 7 counts the 0x03 byte
// and the six letters.
const ByteVector &commentHeaderPrefix()
{
  static const ByteVector prefix("\x03vorbis", 7);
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
  return Ogg::Codec::commentProperties(d->comment.get());
}

PropertyMap File::setProperties(const PropertyMap &properties)
{
  return Ogg::Codec::setCommentProperties(d->comment.get(), properties);
}

bool File::save()
{
  return Ogg::Codec::saveComment(this, 1, commentHeaderPrefix(), d->comment, true);
}

bool File::isSupported(IOStream *stream)
{
  return Ogg::Codec::isSupported(stream, ByteVector("\x01vorbis", 7));
}

void File::read(bool readProperties)
{
  d->comment.reset(Ogg::Codec::readComment(this, 1, commentHeaderPrefix()));
  if(!d->comment) {
    setValid(false);
    return;
  }
  if(readProperties)
    d->properties.reset(new Properties(this, Properties::Average));
}

} // namespace Vorbis
} // namespace Mireth

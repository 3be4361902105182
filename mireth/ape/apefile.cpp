/*
 * Keeps the tags of an APE file in one FileTags and hands the tag calls on to it. Both
 * constructors run read() once the file is open: it locates the tags first, then uses the layout
 * they give to reach the audio. Tag changes stay in memory until save().
 */
#include "mireth/ape/apefile.h"

#include "mireth/ape/apefiletags_p.h"
#include "mireth/ape/apetag.h"
#include "mireth/framework/tagutils.h"
#include "mireth/id3/v1/id3v1tag.h"

namespace Mireth {
namespace APE {

class File::FilePrivate
{
public:
  FileTags tags;
  std::unique_ptr<Properties> properties;
};

File::File(const char *file, bool readProperties, AudioProperties::ReadStyle) :
  Mireth::File(file),
  d(std::make_unique<FilePrivate>())
{
  if(isOpen())
    read(readProperties);
}

File::File(IOStream *stream, bool readProperties, AudioProperties::ReadStyle) :
  Mireth::File(stream),
  d(std::make_unique<FilePrivate>())
{
  if(isOpen())
    read(readProperties);
}

File::~File() = default;

Mireth::Tag *File::tag() const
{
  return d->tags.unionTag();
}

PropertyMap File::properties() const
{
  return d->tags.tag.properties();
}

PropertyMap File::setProperties(const PropertyMap &properties)
{
  return d->tags.setProperties(properties);
}

void File::removeUnsupportedProperties(const StringList &properties)
{
  d->tags.tag.removeUnsupportedProperties(properties);
}

Properties *File::audioProperties() const
{
  // Null when the file did not open or the properties were not asked for.
  return d->properties.get();
}

bool File::save()
{
  return d->tags.save(this);
}

void File::strip(int tags)
{
  d->tags.strip(tags & ID3v1, tags & APE);
}

Mireth::APE::Tag *File::APETag(bool create)
{
  return d->tags.APETag(create);
}

Mireth::ID3v1::Tag *File::ID3v1Tag(bool create)
{
  return d->tags.ID3v1Tag(create);
}

bool File::hasAPETag() const
{
  // Answers from the layout, not from the tag objects: strip() alone does not change it.
  return d->tags.layout.apeLocation >= 0;
}

bool File::hasID3v1Tag() const
{
  return d->tags.layout.id3v1Location >= 0;
}

bool File::isSupported(IOStream *stream)
{
  const ByteVector header = Utils::readHeader(stream, bufferSize(), true);
  return header.find("MAC ") >= 0;
}

void File::read(bool readProperties)
{
  d->tags.read(this, true);
  if(readProperties) {
    // Needs the layout that the tag read above has filled in, so the two steps cannot change
    // places.
    const long streamLength = d->tags.layout.seekAudio(this);
    d->properties = std::make_unique<Properties>(this, streamLength, AudioProperties::Average);
  }
}

} // namespace APE
} // namespace Mireth

#include "mireth/riff/aiff/aifffile.h"

#include "mireth/framework/tagutils.h"
#include "mireth/id3/v2/id3v2framefactory.h"
#include "mireth/id3/v2/id3v2tag.h"
#include "mireth/id3/v2/id3v2tag_p.h"
#include "mireth/riff/riffutils_p.h"

#include <memory>
#include <vector>

namespace Mireth {
namespace RIFF {
namespace AIFF {

namespace {

bool isAIFFFormType(const ByteVector &formType)
{
  return formType == "AIFF" || formType == "AIFC";
}

} // namespace

class File::FilePrivate
{
public:
  std::unique_ptr<Properties> properties;
  // The tag read from the file. A file without one gets an empty tag when it is first
  // asked for: a scan that only reads the property map does not make it.
  mutable std::unique_ptr<ID3v2::Tag> tag;
  bool emptyTagAllowed = false;
  // Describes the file, not the tag in memory: editing the tag does not change it, a successful
  // save() does.
  bool hasID3v2 = false;

  ID3v2::Tag *accessTag() const
  {
    if(!tag && emptyTagAllowed)
      tag.reset(new ID3v2::Tag);
    return tag.get();
  }
};

File::File(const char *fileName, bool readProperties, AudioProperties::ReadStyle) :
  RIFF::File(fileName, BigEndian),
  d(new FilePrivate)
{
  if(isOpen())
    read(readProperties);
}

File::File(IOStream *stream, bool readProperties, AudioProperties::ReadStyle) :
  RIFF::File(stream, BigEndian),
  d(new FilePrivate)
{
  if(isOpen())
    read(readProperties);
}

File::~File()
{
  delete d;
}

ID3v2::Tag *File::tag() const
{
  return d->accessTag();
}

PropertyMap File::properties() const
{
  return d->tag ? d->tag->properties() : PropertyMap();
}

PropertyMap File::setProperties(const PropertyMap &properties)
{
  ID3v2::Tag *tag = d->accessTag();
  return tag ? tag->setProperties(properties) : properties;
}

void File::removeUnsupportedProperties(const StringList &properties)
{
  if(d->tag)
    d->tag->removeUnsupportedProperties(properties);
}

Properties *File::audioProperties() const
{
  return d->properties.get();
}

bool File::save()
{
  return save(ID3v2::v4);
}

bool File::save(ID3v2::Version version)
{
  // The pictures left in the file must be read before any chunk moves.
  if(readOnly() || !isValid() || !ID3v2::TagAccess::readDeferredPictures(d->tag.get()))
    return false;

  // Render first: a tag that cannot be stored fails the save before the file changes.
  ByteVector tagData;
  if(d->tag && !d->tag->isEmpty()) {
    tagData = d->tag->render(version);
    if(tagData.isEmpty())
      return false;
  }

  std::vector<unsigned> oldChunks;
  for(unsigned i = 0; d->hasID3v2 && i < chunkCount(); ++i) {
    if(isID3v2ChunkName(chunkName(i)))
      oldChunks.push_back(i);
  }
  ChunkDataList newChunks;
  if(!tagData.isEmpty())
    newChunks.emplace_back("ID3 ", tagData);

  clearError();
  replaceChunks(oldChunks, newChunks);
  if(hasError())
    return false;
  d->hasID3v2 = !tagData.isEmpty();
  return true;
}

bool File::hasID3v2Tag() const
{
  return d->hasID3v2;
}

bool File::isSupported(IOStream *stream)
{
  // The 12 bytes are "FORM", a 4-byte size and the form type at offset 8.
  const ByteVector header = Utils::readHeader(stream, 12, false);
  return header.startsWith("FORM") && isAIFFFormType(header.mid(8, 4));
}

void File::read(bool readProperties)
{
  if(containerID() != "FORM" || !isAIFFFormType(formType()))
    setValid(false);

  if(isValid()) {
    for(unsigned i = 0; i < chunkCount(); ++i) {
      const ByteVector name = chunkName(i);
      if(isID3v2ChunkName(name)) {
        d->tag.reset(ID3v2::TagAccess::readDeferringPictures(this, chunkOffset(i),
                                                             ID3v2::FrameFactory::instance()));
        d->hasID3v2 = true;
        break;
      }
    }
  }

  d->emptyTagAllowed = true;

  if(isValid() && readProperties)
    d->properties.reset(new Properties(this, AudioProperties::Average));
}

} // namespace AIFF
} // namespace RIFF
} // namespace Mireth

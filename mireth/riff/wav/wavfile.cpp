#include "mireth/riff/wav/wavfile.h"

#include "mireth/framework/tagunion.h"
#include "mireth/framework/tagutils.h"
#include "mireth/id3/v2/id3v2framefactory.h"
#include "mireth/id3/v2/id3v2tag.h"
#include "mireth/riff/info/infotag.h"
#include "mireth/riff/riffutils_p.h"

#include <memory>

namespace Mireth {
namespace RIFF {
namespace WAV {

namespace {

// Slots of the tag union.
const int id3v2Slot = 0;
const int infoSlot = 1;

} // namespace

class File::FilePrivate
{
public:
  std::unique_ptr<Properties> properties;
  TagUnion tag;
  bool hasID3v2 = false;
  bool hasInfo = false;
};

File::File(const char *fileName, bool readProperties, AudioProperties::ReadStyle) :
  RIFF::File(fileName, LittleEndian),
  d(new FilePrivate)
{
  if(isOpen())
    read(readProperties);
}

File::File(IOStream *stream, bool readProperties, AudioProperties::ReadStyle) :
  RIFF::File(stream, LittleEndian),
  d(new FilePrivate)
{
  if(isOpen())
    read(readProperties);
}

File::~File()
{
  delete d;
}

Mireth::ID3v2::Tag *File::tag() const
{
  return ID3v2Tag();
}

Mireth::ID3v2::Tag *File::ID3v2Tag() const
{
  return d->tag.access<Mireth::ID3v2::Tag>(id3v2Slot, false);
}

Mireth::RIFF::Info::Tag *File::InfoTag() const
{
  return d->tag.access<Mireth::RIFF::Info::Tag>(infoSlot, false);
}

PropertyMap File::properties() const
{
  return d->tag.properties();
}

PropertyMap File::setProperties(const PropertyMap &properties)
{
  if(Mireth::RIFF::Info::Tag *info = InfoTag())
    info->setProperties(properties);
  if(Mireth::ID3v2::Tag *id3v2 = ID3v2Tag())
    return id3v2->setProperties(properties);
  return properties;
}

void File::removeUnsupportedProperties(const StringList &properties)
{
  d->tag.removeUnsupportedProperties(properties);
}

Properties *File::audioProperties() const
{
  return d->properties.get();
}

bool File::save()
{
  return save(AllTags, StripOthers, Mireth::ID3v2::v4);
}

bool File::save(TagTypes tags, bool stripOthers, int id3v2Version)
{
  return save(tags, stripOthers ? StripOthers : StripNone,
              id3v2Version == 3 ? Mireth::ID3v2::v3 : Mireth::ID3v2::v4);
}

bool File::save(TagTypes tags, StripTags strip, Mireth::ID3v2::Version version)
{
  if(readOnly() || !isValid())
    return false;

  // Render first: a tag that cannot be stored fails the save before the file changes.
  ByteVector id3v2Data;
  if((tags & ID3v2) && !ID3v2Tag()->isEmpty()) {
    id3v2Data = ID3v2Tag()->render(version);
    if(id3v2Data.isEmpty())
      return false;
  }

  clearError();

  if(strip == StripOthers)
    this->strip(static_cast<TagTypes>(~tags & AllTags));

  if(tags & ID3v2) {
    removeTagChunks(ID3v2);
    if(!id3v2Data.isEmpty()) {
      setChunkData("ID3 ", id3v2Data);
      d->hasID3v2 = true;
    }
  }

  if(tags & Info) {
    removeTagChunks(Info);
    const ByteVector infoData = InfoTag()->render();
    if(!infoData.isEmpty()) {
      setChunkData("LIST", infoData, true);
      d->hasInfo = true;
    }
  }

  return !hasError();
}

bool File::strip(TagTypes tags)
{
  if(readOnly() || !isValid())
    return false;

  clearError();
  removeTagChunks(tags);
  if(tags & ID3v2)
    d->tag.set(id3v2Slot, new Mireth::ID3v2::Tag);
  if(tags & Info)
    d->tag.set(infoSlot, new Mireth::RIFF::Info::Tag);
  return !hasError();
}

bool File::hasID3v2Tag() const
{
  return d->hasID3v2;
}

bool File::hasInfoTag() const
{
  return d->hasInfo;
}

bool File::isSupported(IOStream *stream)
{
  const ByteVector header = Utils::readHeader(stream, 12, false);
  return header.startsWith("RIFF") && header.containsAt("WAVE", 8);
}

void File::read(bool readProperties)
{
  if(containerID() != "RIFF" || formType() != "WAVE")
    setValid(false);

  if(isValid()) {
    for(unsigned i = 0; i < chunkCount(); ++i) {
      const ByteVector name = chunkName(i);
      if(isID3v2ChunkName(name)) {
        if(!d->tag[id3v2Slot]) {
          d->tag.set(id3v2Slot, new Mireth::ID3v2::Tag(this, chunkOffset(i),
                                                       Mireth::ID3v2::FrameFactory::instance()));
          d->hasID3v2 = true;
        }
      }
      else if(name == "LIST") {
        // Only lists of type INFO are read; other lists (such as "adtl") can be large.
        if(!d->tag[infoSlot] && chunkData(i, 4) == "INFO") {
          d->tag.set(infoSlot, new Mireth::RIFF::Info::Tag(chunkData(i)));
          d->hasInfo = true;
        }
      }
    }
  }

  d->tag.access<Mireth::ID3v2::Tag>(id3v2Slot, true);
  d->tag.access<Mireth::RIFF::Info::Tag>(infoSlot, true);

  if(isValid() && readProperties)
    d->properties.reset(new Properties(this, AudioProperties::Average));
}

void File::removeTagChunks(TagTypes tags)
{
  if((tags & ID3v2) && d->hasID3v2) {
    removeChunk("ID3 ");
    removeChunk("id3 ");
    d->hasID3v2 = false;
  }

  if((tags & Info) && d->hasInfo) {
    for(unsigned i = chunkCount(); i-- > 0;) {
      if(chunkName(i) == "LIST" && chunkData(i, 4) == "INFO")
        removeChunk(i);
    }
    d->hasInfo = false;
  }
}

} // namespace WAV
} // namespace RIFF
} // namespace Mireth

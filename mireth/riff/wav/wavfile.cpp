#include "mireth/riff/wav/wavfile.h"

#include "mireth/framework/tagunion.h"
#include "mireth/framework/tagutils.h"
#include "mireth/id3/v2/id3v2framefactory.h"
#include "mireth/id3/v2/id3v2tag.h"
#include "mireth/id3/v2/id3v2tag_p.h"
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
  // The flags tell whether the file itself holds the tag. The tag object cannot show this, since
  // it exists either way and may have unsaved changes.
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
  // Both tags get the whole map, but the INFO tag's result is dropped: when there is an ID3v2 tag,
  // its result alone is returned.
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
  // A version number other than 3 selects ID3v2.4.
  return save(tags, stripOthers ? StripOthers : StripNone,
              id3v2Version == 3 ? Mireth::ID3v2::v3 : Mireth::ID3v2::v4);
}

bool File::save(TagTypes tags, StripTags strip, Mireth::ID3v2::Version version)
{
  // The pictures left in the file must be read before any chunk moves.
  if(readOnly() || !isValid() || !Mireth::ID3v2::TagAccess::readDeferredPictures(ID3v2Tag()))
    return false;

  // Plan the whole edit first: the old chunks of every tag kind that is saved or
  // stripped go, the rendered tags come in as new chunks at the end. An ID3v2 tag too
  // large to be stored fails the save before the file changes.
  const bool saveID3v2 = tags & ID3v2;
  const bool saveInfo = tags & Info;
  const int removed = (strip == StripOthers ? AllTags : tags) & AllTags;

  ChunkDataList newChunks;
  const bool writeID3v2 = saveID3v2 && !ID3v2Tag()->isEmpty();
  if(writeID3v2) {
    const ByteVector data = ID3v2Tag()->render(version);
    if(data.isEmpty())
      return false;
    newChunks.emplace_back("ID3 ", data);
  }
  // An INFO tag whose fields all render to nothing gets no chunk either.
  const ByteVector infoData = saveInfo ? InfoTag()->render() : ByteVector();
  const bool writeInfo = !infoData.isEmpty();
  if(writeInfo)
    newChunks.emplace_back("LIST", infoData);

  clearError();
  replaceChunks(tagChunks(static_cast<TagTypes>(removed)), newChunks);
  if(hasError())
    return false;

  if(removed & ID3v2)
    d->hasID3v2 = writeID3v2;
  if(removed & Info)
    d->hasInfo = writeInfo;
  if(!saveID3v2 && (removed & ID3v2))
    d->tag.set(id3v2Slot, new Mireth::ID3v2::Tag);
  if(!saveInfo && (removed & Info))
    d->tag.set(infoSlot, new Mireth::RIFF::Info::Tag);
  return true;
}

bool File::strip(TagTypes tags)
{
  if(readOnly() || !isValid() || !Mireth::ID3v2::TagAccess::readDeferredPictures(ID3v2Tag()))
    return false;

  clearError();
  replaceChunks(tagChunks(tags), ChunkDataList());
  if(hasError())
    return false;
  if(tags & ID3v2) {
    d->hasID3v2 = false;
    d->tag.set(id3v2Slot, new Mireth::ID3v2::Tag);
  }
  if(tags & Info) {
    d->hasInfo = false;
    d->tag.set(infoSlot, new Mireth::RIFF::Info::Tag);
  }
  return true;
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
          d->tag.set(id3v2Slot, Mireth::ID3v2::TagAccess::readDeferringPictures(
                                  this, chunkOffset(i), Mireth::ID3v2::FrameFactory::instance()));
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

// The indexes come out in ascending order and hold only until the next edit of the chunk list.
std::vector<unsigned> File::tagChunks(TagTypes tags)
{
  // A kind whose flag is down has no chunk to remove.
  std::vector<unsigned> chunks;
  for(unsigned i = 0; i < chunkCount(); ++i) {
    const ByteVector name = chunkName(i);
    // The type test matches the one in read(), so lists such as "adtl" survive a save; comparing
    // the name first limits the reads to "LIST" chunks.
    if(((tags & ID3v2) && d->hasID3v2 && isID3v2ChunkName(name)) ||
       ((tags & Info) && d->hasInfo && name == "LIST" && chunkData(i, 4) == "INFO"))
      chunks.push_back(i);
  }
  return chunks;
}

} // namespace WAV
} // namespace RIFF
} // namespace Mireth

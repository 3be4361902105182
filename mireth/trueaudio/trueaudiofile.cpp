#include "mireth/trueaudio/trueaudiofile.h"

#include "mireth/framework/tagunion.h"
#include "mireth/framework/taglayout_p.h"
#include "mireth/framework/tagutils.h"
#include "mireth/id3/v1/id3v1tag.h"
#include "mireth/id3/v2/id3v2framefactory.h"
#include "mireth/id3/v2/id3v2header.h"
#include "mireth/id3/v2/id3v2tag.h"
#include "mireth/id3/v2/id3v2tag_p.h"

#include <algorithm>

namespace Mireth {
namespace TrueAudio {

namespace {

// The slots of the tag union.
enum { ID3v2Index = 0, ID3v1Index = 1 };

constexpr unsigned headerSize = 18;

// Maps null to the shared factory, which the overloads without a factory rely on when they pass
// nullptr on.
const Mireth::ID3v2::FrameFactory *factoryOrDefault(const Mireth::ID3v2::FrameFactory *factory)
{
  return factory ? factory : Mireth::ID3v2::FrameFactory::instance();
}

} // namespace

class File::FilePrivate
{
public:
  explicit FilePrivate(const Mireth::ID3v2::FrameFactory *factory) : ID3v2FrameFactory(factory) {}

  const Mireth::ID3v2::FrameFactory *ID3v2FrameFactory;
  TagLayout layout;
  TagUnion tag;
  std::unique_ptr<Properties> properties;
  // read() found neither tag: the empty ID3v2 tag object that stores what is set is made
  // by the first call that hands out or changes tags. The property map and
  // removeUnsupportedProperties() of the union are the same without it.
  bool emptyID3v2TagDue = false;

  void makeDueTag()
  {
    if(emptyID3v2TagDue) {
      emptyID3v2TagDue = false;
      tag.access<Mireth::ID3v2::Tag>(ID3v2Index, true);
    }
  }
};

File::File(const char *file, bool readProperties, AudioProperties::ReadStyle readStyle) :
  File(file, nullptr, readProperties, readStyle)
{
}

// The read style has no effect here: read() builds the properties with Average.
File::File(const char *file, Mireth::ID3v2::FrameFactory *frameFactory, bool readProperties,
           AudioProperties::ReadStyle) :
  Mireth::File(file),
  d(std::make_unique<FilePrivate>(factoryOrDefault(frameFactory)))
{
  if(isOpen())
    read(readProperties);
}

File::File(IOStream *stream, bool readProperties, AudioProperties::ReadStyle readStyle) :
  File(stream, nullptr, readProperties, readStyle)
{
}

File::File(IOStream *stream, Mireth::ID3v2::FrameFactory *frameFactory, bool readProperties,
           AudioProperties::ReadStyle) :
  Mireth::File(stream),
  d(std::make_unique<FilePrivate>(factoryOrDefault(frameFactory)))
{
  if(isOpen())
    read(readProperties);
}

File::~File() = default;

Mireth::Tag *File::tag() const
{
  d->makeDueTag();
  return &d->tag;
}

PropertyMap File::properties() const
{
  return d->tag.properties();
}

PropertyMap File::setProperties(const PropertyMap &properties)
{
  // The qualified call runs the base class version even if ID3v1::Tag overrides it. Its leftovers
  // are dropped because the ID3v2 tag gets the same map, and what that tag cannot hold is the
  // result.
  if(Mireth::ID3v1::Tag *id3v1 = ID3v1Tag(false))
    id3v1->Mireth::Tag::setProperties(properties);
  return ID3v2Tag(true)->setProperties(properties);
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
  // The pictures left in the file must be read before anything moves.
  if(readOnly() || !isValid() || d->layout.id3v2RunsPastEnd(this) ||
     !Mireth::ID3v2::TagAccess::readDeferredPictures(ID3v2Tag(false)))
    return false;

  // Render before anything is written: a tag that cannot be stored fails the save
  // without touching the file.
  const Mireth::ID3v2::Tag *id3v2 = ID3v2Tag(false);
  const bool writeID3v2 = id3v2 && !id3v2->isEmpty();
  ByteVector id3v2Data;
  if(writeID3v2) {
    id3v2Data = id3v2->render(Mireth::ID3v2::v4);
    if(id3v2Data.isEmpty())
      return false;
  }

  // Failed seeks while reading were recorded too: only this save's writes count.
  clearError();

  if(writeID3v2)
    d->layout.writeID3v2(this, id3v2Data);
  else
    d->layout.removeID3v2(this);

  const Mireth::ID3v1::Tag *id3v1 = ID3v1Tag(false);
  if(id3v1 && !id3v1->isEmpty())
    d->layout.writeID3v1(this, id3v1->render());
  else
    d->layout.removeID3v1(this);

  return !hasError();
}

void File::strip(int tags)
{
  d->makeDueTag();
  if(tags & ID3v1)
    d->tag.set(ID3v1Index, nullptr);
  if(tags & ID3v2)
    d->tag.set(ID3v2Index, nullptr);
  if(!ID3v1Tag(false))
    ID3v2Tag(true);
}

void File::setID3v2FrameFactory(const Mireth::ID3v2::FrameFactory *factory)
{
  d->ID3v2FrameFactory = factoryOrDefault(factory);
}

Mireth::ID3v2::Tag *File::ID3v2Tag(bool create)
{
  d->makeDueTag();
  return d->tag.access<Mireth::ID3v2::Tag>(ID3v2Index, create);
}

Mireth::ID3v1::Tag *File::ID3v1Tag(bool create)
{
  d->makeDueTag();
  return d->tag.access<Mireth::ID3v1::Tag>(ID3v1Index, create);
}

bool File::hasID3v2Tag() const
{
  // Negative means that no tag was found. strip() does not touch the layout, so a stripped tag
  // still counts until it is saved.
  return d->layout.id3v2Location >= 0;
}

bool File::hasID3v1Tag() const
{
  return d->layout.id3v1Location >= 0;
}

bool File::isSupported(IOStream *stream)
{
  // Three bytes leave out the version digit, so versions other than 1 are accepted too.
  return Utils::readHeader(stream, 3, true) == "TTA";
}

void File::read(bool readProperties)
{
  d->layout.id3v2Location = Utils::findID3v2(this);
  if(d->layout.id3v2Location >= 0) {
    // The tag object counts only the bytes the file holds; the size its header claims
    // is kept when that is more, so that a damaged size is recognised (see save()).
    seek(d->layout.id3v2Location);
    const Mireth::ID3v2::Header header(readBlock(Mireth::ID3v2::Header::size()));
    Mireth::ID3v2::Tag *tag = Mireth::ID3v2::TagAccess::readDeferringPictures(
      this, d->layout.id3v2Location, d->ID3v2FrameFactory);
    d->tag.set(ID3v2Index, tag);
    d->layout.id3v2Size =
      std::max<long>(header.completeTagSize(), tag->header()->completeTagSize());
  }

  d->layout.id3v1Location = Utils::findID3v1(this);
  if(d->layout.id3v1Location >= 0)
    d->tag.set(ID3v1Index, new Mireth::ID3v1::Tag(this, d->layout.id3v1Location));
  else
    d->emptyID3v2TagDue = !d->tag.tag(ID3v2Index);

  if(readProperties) {
    const long streamLength = d->layout.seekAudio(this);
    d->properties =
      std::make_unique<Properties>(readBlock(headerSize), streamLength, AudioProperties::Average);
  }
}

} // namespace TrueAudio
} // namespace Mireth

#include "mireth/mpeg/mpegfile.h"

#include "mireth/ape/apefooter.h"
#include "mireth/ape/apetag_p.h"
#include "mireth/ape/apetaglocation_p.h"
#include "mireth/framework/taglayout_p.h"
#include "mireth/framework/tagunion.h"
#include "mireth/framework/tagutils.h"
#include "mireth/id3/v1/id3v1tag.h"
#include "mireth/id3/v2/id3v2framefactory.h"
#include "mireth/id3/v2/id3v2header.h"
#include "mireth/id3/v2/id3v2tag.h"
#include "mireth/id3/v2/id3v2tag_p.h"
#include "mireth/toolkit/propertymap.h"
#include "mireth/mpeg/mpegheader.h"
#include "mireth/mpeg/mpegheader_p.h"

#include <algorithm>
#include <cstring>

namespace Mireth {
namespace MPEG {

namespace {

// The slots of the tag union.
enum { ID3v2Index = 0, APEIndex = 1, ID3v1Index = 2 };

// A frame sync: 0xFF, then a byte with the three top bits set that is not 0xFF itself.
bool isFrameSync(unsigned char first, unsigned char second)
{
  // The bytes FF FB pass. In FF FF FB the first pair is refused and the second accepted, so a run
  // of FF bytes yields a sync only at its last FF.
  return first == 0xFF && second >= 0xE0 && second != 0xFF;
}

// Whether Header(file, offset, true) is valid for the frame header at index of block,
// which holds the file's bytes from offset - index on; *length is then the frame's
// length. Decided from the block when it holds both headers, else read from the file.
bool isFrameAt(Mireth::File *file, const ByteVector &block, long index, long offset,
               int *length = nullptr)
{
  const auto *bytes = reinterpret_cast<const unsigned char *>(block.data());
  const long size = static_cast<long>(block.size());
  if(index >= 0 && index + 4 <= size) {
    const int frameLength = FrameHeader::frameLength(bytes + index);
    if(frameLength < 0)
      return false;
    if(index + frameLength + 4 <= size) {
      if(!FrameHeader::isContinuedBy(bytes + index, bytes + index + frameLength))
        return false;
      if(length)
        *length = frameLength;
      return true;
    }
  }
  return FrameHeader::isValidAt(file, offset, length);
}

// The index of the last 0xFF among the first end bytes, or -1.
long lastSyncByte(const char *bytes, long end)
{
#if defined(__GLIBC__)
  const void *found = memrchr(bytes, 0xFF, static_cast<size_t>(end));
  return found ? static_cast<const char *>(found) - bytes : -1;
#else
  while(end > 0) {
    if(static_cast<unsigned char>(bytes[--end]) == 0xFF)
      return end;
  }
  return -1;
#endif
}

// How far behind the searched bytes previousFrameOffset() reads: the next frame's
// header there may start a byte after them (the search ends a byte before a tag).
constexpr long followingHeaderReach = 8;

// The least that a File subclass needs, so that a header can be read from a bare
// stream by isSupported().
class AdapterFile : public Mireth::File
{
public:
  explicit AdapterFile(IOStream *stream) : Mireth::File(stream) {}
  Mireth::Tag *tag() const override { return nullptr; }
  AudioProperties *audioProperties() const override { return nullptr; }
  bool save() override { return false; }
};

// Lets callers pass null for the default factory, so read() can hand the stored pointer on without
// a check.
const Mireth::ID3v2::FrameFactory *factoryOrDefault(const Mireth::ID3v2::FrameFactory *factory)
{
  return factory ? factory : Mireth::ID3v2::FrameFactory::instance();
}

// Whether the ID3v2 tag holds its COMMENT property in a TXXX frame: where a comment of
// several values is written, and where some encoders write theirs. The tag's comment()
// reads COMM frames only.
bool holdsCommentAsUserText(const Mireth::ID3v2::Tag &tag)
{
  for(const Mireth::ID3v2::Frame *frame : tag.frameList("TXXX")) {
    if(frame->asProperties().contains("COMMENT"))
      return true;
  }
  return false;
}

// Copies into the ID3v2 tag the fields of the ID3v1 tag that it lacks. An ID3v2 tag whose
// comment is held as user text has one already: copying the ID3v1 comment (the first
// value of the same property) would add it to the property once more at every save.
void duplicateID3v1(const Mireth::ID3v1::Tag *id3v1, Mireth::ID3v2::Tag *id3v2)
{
  if(!id3v2->comment().isEmpty() || id3v1->comment().isEmpty() || !holdsCommentAsUserText(*id3v2)) {
    Mireth::Tag::duplicate(id3v1, id3v2, false);
    return;
  }
  Mireth::ID3v1::Tag withoutComment;
  Mireth::Tag::duplicate(id3v1, &withoutComment, true);
  withoutComment.setComment(String());
  Mireth::Tag::duplicate(&withoutComment, id3v2, false);
}

} // namespace

class File::FilePrivate
{
public:
  explicit FilePrivate(const Mireth::ID3v2::FrameFactory *factory) : ID3v2FrameFactory(factory) {}

  const Mireth::ID3v2::FrameFactory *ID3v2FrameFactory;
  // Where the three tags lie: [ID3v2] audio [APE] [ID3v1].
  TagLayout layout;

  // The result of the last search for the first frame and where it started, so that
  // reading does not search a file twice; forgotten whenever the file changes.
  long firstFrameSearchStart = -1;
  // -1 when the search found no frame; that counts as a result only while firstFrameSearchStart is
  // not -1.
  long firstFrame = -1;

  TagUnion tag;
  // Stays null when the file could not be opened or the caller asked for no properties.
  std::unique_ptr<Properties> properties;
};

File::File(const char *file, bool readProperties, AudioProperties::ReadStyle readStyle) :
  File(file, Mireth::ID3v2::FrameFactory::instance(), readProperties, readStyle)
{
}

File::File(const char *file, Mireth::ID3v2::FrameFactory *frameFactory, bool readProperties,
           AudioProperties::ReadStyle) :
  Mireth::File(file),
  d(std::make_unique<FilePrivate>(factoryOrDefault(frameFactory)))
{
  if(isOpen())
    read(readProperties);
}

File::File(IOStream *stream, Mireth::ID3v2::FrameFactory *frameFactory, bool readProperties,
           AudioProperties::ReadStyle) :
  Mireth::File(stream),
  d(std::make_unique<FilePrivate>(factoryOrDefault(frameFactory)))
{
  if(isOpen())
    read(readProperties);
}

// Defaulted here because destroying d needs the complete FilePrivate.
File::~File() = default;

Mireth::Tag *File::tag() const
{
  return &d->tag;
}

Properties *File::audioProperties() const
{
  return d->properties.get();
}

PropertyMap File::properties() const
{
  return d->tag.properties();
}

// Only what the ID3v2 tag could not store is returned; what ID3v1 leaves over is dropped. An APE
// tag object keeps its old values.
PropertyMap File::setProperties(const PropertyMap &properties)
{
  if(Mireth::Tag *id3v1 = ID3v1Tag())
    id3v1->setProperties(properties);
  return ID3v2Tag(true)->setProperties(properties);
}

void File::removeUnsupportedProperties(const StringList &properties)
{
  d->tag.removeUnsupportedProperties(properties);
}

bool File::save()
{
  return save(AllTags, StripOthers, Mireth::ID3v2::v4, Duplicate);
}

bool File::save(int tags)
{
  return save(tags, StripOthers, Mireth::ID3v2::v4, Duplicate);
}

bool File::save(int tags, bool stripOthers)
{
  return save(tags, stripOthers ? StripOthers : StripNone, Mireth::ID3v2::v4, Duplicate);
}

bool File::save(int tags, bool stripOthers, int id3v2Version)
{
  return save(tags, stripOthers, id3v2Version, true);
}

bool File::save(int tags, bool stripOthers, int id3v2Version, bool duplicateTags)
{
  return save(tags, stripOthers ? StripOthers : StripNone, id3v2Version,
              duplicateTags ? Duplicate : DoNotDuplicate);
}

bool File::save(int tags, StripTags strip, int id3v2Version, DuplicateTags duplicate)
{
  // The conditional must yield an ID3v2::Version, because an int would select this same overload
  // again and recurse without end. Any number but 3 means version 4.
  return save(tags, strip, id3v2Version == 3 ? Mireth::ID3v2::v3 : Mireth::ID3v2::v4, duplicate);
}

bool File::save(int tags, StripTags strip, Mireth::ID3v2::Version version, DuplicateTags duplicate)
{
  // The pictures left in the file must be read before anything moves.
  if(readOnly() || !isValid() || !Mireth::ID3v2::TagAccess::readDeferredPictures(ID3v2Tag()) ||
     !Mireth::APE::TagAccess::readDeferredValues(APETag()))
    return false;

  if(duplicate == Duplicate) {
    if((tags & ID3v2) && ID3v1Tag() && (strip != StripOthers || (tags & ID3v1)))
      duplicateID3v1(ID3v1Tag(), ID3v2Tag(true));
    if((tags & ID3v1) && ID3v2Tag() && ((tags & ID3v2) || strip != StripOthers))
      Mireth::Tag::duplicate(ID3v2Tag(), ID3v1Tag(true), false);
  }

  // Render the ID3v2 tag before anything is written: a tag that cannot be stored
  // fails the save without touching the file.
  const bool writeID3v2 = (tags & ID3v2) && ID3v2Tag() && !ID3v2Tag()->isEmpty();
  ByteVector id3v2Data;
  if(writeID3v2) {
    id3v2Data = ID3v2Tag()->render(version);
    if(id3v2Data.isEmpty())
      return false;
  }

  clearError();
  d->firstFrameSearchStart = -1;

  if(strip == StripOthers)
    stripTags(~tags, false);

  if(tags & ID3v2) {
    if(!writeID3v2) {
      stripTags(ID3v2, false);
    }
    else {
      d->layout.writeID3v2(this, id3v2Data);
    }
  }

  if(tags & ID3v1) {
    if(!ID3v1Tag() || ID3v1Tag()->isEmpty()) {
      stripTags(ID3v1, false);
    }
    else {
      d->layout.writeID3v1(this, ID3v1Tag()->render());
    }
  }

  if(tags & APE) {
    if(!APETag() || APETag()->isEmpty()) {
      stripTags(APE, false);
    }
    else {
      d->layout.writeAPE(this, APETag()->render());
    }
  }

  return !hasError();
}

bool File::strip(int tags)
{
  return strip(tags, true);
}

bool File::strip(int tags, bool freeMemory)
{
  if(readOnly() || !isValid() || !Mireth::ID3v2::TagAccess::readDeferredPictures(ID3v2Tag()) ||
     !Mireth::APE::TagAccess::readDeferredValues(APETag()))
    return false;
  clearError();
  d->firstFrameSearchStart = -1;
  stripTags(tags, freeMemory);
  return !hasError();
}

// The layout decides what is removed: a kind with no location on disk is passed over, its object
// included. The result is always true; callers learn of write errors from hasError().
bool File::stripTags(int tags, bool freeMemory)
{
  if((tags & ID3v2) && d->layout.id3v2Location >= 0) {
    d->layout.removeID3v2(this);
    if(freeMemory)
      d->tag.set(ID3v2Index, nullptr);
  }

  if((tags & ID3v1) && d->layout.id3v1Location >= 0) {
    d->layout.removeID3v1(this);
    if(freeMemory)
      d->tag.set(ID3v1Index, nullptr);
  }

  if((tags & APE) && d->layout.apeLocation >= 0) {
    d->layout.removeAPE(this);
    if(freeMemory)
      d->tag.set(APEIndex, nullptr);
  }

  return true;
}

void File::setID3v2FrameFactory(const Mireth::ID3v2::FrameFactory *factory)
{
  d->ID3v2FrameFactory = factoryOrDefault(factory);
}

// The type and the index must match what read() stores in that slot. Without create the result can
// be null, for instance after strip() has freed the object.
Mireth::ID3v2::Tag *File::ID3v2Tag(bool create)
{
  return d->tag.access<Mireth::ID3v2::Tag>(ID3v2Index, create);
}

Mireth::APE::Tag *File::APETag(bool create)
{
  return d->tag.access<Mireth::APE::Tag>(APEIndex, create);
}

Mireth::ID3v1::Tag *File::ID3v1Tag(bool create)
{
  return d->tag.access<Mireth::ID3v1::Tag>(ID3v1Index, create);
}

// Asks the layout and not the tag object, since read() makes an ID3v2 object even when the file
// holds no such tag.
bool File::hasID3v2Tag() const
{
  return d->layout.id3v2Location >= 0;
}

bool File::hasAPETag() const
{
  return d->layout.apeLocation >= 0;
}

bool File::hasID3v1Tag() const
{
  return d->layout.id3v1Location >= 0;
}

// The cached result holds only for the same start of audio, so a changed ID3v2 size leads to a new
// search. A failed search is cached too, and -1 is then returned without reading again.
long File::firstFrameOffset()
{
  const long start = d->layout.audioStart();
  if(d->firstFrameSearchStart != start) {
    d->firstFrame = nextFrameOffset(start);
    d->firstFrameSearchStart = start;
  }
  return d->firstFrame;
}

long File::nextFrameOffset(long position)
{
  if(position < 0)
    return -1;

  unsigned char previous = 0;
  seek(position);
  for(long blockStart = position;;) {
    const ByteVector block = readBlock(bufferSize());
    if(block.isEmpty())
      return -1;
    const char *bytes = block.data();
    const unsigned size = block.size();
    // A sync is 0xFF and the byte after it; the first may end the block behind.
    if(isFrameSync(previous, static_cast<unsigned char>(bytes[0])) &&
       isFrameAt(this, block, -1, blockStart - 1))
      return blockStart - 1;
    for(unsigned i = 0; i + 1 < size; ++i) {
      const void *found = std::memchr(bytes + i, 0xFF, size - 1 - i);
      if(!found)
        break;
      i = static_cast<unsigned>(static_cast<const char *>(found) - bytes);
      const long offset = blockStart + static_cast<long>(i);
      if(isFrameSync(0xFF, static_cast<unsigned char>(bytes[i + 1])) &&
         isFrameAt(this, block, static_cast<long>(i), offset))
        return offset;
    }
    previous = static_cast<unsigned char>(bytes[size - 1]);
    blockStart += size;
    seek(blockStart);
  }
}

long File::previousFrameOffset(long position)
{
  // The byte after the one looked at, carried over from the block behind.
  unsigned char next = 0;
  while(position > 0) {
    const long size = std::min<long>(bufferSize(), position);
    position -= size;
    seek(position);
    // With the few bytes behind the block that the file has: the header that follows
    // the last frame looked at lies there, and is then checked without another read.
    const ByteVector block = readBlock(static_cast<unsigned long>(size + followingHeaderReach));
    const char *bytes = block.data();
    // The bytes searched for a sync.
    const long blockSize = std::min(size, static_cast<long>(block.size()));
    // Every sync begins with 0xFF: the bytes before the last one are looked at next.
    for(long end = blockSize; end > 0;) {
      const long i = lastSyncByte(bytes, end);
      if(i < 0)
        break;
      const unsigned char following = i + 1 < blockSize ? static_cast<unsigned char>(bytes[i + 1]) : next;
      int frameLength = 0;
      if(isFrameSync(0xFF, following) && isFrameAt(this, block, i, position + i, &frameLength))
        return position + i + frameLength;
      end = i;
    }
    if(blockSize > 0)
      next = static_cast<unsigned char>(bytes[0]);
  }
  return -1;
}

// The APE tag lies before the ID3v1 tag, so it is tried first. Starting ahead of the first tag at
// the end keeps tag bytes from being taken for a frame.
long File::lastFrameOffset()
{
  long position;
  if(d->layout.apeLocation >= 0)
    position = d->layout.apeLocation - 1;
  else if(d->layout.id3v1Location >= 0)
    position = d->layout.id3v1Location - 1;
  else
    position = length();
  return previousFrameOffset(position);
}

bool File::isSupported(IOStream *stream)
{
  if(!stream || !stream->isOpen())
    return false;

  long headerOffset = 0;
  const ByteVector data = Utils::readHeader(stream, bufferSize(), true, &headerOffset);
  if(data.isEmpty())
    return false;

  const long position = stream->tell();
  AdapterFile file(stream);
  bool found = false;
  const auto *bytes = reinterpret_cast<const unsigned char *>(data.data());
  for(unsigned i = 0; i + 1 < data.size() && !found; ++i) {
    // A frame sync begins with 0xFF.
    const void *next = std::memchr(bytes + i, 0xFF, data.size() - 1 - i);
    if(!next)
      break;
    i = static_cast<unsigned>(static_cast<const unsigned char *>(next) - bytes);
    if(!isFrameSync(bytes[i], bytes[i + 1]))
      continue;
    // The header's four bytes, when they are in hand, rule out most candidates without
    // a read (the frame sync of FLAC, for one, is not a valid MPEG header).
    if(i + 4 <= data.size() && FrameHeader::frameLength(bytes + i) < 0)
      continue;
    found = FrameHeader::isValidAt(&file, headerOffset + static_cast<long>(i));
  }
  stream->seek(position);
  return found;
}

void File::read(bool readProperties)
{
  d->layout.id3v2Location = findID3v2();
  if(d->layout.id3v2Location >= 0) {
    Mireth::ID3v2::Tag *tag = Mireth::ID3v2::TagAccess::readDeferringPictures(
      this, d->layout.id3v2Location, d->ID3v2FrameFactory);
    d->tag.set(ID3v2Index, tag);
    d->layout.id3v2Size = tag->header()->completeTagSize();
  }

  d->layout.id3v1Location = Utils::findID3v1(this);
  if(d->layout.id3v1Location >= 0)
    d->tag.set(ID3v1Index, new Mireth::ID3v1::Tag(this, d->layout.id3v1Location));

  if(Mireth::APE::Tag *ape = Mireth::APE::findTag(this, d->layout.id3v1Location, d->layout.audioStart(),
                                                  d->layout.apeLocation, d->layout.apeSize, true))
    d->tag.set(APEIndex, ape);

  // Audio must follow the ID3v2 tag: a file of another format is not MPEG audio.
  if(firstFrameOffset() < 0)
    setValid(false);

  if(readProperties)
    d->properties = std::make_unique<Properties>(this, AudioProperties::Average);

  ID3v2Tag(true);
  ID3v1Tag(true);
}

long File::findID3v2()
{
  if(!isValid())
    return -1;

  seek(0);
  const ByteVector start = readBlock(3);
  if(start.size() == 3 && std::memcmp(start.data(), "ID3", 3) == 0)
    return 0;

  // Without audio at the start an ID3v2 tag may follow some junk; audio that begins
  // before any "ID3" means there is no tag. The first frame is then known as well.
  d->firstFrameSearchStart = 0;
  if(FrameHeader::isValidAt(this, 0)) {
    d->firstFrame = 0;
    return -1;
  }

  unsigned char syncWindow = 0;
  ByteVector tagWindow(3, '\0');
  const ByteVector identifier = Mireth::ID3v2::Header::fileIdentifier();
  seek(0);
  for(long blockStart = 0;;) {
    const ByteVector block = readBlock(bufferSize());
    if(block.isEmpty()) {
      d->firstFrame = -1;
      return -1;
    }
    for(unsigned i = 0; i < block.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(block[i]);
      const long offset = blockStart + static_cast<long>(i);
      if(isFrameSync(syncWindow, c) && FrameHeader::isValidAt(this, offset - 1)) {
        d->firstFrame = offset - 1;
        return -1;
      }
      syncWindow = c;

      tagWindow[0] = tagWindow[1];
      tagWindow[1] = tagWindow[2];
      tagWindow[2] = static_cast<char>(c);
      if(tagWindow == identifier) {
        d->firstFrameSearchStart = -1;
        return offset - 2;
      }
    }
    blockStart += block.size();
    seek(blockStart);
  }
}

} // namespace MPEG
} // namespace Mireth

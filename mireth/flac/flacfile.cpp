#include "mireth/flac/flacfile.h"

#include "mireth/flac/flacmetadatablock.h"
#include "mireth/flac/flacpicture.h"
#include "mireth/flac/flacunknownmetadatablock.h"
#include "mireth/framework/blockreader_p.h"
#include "mireth/framework/fileaccess_p.h"
#include "mireth/framework/tagunion.h"
#include "mireth/framework/tagutils.h"
#include "mireth/id3/v1/id3v1tag.h"
#include "mireth/id3/v2/id3v2framefactory.h"
#include "mireth/id3/v2/id3v2header.h"
#include "mireth/id3/v2/id3v2tag.h"
#include "mireth/ogg/xiphcomment.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Mireth {
namespace FLAC {

namespace {

// Metadata block types.
enum BlockType { StreamInfo = 0, Padding = 1, SeekTable = 3, VorbisComment = 4, PictureBlock = 6 };

// PICTURE blocks of this size or more are read when the pictures are first needed.
const unsigned DeferredPictureSize = 16 * 1024;

enum TagSlot { XiphCommentSlot = 0, ID3v2Slot = 1, ID3v1Slot = 2 };

const unsigned BlockHeaderSize = 4;
const unsigned LastBlockFlag = 0x80;
// The largest body the 24-bit length of a block header can describe.
const unsigned MaxBlockLength = 0xFFFFFF;

// Padding written when the new chain does not fit into the old one's space, or when
// the room left there is more than the file should keep.
const long DefaultPadding = 4096;
// Bounds of the room that may stay padding: 1% of the file, within these limits.
const long MinPaddingLimit = 4096;
const long MaxPaddingLimit = 1024 * 1024;

// The chain is rendered in memory together with the ID3v2 tag (whose size field allows
// 256 MiB) in a buffer of at most 4 GiB; a chain beyond this is not written.
const unsigned long long MaxChainSize = 0x7FFFFFFF;

// The bytes between an ID3v2 tag and the metadata chain (normally just "fLaC") are
// carried along so that a tag and a chain that both change size move the audio only
// once; more than this is left in place and the two are written one after the other.
const long MaxCarriedGap = 64 * 1024;

// The metadata chain is read from a block of this size at its start (the size of the
// stream's read-ahead block, so that it is the bytes the stream read for the ID3v2
// check, not a second read); blocks that reach beyond it are read on their own.
const unsigned ScanBlockSize = 4096;

ByteVector blockHeader(int code, unsigned length, bool last)
{
  ByteVector header = ByteVector::fromUInt(length & MaxBlockLength, true);
  header[0] = static_cast<char>((code & 0x7F) | (last ? LastBlockFlag : 0));
  return header;
}

} // namespace

class File::FilePrivate
{
public:
  const ID3v2::FrameFactory *ID3v2FrameFactory = nullptr;
  long ID3v2Location = -1;
  long ID3v2OriginalSize = 0;
  long ID3v1Location = -1;

  TagUnion tag;
  std::unique_ptr<Properties> properties;

  ByteVector xiphCommentData;
  // Whether the comment was given a whole property map: the values a file without a
  // comment block shows come from its ID3 tags, and the map holds what the caller kept
  // of them, so that copying them in at the save would bring back the ones removed.
  bool commentSetFromProperties = false;
  // The blocks in file order, PADDING left out.
  std::vector<std::unique_ptr<MetadataBlock>> blocks;

  // Large PICTURE blocks are read when the pictures are first needed (asked for,
  // changed or saved): a scan that reads the tags and the stream never reads the
  // images. Each holds its place in `blocks` with a stand-in block.
  struct DeferredPicture
  {
    const MetadataBlock *standIn;
    DeferredBytes body;
  };
  std::vector<DeferredPicture> deferredPictures;

  // Reads the deferred pictures into their places; one that does not parse is dropped,
  // as it would have been when the file was opened. False when a body could not be
  // read: that picture keeps its stand-in (and is read again next time), so that a save
  // stops instead of writing the file without it.
  bool readDeferredPictures()
  {
    std::vector<DeferredPicture> unread;
    for(DeferredPicture &deferred : deferredPictures) {
      const auto place = std::find_if(blocks.begin(), blocks.end(),
                                      [&](const std::unique_ptr<MetadataBlock> &block) {
                                        return block.get() == deferred.standIn;
                                      });
      if(place == blocks.end())
        continue;
      ByteVector body;
      if(!deferred.body.readInto(body)) {
        unread.push_back(deferred);
        continue;
      }
      std::unique_ptr<Picture> picture(new Picture());
      if(picture->parse(body))
        *place = std::move(picture);
      else
        blocks.erase(place);
    }
    deferredPictures.swap(unread);
    return deferredPictures.empty();
  }

  long flacStart = 0;
  long streamStart = 0;
  bool scanned = false;
  // A write failed during a save: where the tags and the chain now are is not known,
  // so the file is not written again.
  bool writeFailed = false;
};

File::File(const char *file, bool readProperties, Properties::ReadStyle) :
  Mireth::File(file),
  d(new FilePrivate)
{
  d->ID3v2FrameFactory = ID3v2::FrameFactory::instance();
  if(isOpen())
    read(readProperties);
}

File::File(const char *file, ID3v2::FrameFactory *frameFactory, bool readProperties,
           Properties::ReadStyle) :
  Mireth::File(file),
  d(new FilePrivate)
{
  setID3v2FrameFactory(frameFactory);
  if(isOpen())
    read(readProperties);
}

File::File(IOStream *stream, bool readProperties, Properties::ReadStyle) :
  Mireth::File(stream),
  d(new FilePrivate)
{
  d->ID3v2FrameFactory = ID3v2::FrameFactory::instance();
  if(isOpen())
    read(readProperties);
}

File::File(IOStream *stream, ID3v2::FrameFactory *frameFactory, bool readProperties,
           Properties::ReadStyle) :
  Mireth::File(stream),
  d(new FilePrivate)
{
  setID3v2FrameFactory(frameFactory);
  if(isOpen())
    read(readProperties);
}

File::~File()
{
  delete d;
}

Mireth::Tag *File::tag() const
{
  return &d->tag;
}

PropertyMap File::properties() const
{
  return d->tag.properties();
}

PropertyMap File::setProperties(const PropertyMap &properties)
{
  d->commentSetFromProperties = true;
  return xiphComment(true)->setProperties(properties);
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
  if(readOnly() || !isValid() || d->writeFailed)
    return false;
  // The pictures are read before anything is written.
  if(!d->readDeferredPictures())
    return false;

  // A file without a comment block gets one that starts with the other tags' values
  // (unless a property map said what it holds).
  if(d->xiphCommentData.isEmpty() && !d->commentSetFromProperties)
    Mireth::Tag::duplicate(&d->tag, xiphComment(true), false);
  const ByteVector commentData = xiphComment(true)->render(false);

  // The new chain: the kept blocks in their order with the comment in front of the
  // first picture (or last), every other comment block left out.
  std::unique_ptr<MetadataBlock> newComment(new UnknownMetadataBlock(VorbisComment, commentData));
  std::vector<const MetadataBlock *> order;
  bool commentPlaced = false;
  for(const auto &block : d->blocks) {
    if(block->code() == VorbisComment)
      continue;
    if(!commentPlaced && block->code() == PictureBlock) {
      order.push_back(newComment.get());
      commentPlaced = true;
    }
    order.push_back(block.get());
  }
  if(!commentPlaced)
    order.push_back(newComment.get());

  ByteVector chain;
  unsigned long long chainSize = 0;
  std::vector<ByteVector> bodies;
  for(const MetadataBlock *block : order) {
    bodies.push_back(block->render());
    // A body that its header cannot describe would make the rest of the file unreadable.
    if(bodies.back().size() > MaxBlockLength)
      return false;
    chainSize += BlockHeaderSize + bodies.back().size();
  }
  if(chainSize > MaxChainSize)
    return false;
  for(std::size_t i = 0; i < order.size(); ++i) {
    chain.append(blockHeader(order[i]->code(), bodies[i].size(), false));
    chain.append(bodies[i]);
  }

  // Padding: fill the old chain's space when the new chain fits into it, unless more
  // room would be left than the file should keep.
  const long original = d->streamStart - d->flacStart;
  const long available = original - static_cast<long>(chain.size()) - static_cast<long>(BlockHeaderSize);
  long padding = DefaultPadding;
  if(available >= 1) {
    const long threshold = std::min(std::max(length() / 100, MinPaddingLimit), MaxPaddingLimit);
    padding = available > threshold ? DefaultPadding : available;
  }
  chain.append(blockHeader(Padding, static_cast<unsigned>(padding), true));
  chain.append(ByteVector(static_cast<unsigned>(padding), 0));

  // The ID3v2 tag in front of the marker: rendered when it holds anything, else removed.
  ID3v2::Tag *id3v2 = ID3v2Tag(false);
  const ByteVector id3v2Data = (id3v2 && !id3v2->isEmpty()) ? id3v2->render() : ByteVector();
  const long oldID3v2Size = d->ID3v2Location >= 0 ? d->ID3v2OriginalSize : 0;
  const long id3v2Shift = static_cast<long>(id3v2Data.size()) - oldID3v2Size;
  const long chainShift = static_cast<long>(chain.size()) - original;

  // The plan is complete; the blocks now describe the chain that is written.
  d->blocks.erase(std::remove_if(d->blocks.begin(), d->blocks.end(),
                                 [](const std::unique_ptr<MetadataBlock> &block) {
                                   return block->code() == VorbisComment;
                                 }),
                  d->blocks.end());
  auto commentPosition = d->blocks.begin();
  while(commentPosition != d->blocks.end() && (*commentPosition)->code() != PictureBlock)
    ++commentPosition;
  d->blocks.insert(commentPosition, std::move(newComment));
  d->xiphCommentData = commentData;

  clearError();
  const long gap = d->flacStart - oldID3v2Size;
  if(id3v2Shift != 0 && gap <= MaxCarriedGap) {
    // Tag, marker and chain in one go: the audio moves once.
    seek(oldID3v2Size);
    const ByteVector gapData = hasError() ? ByteVector() : readBlock(static_cast<unsigned long>(gap));
    if(gapData.size() != static_cast<unsigned>(gap)) {
      d->writeFailed = true;
      return false;
    }
    insert(id3v2Data + gapData + chain, 0, static_cast<unsigned long>(d->streamStart));
  }
  else {
    insert(chain, static_cast<unsigned long>(d->flacStart), static_cast<unsigned long>(original));
    if(!hasError() && (id3v2Shift != 0 || !id3v2Data.isEmpty()))
      insert(id3v2Data, 0, static_cast<unsigned long>(oldID3v2Size));
  }
  d->flacStart += id3v2Shift;
  d->streamStart += id3v2Shift + chainShift;
  if(d->ID3v1Location >= 0)
    d->ID3v1Location += id3v2Shift + chainShift;
  d->ID3v2Location = id3v2Data.isEmpty() ? -1 : 0;
  d->ID3v2OriginalSize = id3v2Data.size();

  // The ID3v1 tag at the end: written over the old one or appended, else removed.
  if(!hasError()) {
    ID3v1::Tag *id3v1 = ID3v1Tag(false);
    if(id3v1 && !id3v1->isEmpty()) {
      if(d->ID3v1Location < 0)
        d->ID3v1Location = length();
      seek(d->ID3v1Location);
      if(!hasError())
        writeBlock(id3v1->render());
    }
    else if(d->ID3v1Location >= 0) {
      truncate(d->ID3v1Location);
      d->ID3v1Location = -1;
    }
  }

  if(hasError()) {
    d->writeFailed = true;
    return false;
  }
  return true;
}

Ogg::XiphComment *File::xiphComment(bool create)
{
  return d->tag.access<Ogg::XiphComment>(XiphCommentSlot, create);
}

ID3v2::Tag *File::ID3v2Tag(bool create)
{
  return d->tag.access<ID3v2::Tag>(ID3v2Slot, create);
}

ID3v1::Tag *File::ID3v1Tag(bool create)
{
  return d->tag.access<ID3v1::Tag>(ID3v1Slot, create);
}

void File::setID3v2FrameFactory(const ID3v2::FrameFactory *factory)
{
  d->ID3v2FrameFactory = factory ? factory : ID3v2::FrameFactory::instance();
}

List<Picture *> File::pictureList()
{
  d->readDeferredPictures();
  List<Picture *> pictures;
  for(const auto &block : d->blocks) {
    if(Picture *picture = dynamic_cast<Picture *>(block.get()))
      pictures.append(picture);
  }
  return pictures;
}

void File::addPicture(Picture *picture)
{
  if(picture)
    d->blocks.emplace_back(picture);
}

void File::removePicture(Picture *picture, bool del)
{
  for(auto it = d->blocks.begin(); it != d->blocks.end(); ++it) {
    if(it->get() == picture) {
      if(!del)
        it->release();
      d->blocks.erase(it);
      return;
    }
  }
}

void File::removePictures()
{
  // Pictures not read yet go without being read.
  d->blocks.erase(std::remove_if(d->blocks.begin(), d->blocks.end(),
                                 [this](const std::unique_ptr<MetadataBlock> &block) {
                                   if(dynamic_cast<Picture *>(block.get()))
                                     return true;
                                   for(const auto &deferred : d->deferredPictures) {
                                     if(deferred.standIn == block.get())
                                       return true;
                                   }
                                   return false;
                                 }),
                  d->blocks.end());
  d->deferredPictures.clear();
}

void File::strip(int tags)
{
  if(tags & ID3v1)
    d->tag.set(ID3v1Slot, nullptr);
  if(tags & ID3v2)
    d->tag.set(ID3v2Slot, nullptr);
  if(tags & XiphComment) {
    if(Ogg::XiphComment *comment = xiphComment(false)) {
      comment->removeAllFields();
      comment->removeAllPictures();
    }
  }
}

bool File::hasXiphComment() const
{
  return !d->xiphCommentData.isEmpty();
}

bool File::hasID3v1Tag() const
{
  return d->ID3v1Location >= 0;
}

bool File::hasID3v2Tag() const
{
  return d->ID3v2Location >= 0;
}

ByteVector File::streamInfoData()
{
  return ByteVector();
}

long File::streamLength()
{
  return 0;
}

bool File::isSupported(IOStream *stream)
{
  return Utils::readHeader(stream, bufferSize(), true).find("fLaC") >= 0;
}

void File::read(bool readProperties)
{
  d->ID3v2Location = Utils::findID3v2(this);
  if(d->ID3v2Location >= 0) {
    ID3v2::Tag *id3v2 = new ID3v2::Tag(this, d->ID3v2Location, d->ID3v2FrameFactory);
    d->tag.set(ID3v2Slot, id3v2);
    d->ID3v2OriginalSize = id3v2->header()->completeTagSize();
  }

  d->ID3v1Location = Utils::findID3v1(this);
  if(d->ID3v1Location >= 0)
    d->tag.set(ID3v1Slot, new ID3v1::Tag(this, d->ID3v1Location));

  scan();
  if(!isValid())
    return;

  // "TAG" inside the metadata chain is not an ID3v1 tag behind the audio: writing or
  // truncating there would destroy the chain.
  if(d->ID3v1Location >= 0 && d->ID3v1Location < d->streamStart) {
    d->tag.set(ID3v1Slot, nullptr);
    d->ID3v1Location = -1;
  }

  d->tag.set(XiphCommentSlot, d->xiphCommentData.isEmpty() ? new Ogg::XiphComment()
                                                           : new Ogg::XiphComment(d->xiphCommentData));

  if(readProperties) {
    const long streamEnd = d->ID3v1Location >= 0 ? d->ID3v1Location : length();
    d->properties.reset(new Properties(d->blocks.front()->render(), streamEnd - d->streamStart,
                                       Properties::Average));
  }
}

void File::scan()
{
  if(d->scanned)
    return;

  // The marker and the blocks behind it mostly lie in the first bytes: they are taken
  // from one block read there, and only what lies beyond it is read on its own.
  const long markerSearchStart = d->ID3v2Location >= 0 ? d->ID3v2Location + d->ID3v2OriginalSize : 0;
  seek(markerSearchStart);
  const ByteVector start = readBlock(ScanBlockSize);
  const int markerIndex = start.find(ByteVector("fLaC", 4));
  const long marker = markerIndex >= 0 ? markerSearchStart + markerIndex : find("fLaC", markerSearchStart);
  if(marker < 0) {
    setValid(false);
    return;
  }

  // Reads outside the first block read just the bytes asked.
  BlockReader reader(*this, start, markerSearchStart, 0, 0);

  const long fileLength = length();
  d->flacStart = marker + 4;
  long next = d->flacStart;
  for(;;) {
    if(next > fileLength - static_cast<long>(BlockHeaderSize)) {
      setValid(false);
      return;
    }
    const ByteVector header = reader.bytesAt(next, BlockHeaderSize);
    if(header.size() < BlockHeaderSize) {
      setValid(false);
      return;
    }
    const int type = static_cast<unsigned char>(header[0]) & 0x7F;
    const bool last = (static_cast<unsigned char>(header[0]) & LastBlockFlag) != 0;
    const unsigned blockLength = header.toUInt(1U, 3U, true);
    const long bodyStart = next + static_cast<long>(BlockHeaderSize);

    // The chain starts with STREAMINFO; only PADDING and SEEKTABLE may be empty; a body
    // must lie within the file.
    if((d->blocks.empty() && type != StreamInfo) ||
       (blockLength == 0 && type != Padding && type != SeekTable) ||
       static_cast<long>(blockLength) > fileLength - bodyStart) {
      setValid(false);
      return;
    }

    // PADDING is dropped, so its body is not read; a large picture is read when asked
    // for.
    if(type == PictureBlock && blockLength >= DeferredPictureSize) {
      std::unique_ptr<MetadataBlock> standIn(new UnknownMetadataBlock(type, ByteVector()));
      d->deferredPictures.push_back({ standIn.get(), DeferredBytes{ this, bodyStart, blockLength } });
      d->blocks.push_back(std::move(standIn));
    }
    else if(type != Padding) {
      const ByteVector body = reader.bytesAt(bodyStart, blockLength);
      if(body.size() != blockLength) {
        setValid(false);
        return;
      }
      if(type == PictureBlock) {
        std::unique_ptr<Picture> picture(new Picture());
        if(picture->parse(body))
          d->blocks.emplace_back(std::move(picture));
      }
      else if(type == VorbisComment) {
        if(d->xiphCommentData.isEmpty()) {
          d->xiphCommentData = body;
          d->blocks.emplace_back(new UnknownMetadataBlock(type, body));
        }
      }
      else {
        d->blocks.emplace_back(new UnknownMetadataBlock(type, body));
      }
    }

    next = bodyStart + static_cast<long>(blockLength);
    if(last) {
      d->scanned = true;
      d->streamStart = next;
      return;
    }
  }
}

} // namespace FLAC
} // namespace Mireth

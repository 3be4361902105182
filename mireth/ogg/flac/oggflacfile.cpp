#include "mireth/ogg/flac/oggflacfile.h"

#include "mireth/ogg/oggcodec_p.h"
#include "mireth/ogg/xiphcomment_p.h"
#include "mireth/toolkit/piecereader_p.h"

#include <cstring>
#include <memory>
#include <vector>

namespace Mireth {
namespace Ogg {
namespace FLAC {

namespace {

const unsigned BlockHeaderSize = 4;
const unsigned LastBlockFlag = 0x80;
const unsigned MaxBlockLength = 0xFFFFFF;
const int StreamInfoBlock = 0;
const int VorbisCommentBlock = 4;

// The mapping header in front of the STREAMINFO block: 0x7F "FLAC", the version
// (2 bytes), the header packet count (2 bytes), "fLaC".
const unsigned MappingHeaderSize = 13;

// Metadata blocks looked at before the chain is taken for broken. Real streams carry a
// handful (a few dozen with many pictures); a stream of tiny packets that never ends
// the chain would otherwise be walked packet by packet to its end.
const unsigned MaxHeaderPackets = 1024;

} // namespace

class File::FilePrivate
{
public:
  std::unique_ptr<Ogg::XiphComment> comment;
  std::unique_ptr<Mireth::FLAC::Properties> properties;
  ByteVector streamInfoData;
  // The comment block's body as the parts of its packet on the pages it spans: a
  // comment with a picture is parsed from them without being joined first.
  std::vector<Piece> xiphCommentParts;
  long streamStart = 0;
  long streamLength = 0;
  bool scanned = false;
  bool hasXiphComment = false;
  unsigned commentPacket = 0;
  // The comment block was the last metadata block: its rewritten header keeps the flag.
  bool commentIsLastBlock = false;
};

File::File(const char *file, bool readProperties, AudioProperties::ReadStyle propertiesStyle) :
  Ogg::File(file),
  d(new FilePrivate)
{
  if(isOpen())
    read(readProperties, propertiesStyle);
}

File::File(IOStream *stream, bool readProperties, AudioProperties::ReadStyle propertiesStyle) :
  Ogg::File(stream),
  d(new FilePrivate)
{
  if(isOpen())
    read(readProperties, propertiesStyle);
}

File::~File()
{
  delete d;
}

Ogg::XiphComment *File::tag() const
{
  return d->comment.get();
}

Mireth::FLAC::Properties *File::audioProperties() const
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
  // Without a comment block the only packet at hand would be the mapping header.
  if(!isValid() || !d->scanned || !d->hasXiphComment || !d->comment)
    return false;

  const ByteVector body = d->comment->render(false);
  if(body.size() > MaxBlockLength)
    return false;

  ByteVector packet = ByteVector::fromUInt(body.size(), true);
  packet[0] = static_cast<char>(VorbisCommentBlock | (d->commentIsLastBlock ? LastBlockFlag : 0));
  packet.append(body);
  setPacket(d->commentPacket, packet);
  if(!Ogg::File::save())
    return false;
  d->xiphCommentParts.assign(1, body);
  return true;
}

bool File::hasXiphComment() const
{
  return d->hasXiphComment;
}

bool File::isSupported(IOStream *stream)
{
  return Codec::isSupported(stream, ByteVector("fLaC"));
}

ByteVector File::streamInfoData()
{
  scan();
  return d->streamInfoData;
}

ByteVector File::xiphCommentData()
{
  scan();
  return PieceReader::join(d->xiphCommentParts);
}

long File::streamLength()
{
  scan();
  return d->streamLength;
}

void File::read(bool readProperties, AudioProperties::ReadStyle style)
{
  // Read twice at most: when pages that were not read prove otherwise than taken, the
  // metadata is read again, page by page.
  for(bool again = false;; again = true) {
    if(again) {
      d->xiphCommentParts.clear();
      d->hasXiphComment = false;
      d->commentIsLastBlock = false;
      d->scanned = false;
    }
    scan();
    if(!d->scanned) {
      d->comment.reset();
      setValid(false);
      return;
    }
    d->comment.reset(new Ogg::XiphComment());
    if(d->hasXiphComment)
      XiphCommentAccess::parse(*d->comment, d->xiphCommentParts);
    if(!PacketAccess::readWhole(*this))
      break;
  }
  if(readProperties)
    d->properties.reset(new Mireth::FLAC::Properties(d->streamInfoData, d->streamLength, style));
}

void File::scan()
{
  if(d->scanned || !isValid())
    return;

  const ByteVector first = packet(0);
  if(first.isEmpty())
    return;

  ByteVector metadata;
  unsigned next = 0;
  const char *firstBytes = first.data();
  if(first.size() >= 4 && std::memcmp(firstBytes, "fLaC", 4) == 0) {
    // The first mapping: the marker alone, then STREAMINFO as the second packet.
    metadata = packet(1);
    next = 2;
  }
  else {
    if(first.size() < MappingHeaderSize || static_cast<unsigned char>(firstBytes[0]) != 0x7F ||
       std::memcmp(firstBytes + 1, "FLAC", 4) != 0 || std::memcmp(firstBytes + 9, "fLaC", 4) != 0)
      return;
    // Mapping 1.x, or any major version with minor version 0.
    if(first[5] != 1 && first[6] != 0)
      return;
    metadata = first.mid(MappingHeaderSize);
    next = 1;
  }

  if(metadata.size() < BlockHeaderSize ||
     (static_cast<unsigned char>(metadata[0]) & 0x7F) != StreamInfoBlock)
    return;
  const unsigned streamInfoLength = metadata.toUInt(1U, 3U, true);
  d->streamInfoData = metadata.mid(BlockHeaderSize, streamInfoLength);
  long bodyLengths = streamInfoLength;

  bool last = (static_cast<unsigned char>(metadata[0]) & LastBlockFlag) != 0;
  // The blocks behind it are looked at in the parts of their packets, not joined: only
  // the comment is read, and a picture block needs just its header.
  std::vector<Piece> parts;
  for(unsigned i = next; !last; ++i) {
    if(i - next >= MaxHeaderPackets)
      return;
    // A packet that cannot be read leaves no parts, and so no block header.
    PacketAccess::parts(*this, i, parts, [](const std::vector<Piece> &head) -> unsigned long long {
      // A block is its header and as many bytes as the header says.
      unsigned char bytes[BlockHeaderSize];
      PieceReader reader(head);
      if(reader.remaining() < BlockHeaderSize || !reader.isRead(BlockHeaderSize) ||
         reader.peek(reinterpret_cast<char *>(bytes), BlockHeaderSize) < BlockHeaderSize)
        return 0;
      return BlockHeaderSize + (static_cast<unsigned>(bytes[1]) << 16 | static_cast<unsigned>(bytes[2]) << 8 | bytes[3]);
    });
    PieceReader block(parts);
    unsigned char header[BlockHeaderSize];
    if(block.peek(reinterpret_cast<char *>(header), BlockHeaderSize) < BlockHeaderSize)
      return;
    block.skip(BlockHeaderSize);
    const unsigned char flags = header[0];
    const unsigned blockLength = static_cast<unsigned>(header[1]) << 16 |
                                 static_cast<unsigned>(header[2]) << 8 | header[3];
    last = (flags & LastBlockFlag) != 0;
    if((flags & 0x7F) == VorbisCommentBlock) {
      d->xiphCommentParts.clear();
      block.takeParts(blockLength, d->xiphCommentParts);
      d->commentPacket = i;
      d->hasXiphComment = true;
      d->commentIsLastBlock = last;
    }
    bodyLengths += blockLength;
  }

  d->streamStart = bodyLengths;
  d->streamLength = length() - d->streamStart;
  d->scanned = true;
}

} // namespace FLAC
} // namespace Ogg
} // namespace Mireth

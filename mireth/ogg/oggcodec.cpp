#include "mireth/ogg/oggcodec_p.h"

#include "mireth/framework/tagutils.h"
#include "mireth/ogg/oggfile.h"
#include "mireth/ogg/oggpageheader.h"
#include "mireth/ogg/xiphcomment.h"
#include "mireth/ogg/xiphcomment_p.h"
#include "mireth/toolkit/numericutils_p.h"

namespace Mireth {
namespace Ogg {
namespace Codec {

XiphComment *readComment(File *file, unsigned index, const ByteVector &prefix, ByteVector *rest)
{
  // The packet's parts are parsed as they lie in the blocks read for its pages: a
  // comment with a picture is not joined into one block first. A packet that cannot be
  // read leaves no parts, and parses as an empty one.
  // Read twice at most: when pages that were not read prove otherwise than taken, the
  // packet is read again, page by page.
  std::vector<Piece> pieces;
  const unsigned prefixSize = prefix.size();
  const PacketAccess::Reach reach = [prefixSize](const std::vector<Piece> &head) {
    return XiphCommentAccess::leastPacketSize(head, prefixSize);
  };
  std::unique_ptr<XiphComment> comment;
  bool parsed = false;
  do {
    PacketAccess::parts(*file, index, pieces, reach);
    comment.reset(new XiphComment());
    parsed = XiphCommentAccess::parsePacket(*comment, pieces, prefix, rest);
  } while(PacketAccess::readWhole(*file));
  if(!parsed)
    return nullptr;
  return comment.release();
}

bool saveComment(File *file, unsigned index, const ByteVector &prefix,
                 std::unique_ptr<XiphComment> &comment, bool framingBit, const ByteVector &suffix)
{
  // A stream of another codec must not get its header packet replaced.
  if(!file->isValid())
    return false;
  if(!comment)
    comment.reset(new XiphComment());
  ByteVector packet = XiphCommentAccess::renderPacket(*comment, prefix, framingBit);
  packet.append(suffix);
  file->setPacket(index, packet);
  return file->File::save();
}

PropertyMap commentProperties(const XiphComment *comment)
{
  return comment ? comment->properties() : PropertyMap();
}

PropertyMap setCommentProperties(XiphComment *comment, const PropertyMap &properties)
{
  return comment ? comment->setProperties(properties) : properties;
}

bool isSupported(IOStream *stream, const ByteVector &magic)
{
  const ByteVector header = Utils::readHeader(stream, Mireth::File::bufferSize(), false);
  static const ByteVector capturePattern("OggS", 4);
  return header.find(capturePattern) >= 0 && header.find(magic) >= 0;
}

StreamMeasures measureStream(File *file, long long sampleRate, long long preSkip,
                             unsigned headerPackets)
{
  StreamMeasures measures;
  const PageHeader *first = file->firstPageHeader();
  const PageHeader *last = file->lastPageHeader();
  if(!first || !last || sampleRate <= 0)
    return measures;

  const long long start = first->absoluteGranularPosition();
  const long long end = last->absoluteGranularPosition();
  if(start < 0 || end < 0 || preSkip < 0 || end - start <= preSkip)
    return measures;

  const double lengthDouble =
    static_cast<double>(end - start - preSkip) * 1000.0 / static_cast<double>(sampleRate);
  measures.lengthInMilliseconds = Numeric::roundToInt(lengthDouble);

  long long streamSize = file->length();
  for(unsigned i = 0; i < headerPackets; ++i)
    streamSize -= file->packetSize(i);
  measures.bitrate = Numeric::roundToInt(static_cast<double>(streamSize) * 8.0 / lengthDouble);
  return measures;
}

} // namespace Codec
} // namespace Ogg
} // namespace Mireth

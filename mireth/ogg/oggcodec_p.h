#ifndef MIRETH_OGG_OGGCODEC_P_H
#define MIRETH_OGG_OGGCODEC_P_H

// What the Ogg codecs (Vorbis, Opus, Speex, Ogg FLAC) have in common: a Xiph comment
// in a header packet behind a codec prefix, and a length and bit rate measured from
// the granule positions of the stream's first and last pages.

#include "mireth/toolkit/bytevector.h"
#include "mireth/toolkit/piecereader_p.h"
#include "mireth/toolkit/propertymap.h"

#include <functional>
#include <memory>
#include <vector>

namespace Mireth {

class IOStream;

namespace Ogg {

class File;
class XiphComment;

// What the codecs may ask of an Ogg file beyond its public interface.
struct PacketAccess
{
  // Packet i as the parts it has on the pages it spans (one part for a packet on one
  // page), views of the bytes the file read for its pages: a comment with a picture is
  // taken from them without being joined first. False, and no parts, when the packet
  // cannot be read.
  //
  // The pages in the middle of a packet that spans many pages, which go on with it and
  // are laid out as the page before them, are not read: the file checks where they end
  // from a few of their headers, and their part is left to be read when it is needed
  // (the text of a picture, mostly, is never needed). Such a part is read whole and
  // proves to be what it was taken for, or fails (see readWhole()).
  //
  // reach, when given, is what the codec makes of the packet's first bytes (its parts
  // so far, given as pieces; runs before among them as pieces not read, which it must
  // pass over without reading them): how many bytes the packet has at least (a comment
  // field that goes on past them ends there), or 0 when it cannot tell. The end of a
  // run is looked for there first.
  using Reach = std::function<unsigned long long(const std::vector<Piece> &head)>;
  static bool parts(File &file, unsigned i, std::vector<Piece> &pieces, const Reach &reach = Reach());

  // True when a part that was not read could not be read after all, or proved not to be
  // what was taken (a page among them damaged, or laid out otherwise): the file then
  // drops the pages it has read and from then on reads every page. The caller parses
  // its packets again.
  static bool readWhole(File &file);
};

namespace Codec {

// The comment in packet `index` behind `prefix` (which may be empty, as for Speex);
// null when the packet does not begin with the prefix. When rest is given it gets the
// bytes of the packet behind the comment block.
XiphComment *readComment(File *file, unsigned index, const ByteVector &prefix,
                         ByteVector *rest = nullptr);

// Sets packet `index` to prefix + the rendered comment (with the framing byte when
// framingBit is true) + suffix and writes it; a valid file without a comment gets an
// empty one. False when the file is not valid or the write failed.
bool saveComment(File *file, unsigned index, const ByteVector &prefix,
                 std::unique_ptr<XiphComment> &comment, bool framingBit,
                 const ByteVector &suffix = ByteVector());

// The comment's properties; an empty map without a comment.
PropertyMap commentProperties(const XiphComment *comment);

// Sets the comment's properties; without a comment nothing is stored.
PropertyMap setCommentProperties(XiphComment *comment, const PropertyMap &properties);

// True when the first 1024 bytes of the stream hold "OggS" and the codec's magic.
bool isSupported(IOStream *stream, const ByteVector &magic);

struct StreamMeasures
{
  int lengthInMilliseconds = 0;
  int bitrate = 0;
};

// Length and average bit rate (kbit/s) of the stream: the granule positions of the
// first and last pages count samples at sampleRate; preSkip samples at the start are
// not played; the first headerPackets packets are not audio. Both stay 0 when a page
// header is missing, a granule position is negative, the sample rate is not positive
// or no samples remain.
StreamMeasures measureStream(File *file, long long sampleRate, long long preSkip,
                             unsigned headerPackets);

} // namespace Codec
} // namespace Ogg
} // namespace Mireth

#endif

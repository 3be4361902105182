#ifndef MIRETH_OGG_XIPHCOMMENT_P_H
#define MIRETH_OGG_XIPHCOMMENT_P_H

#include "mireth/ogg/xiphcomment.h"
#include "mireth/toolkit/piecereader_p.h"

#include <vector>

namespace Mireth {
namespace Ogg {

// What the library itself may do with a Xiph comment beyond its public interface.
struct XiphCommentAccess
{
  // The header packet of a codec: prefix (the packet type and codec name) followed by
  // the comment block, built in one piece of memory. A comment with a picture is
  // megabytes long, so this saves a copy of it.
  static ByteVector renderPacket(const XiphComment &comment, const ByteVector &prefix,
                                 bool addFramingBit)
  {
    return comment.renderPacket(prefix, addFramingBit);
  }

  // The size of the comment block in the data the comment last parsed: the bytes behind
  // it (a framing bit, padding, a codec's own data) are not the comment's. The data's
  // size when its field list was cut short.
  static unsigned parsedLength(const XiphComment &comment);

  // Parses the comment block given as the parts it lies in (see parsePacket()).
  static void parse(XiphComment &comment, const std::vector<Piece> &parts);

  // Parses a header packet, given as the parts it has on the pages it spans, that begins
  // with prefix (which may be empty) and holds the comment behind it; the parts are
  // not joined (a picture's text is left in them until the pictures are asked for, and
  // parts not read yet are read only then).
  // False, the comment unchanged, when the packet does not begin with the prefix. When
  // rest is given it gets the bytes behind the comment block.
  static bool parsePacket(XiphComment &comment, const std::vector<Piece> &pieces,
                          const ByteVector &prefix, ByteVector *rest);

  // How many bytes a header packet that begins with head (its prefix of prefixSize
  // bytes, then a comment block) has at least: up to the end of the first length
  // (vendor or field) that runs past head, or all of head when none does.
  static unsigned long long leastPacketSize(const std::vector<Piece> &head, unsigned prefixSize);
};

} // namespace Ogg
} // namespace Mireth

#endif
